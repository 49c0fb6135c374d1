import { endOfDay, format, startOfDay } from "date-fns";
import { Eye, EyeOff, Loader2, Lock, ShoppingBag, Zap } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { BackupNotices } from "../backup/BackupNotices";
import { useOwnerAnalytics } from "../owner-analytics/useOwnerAnalytics";
import { useOrdersStore } from "../pos/orders/useOrdersStore";
import { useRolesStore } from "../shell/access/rolesStore";
import { useUserStore } from "../shell/access/userStore";
import { Num, OrderNumber } from "../format/bidi";
import { useCurrency } from "../format/currency";
import { useFormatters } from "../format/formatters";
import { BottomNav } from "../shell/header/BottomNav";
import { useModalStore } from "../shell/header/useModalStore";
import { isRightToLeft, useTranslation } from "../i18n/translation";
import {
  Badge,
  Button,
  Card,
  CardContent,
  CardHeader,
  CardTitle,
  EmptyState,
  Spinner,
  cn,
  TitledCard,
} from "../ui";
import { activeOrders, popularDishes, todaysOrders, totalPersons } from "./dashboardFigures";
import { FirstTimeSetupGate } from "../settings/setup/FirstTimeSetupGate";
import { useDashboardReservations } from "./dashboardReservations";

const GATE_WAIT_MS = 3000;
const CLOCK_MS = 60_000;

/** /dashboard, the landing page: today at a glance, its money figures hidden until asked for. */
export default function DashboardPage() {
  const { t, language } = useTranslation();
  const currentUser = useUserStore((s) => s.currentUser);
  const hasPermission = useUserStore((s) => s.hasPermission);
  const roles = useRolesStore((s) => s.roles);
  const rolesLoaded = useRolesStore((s) => s.loaded);
  const [mounted, setMounted] = useState(false);
  const [waited, setWaited] = useState(false);

  useEffect(() => {
    setMounted(true);
    const timer = setTimeout(() => setWaited(true), GATE_WAIT_MS);
    if (!useRolesStore.getState().loaded)
      useRolesStore
        .getState()
        .loadRoles()
        .catch(() => {});
    return () => clearTimeout(timer);
  }, []);

  const roleUnknown =
    Boolean(currentUser?.roleKey) && !roles.some((r) => r.id === currentUser?.roleKey);
  const waiting = !mounted || (roleUnknown && !rolesLoaded && !waited);
  return (
    <div className="flex min-h-screen flex-col pb-24" dir={isRightToLeft(language) ? "rtl" : "ltr"}>
      <FirstTimeSetupGate />
      {!waiting && <BackupNotices />}
      {waiting ? (
        <div className="flex flex-1 items-center justify-center">
          <Spinner label={t("dashboard.loading", "Loading dashboard")} />
        </div>
      ) : hasPermission("view_dashboard") ? (
        <Dashboard />
      ) : (
        <EmptyState
          className="flex-1"
          icon={<Lock />}
          title={t("dashboard.noAccess", "You don't have permission to view the dashboard.")}
        />
      )}
      <BottomNav />
    </div>
  );
}

function Dashboard() {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const { formatDate } = useFormatters();
  const orders = useOrdersStore((s) => s.orders);
  const userName = useUserStore((s) => s.currentUser?.name);
  const openMoreModal = useModalStore((s) => s.openMoreModal);
  const { reservations, reload } = useDashboardReservations();
  const [now, setNow] = useState(() => new Date());
  const [syncing, setSyncing] = useState(true);
  const [shown, setShown] = useState(false);

  useEffect(() => {
    Promise.all([useOrdersStore.getState().syncOrders(), reload()])
      .catch((error) => console.error("[Dashboard] Sync failed:", error))
      .finally(() => setSyncing(false));
    // The reservation store may arrive after the first load; its own subscription keeps it.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  useEffect(() => {
    const timer = setInterval(() => setNow(new Date()), CLOCK_MS);
    return () => clearInterval(timer);
  }, []);

  const dayStart = startOfDay(now).getTime();
  const range = useMemo(
    () => ({ start: new Date(dayStart), end: endOfDay(new Date(dayStart)) }),
    [dayStart],
  );
  const figures = useOwnerAnalytics({ ...range, registerId: "", userId: "", method: "" });
  const dishes = useMemo(() => popularDishes(orders), [orders]);
  const today = useMemo(() => todaysOrders(orders, now), [orders, now]);
  const persons = totalPersons(orders, reservations, now);
  const p = figures.profitability;

  const card = (
    title: string,
    value: React.ReactNode,
    caption: React.ReactNode,
    className?: string,
    testId?: string,
  ) => (
    <Card className={className} data-testid={testId}>
      <CardContent className="space-y-1 p-4">
        <div className="text-sm text-muted-foreground">{title}</div>
        <div className="text-2xl font-semibold">{value}</div>
        <div className="text-xs text-muted-foreground">{caption}</div>
      </CardContent>
    </Card>
  );
  const badgeTone = (status: string) =>
    status === "ready" ? "success" : status === "cooking" ? "warning" : "secondary";

  return (
    <main className="space-y-4 px-gutter py-4" data-testid="dashboard">
      <Card>
        <CardContent className="flex flex-wrap items-center gap-4 p-4">
          <div className="flex-1">
            <h1 className="text-xl font-semibold">{t("dashboard.title", "Dashboard Overview")}</h1>
            <p className="text-sm text-muted-foreground">
              {t("dashboard.welcome", "Welcome back")}, {userName || t("common.user", "User")}!
            </p>
          </div>
          <div className="text-end">
            <Num className="text-2xl font-semibold">{format(now, "HH:mm")}</Num>
            <div className="text-sm text-muted-foreground">
              {formatDate(now, { weekday: "long", day: "numeric", month: "long" })}
            </div>
          </div>
          {syncing && (
            <span className="flex items-center gap-1 text-sm text-muted-foreground">
              <Loader2 className="size-4 animate-spin" />
              <span className="hidden sm:inline">{t("dashboard.syncing", "Syncing…")}</span>
            </span>
          )}
          <Button variant="outline" onClick={() => setShown((s) => !s)} data-testid="toggle-data">
            {shown ? <EyeOff /> : <Eye />}
            <span className="hidden sm:inline">
              {shown
                ? t("dashboard.hideData", "Hide Dashboard Data")
                : t("dashboard.showData", "Show Dashboard Data")}
            </span>
            <span className="sm:hidden">
              {shown ? t("dashboard.hideShort", "Hide") : t("dashboard.showShort", "Show")}
            </span>
          </Button>
          <Button onClick={openMoreModal}>
            <Zap />
            <span className="hidden sm:inline">{t("dashboard.quickActions", "Quick Actions")}</span>
            <span className="sm:hidden">{t("dashboard.quickActionsShort", "Actions")}</span>
          </Button>
        </CardContent>
      </Card>

      {!shown ? (
        <Card data-testid="data-hidden">
          <CardContent>
            <EmptyState
              icon={<EyeOff />}
              title={t("dashboard.dataHidden", "Dashboard data hidden")}
              description={t(
                "dashboard.dataHiddenHint",
                'Choose "Show Dashboard Data" to reveal today\'s figures.',
              )}
            />
          </CardContent>
        </Card>
      ) : (
        <div className="grid gap-4 sm:grid-cols-2 xl:grid-cols-5" data-testid="dashboard-figures">
          {card(
            t("dashboard.todaySales", "Today's Sales"),
            <Num>{fmt(p.revenue)}</Num>,
            <>
              <div>
                <Num>{figures.sales.orders}</Num> {t("dashboard.orders", "Orders")}
              </div>
              {p.pendingRevenue > 0 && (
                <div>
                  {t("analytics.kpi.pending_revenue", "Pending Revenue")}:{" "}
                  <Num>{fmt(p.pendingRevenue)}</Num>
                </div>
              )}
            </>,
            undefined,
            "today-sales",
          )}
          {card(
            t("dashboard.todayExpenses", "Today's Expenses"),
            <Num className="text-destructive">-{fmt(p.operatingExpenses)}</Num>,
            null,
          )}
          {card(
            t("dashboard.netProfit", "Expected Net (Today)"),
            <Num className={p.netProfit >= 0 ? "text-success" : "text-destructive"}>
              {fmt(p.netProfit)}
            </Num>,
            null,
            cn(p.netProfit >= 0 ? "border-success" : "border-destructive"),
          )}
          {card(
            t("dashboard.activeOrders", "Active Orders"),
            <Num>{activeOrders(orders)}</Num>,
            t("dashboard.kitchenServing", "Kitchen & Serving"),
          )}
          {card(
            t("dashboard.totalPersons", "Total Persons"),
            <Num>{persons}</Num>,
            t("dashboard.seatedAndExpected", "Seated & Expected"),
          )}
        </div>
      )}

      <div className="grid gap-4 lg:grid-cols-2">
        <TitledCard
          title={t("dashboard.popularDishes", "Popular Dishes")}
          description={t("dashboard.mostOrdered", "Most ordered items")}
          contentClassName="space-y-2"
        >
          {dishes.length === 0 ? (
            <p className="text-sm text-muted-foreground">
              {t("dashboard.noSalesData", "No sales data yet.")}
            </p>
          ) : (
            dishes.map((d, i) => (
              <div key={d.name} className="flex items-center gap-3">
                <Num className="w-5 text-muted-foreground">{i + 1}</Num>
                <img src={d.image} alt="" className="size-10 rounded-md object-cover" />
                <span className="flex-1 font-medium">{d.name}</span>
                <span className="text-sm text-muted-foreground">
                  <Num>{d.count}</Num> {t("dashboard.ordersAllTime", "orders all time")}
                </span>
              </div>
            ))
          )}
        </TitledCard>
        <Card>
          <CardHeader>
            <CardTitle>{t("dashboard.recentOrders", "Recent Orders")}</CardTitle>
            <p className="text-sm text-muted-foreground">
              {t("dashboard.liveFeed", "Live feed of today's transactions")}
            </p>
          </CardHeader>
          <CardContent className="max-h-96 space-y-2 overflow-auto" data-testid="recent-orders">
            {today.length === 0 ? (
              <EmptyState
                icon={<ShoppingBag />}
                title={t("dashboard.noOrdersToday", "No orders today")}
              />
            ) : (
              today.map((o) => (
                <div key={o.id} className="flex items-center gap-3 rounded-lg border p-2">
                  <OrderNumber className="font-medium" value={o.orderNumber} />
                  <Num className="text-sm text-muted-foreground">
                    {format(new Date(o.timestamp), "HH:mm")}
                  </Num>
                  <Badge variant={badgeTone(o.status)}>{t(`status.${o.status}`, o.status)}</Badge>
                  <span className="flex-1 text-sm text-muted-foreground">
                    <Num>{o.items?.length ?? 0}</Num>{" "}
                    {(o.items?.length ?? 0) === 1
                      ? t("dashboard.item", "item")
                      : t("dashboard.items", "items")}
                  </span>
                  <Num className="font-medium">{fmt(o.total)}</Num>
                </div>
              ))
            )}
          </CardContent>
        </Card>
      </div>
    </main>
  );
}
