import { ArrowLeft, ArrowRight, Eye, Filter, Pencil, Trash2 } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { useNavigate, useSearchParams } from "react-router";
import type { Order } from "../pos/orders/orderTypes";
import { useOrdersStore } from "../pos/orders/useOrdersStore";
import { usePermission } from "../shell/access/usePermission";
import { useCurrency } from "../format";
import { formatDateIn, formatTimeIn } from "../format/formatters";
import { BottomNav } from "../shell/header/BottomNav";
import { useTranslation } from "../i18n/translation";
import { toast, toastError } from "../shell/providers/toast";
import {
  Badge,
  Button,
  Card,
  CardContent,
  Callout,
  ConfirmDialog,
  DataTable,
  DateRangePicker,
  EmptyState,
  PageHeader,
  SearchInput,
  Spinner,
  type Column,
} from "../ui";
import { useWaiterStore } from "./useWaiterStore";
import { WaiterAvatar } from "./WaiterAvatar";
import {
  orderMatches,
  pageCount,
  pageOf,
  statusBadge,
  todayPeriod,
  waiterFigures,
  waiterOrders,
  ORDERS_PER_PAGE,
  type Period,
} from "./waiterOrders";
import { OrderNumber } from "../format/bidi";

const BADGE = { completed: "success", pending: "warning", cancelled: "destructive" } as const;

/** The /waiters/view?id= screen: one waiter's orders of a period with their figures. */
export default function WaiterViewPage() {
  const { t, language } = useTranslation();
  const navigate = useNavigate();
  const [params] = useSearchParams();
  const id = params.get("id") ?? "";
  const { check } = usePermission();
  const { fmt } = useCurrency();
  const waiters = useWaiterStore((s) => s.waitersWithStats);
  const loading = useWaiterStore((s) => s.isLoading);
  const orders = useOrdersStore((s) => s.orders);
  const [period, setPeriod] = useState<Period>(() => todayPeriod());
  const [filtersOpen, setFiltersOpen] = useState(false);
  const [search, setSearch] = useState("");
  const [page, setPage] = useState(1);
  const [deleting, setDeleting] = useState<Order | null>(null);
  const [loaded, setLoaded] = useState(false);

  useEffect(() => {
    void useOrdersStore.getState().syncOrders();
    void useWaiterStore
      .getState()
      .fetchWaitersWithStats()
      .finally(() => setLoaded(true));
  }, []);
  useEffect(() => setPage(1), [search, period]);

  const waiter = waiters.find((w) => w.id === id);
  const walkIn = t("waiters.view_walk_in", "Walk-in Customer");
  const inPeriod = useMemo(() => waiterOrders(orders, id, period), [orders, id, period]);
  const figures = useMemo(() => waiterFigures(inPeriod), [inPeriod]);
  const rows = useMemo(
    () => inPeriod.filter((o) => orderMatches(o, search, "Walk-in")),
    [inPeriod, search],
  );
  const pages = pageCount(rows.length);

  if (!waiter) {
    if (!loaded || loading)
      return (
        <div className="flex min-h-screen items-center justify-center">
          <Spinner size="lg" />
        </div>
      );
    return (
      <div className="flex min-h-screen items-center justify-center p-gutter">
        <EmptyState
          title={t("waiters.view_not_found_title", "Waiter Not Found")}
          description={t(
            "waiters.view_not_found_desc",
            "The waiter profile you're looking for doesn't exist.",
          )}
          action={
            <Button onClick={() => navigate("/waiters")}>
              {t("waiters.view_back", "Back to Waiters")}
            </Button>
          }
        />
      </div>
    );
  }

  const minutes = t("waiters.view_min", "min");
  const open = (o: Order, edit = false) =>
    navigate(`/orders/view?id=${encodeURIComponent(o.id)}${edit ? "&edit=true" : ""}`);
  const columns: Column<Order>[] = [
    {
      id: "number",
      header: t("waiters.view_order_id", "Order ID"),
      cell: (o) => (
        <div>
          <OrderNumber className="block font-medium" value={o.orderNumber} />
          <div className="text-xs text-muted-foreground">{o.orderType.replace("-", " ")}</div>
        </div>
      ),
    },
    {
      id: "customer",
      header: t("waiters.view_customer", "Customer"),
      cell: (o) => (
        <div>
          <div>{o.customerName || walkIn}</div>
          {o.tableName && (
            <div className="text-xs text-muted-foreground">
              {t("table", "Table")}: {o.tableName}
            </div>
          )}
        </div>
      ),
    },
    {
      id: "time",
      header: t("waiters.view_date_time", "Date/Time"),
      cell: (o) => (
        <div>
          <div>{formatDateIn(language, o.timestamp)}</div>
          <div className="text-xs text-muted-foreground">{formatTimeIn(language, o.timestamp)}</div>
        </div>
      ),
    },
    {
      id: "items",
      header: t("waiters.view_items", "Items"),
      cell: (o) => t("waiters.view_items_count", "{{count}} items", { count: o.items.length }),
    },
    {
      id: "total",
      header: t("waiters.view_total", "Total"),
      align: "end",
      cell: (o) => (
        <div>
          <div className="font-medium">{fmt(o.total)}</div>
          <div className="text-xs text-muted-foreground">{o.paymentMethod ?? ""}</div>
        </div>
      ),
    },
    { id: "tip", header: t("waiters.view_tip", "Tip"), align: "end", cell: (o) => fmt(o.tip) },
    {
      id: "duration",
      header: t("waiters.view_duration", "Duration"),
      cell: (o) => `${o.expected_duration || 0} ${minutes}`,
    },
    {
      id: "status",
      header: t("waiters.view_status", "Status"),
      cell: (o) => {
        const badge = statusBadge(o.status);
        const label = {
          completed: t("waiters.view_status_completed", "Completed"),
          pending: t("waiters.view_status_pending", "On-Account"),
          cancelled: t("waiters.view_status_cancelled", "Cancelled"),
        }[badge];
        return <Badge variant={BADGE[badge]}>{label}</Badge>;
      },
    },
    {
      id: "actions",
      header: t("waiters.view_actions", "Actions"),
      cell: (o) => (
        <div className="flex" onClick={(e) => e.stopPropagation()}>
          <Button variant="ghost" size="icon" aria-label="view" onClick={() => open(o)}>
            <Eye aria-hidden="true" />
          </Button>
          {check("sales.invoices.edit") && (
            <Button variant="ghost" size="icon" aria-label="edit" onClick={() => open(o, true)}>
              <Pencil aria-hidden="true" />
            </Button>
          )}
          {check("sales.invoices.delete") && (
            <Button
              variant="ghost"
              size="icon"
              aria-label={t("common.delete_order", "Delete Order")}
              onClick={() => setDeleting(o)}
            >
              <Trash2 aria-hidden="true" />
            </Button>
          )}
        </div>
      ),
    },
  ];

  const figureCards: [string, string][] = [
    [t("waiters.view_total_orders", "Total Orders"), String(figures.orders)],
    [t("waiters.view_total_sales", "Total Sales"), fmt(figures.sales)],
    [t("waiters.view_total_tips", "Total Tips"), fmt(figures.tips)],
    [t("waiters.view_total_time", "Total Time"), `${figures.minutes} ${minutes}`],
    [t("waiters.view_avg_ticket", "Avg. Ticket"), fmt(figures.averageTicket)],
    [t("waiters.view_active", "Active"), String(figures.active)],
  ];
  const start = rows.length ? (page - 1) * ORDERS_PER_PAGE + 1 : 0;
  const end = Math.min(page * ORDERS_PER_PAGE, rows.length);

  return (
    <div className="flex min-h-screen flex-col bg-muted/40 pb-20">
      <PageHeader
        title={waiter.name}
        subtitle={t("waiters.view_profile_subtitle", "Staff Profile & Session History")}
        onBack={() => navigate("/waiters")}
        actions={
          <div className="flex items-center gap-3">
            <WaiterAvatar name={waiter.name} avatar={waiter.avatar} active={waiter.isActive} />
            <Badge variant={waiter.isActive ? "success" : "secondary"}>
              {waiter.isActive ? t("common.active", "Active") : t("waiters.inactive", "Inactive")}
            </Badge>
          </div>
        }
      />
      <div className="flex flex-col gap-4 px-gutter">
        <div className="grid grid-cols-2 gap-3 md:grid-cols-3 xl:grid-cols-6">
          {figureCards.map(([label, value]) => (
            <Card key={label}>
              <CardContent className="pt-4">
                <div className="text-xs text-muted-foreground">{label}</div>
                <div className="text-xl font-semibold" data-testid="waiter-figure">
                  {value}
                </div>
              </CardContent>
            </Card>
          ))}
        </div>
        <div className="flex flex-wrap items-center gap-2">
          <Button variant="outline" onClick={() => setFiltersOpen((v) => !v)}>
            <Filter aria-hidden="true" />
            {t("waiters.view_filters", "Filters")}
          </Button>
          <SearchInput
            value={search}
            onChange={(e) => setSearch(e.target.value)}
            placeholder={t(
              "waiters.view_search_orders_placeholder",
              "Filter by ID, customer, table...",
            )}
            className="max-w-sm"
          />
        </div>
        {filtersOpen && (
          <Card>
            <CardContent className="flex flex-wrap items-end gap-3 pt-4">
              <div className="flex flex-col gap-1">
                <span className="text-sm font-medium">
                  {t("waiters.view_select_period", "Select Period")}
                </span>
                <DateRangePicker
                  value={period}
                  onChange={(range) => setPeriod(range ?? {})}
                  placeholder={t("waiters.view_pick_date_range", "Pick a date range")}
                />
              </div>
              <Button variant="secondary" onClick={() => setPeriod(todayPeriod())}>
                {t("waiters.view_today", "Today")}
              </Button>
              <Button variant="ghost" onClick={() => setPeriod({})}>
                {t("waiters.view_clear_all", "Clear All")}
              </Button>
            </CardContent>
          </Card>
        )}
        <Card>
          <CardContent className="pt-4">
            <h2 className="mb-3 font-semibold">
              {t("waiters.view_assigned_orders", "Assigned Orders")} ({rows.length})
            </h2>
            <DataTable
              columns={columns}
              rows={pageOf(rows, page)}
              rowKey={(o) => o.id}
              onRowClick={(o) => open(o)}
              empty={
                <EmptyState
                  title={t("waiters.view_no_orders", "No orders found")}
                  description={t(
                    "waiters.view_no_orders_desc",
                    "This waiter hasn't processed any orders matching your criteria.",
                  )}
                />
              }
            />
            {pages > 1 && (
              <div className="mt-3 flex items-center justify-between text-sm">
                <span>
                  {t(
                    "waiters.view_showing_entries",
                    "Showing {{start}} to {{end}} of {{total}} entries",
                    {
                      start,
                      end,
                      total: rows.length,
                    },
                  )}
                </span>
                <div className="flex items-center gap-2">
                  <Button
                    variant="outline"
                    size="icon"
                    disabled={page <= 1}
                    aria-label="previous"
                    onClick={() => setPage(page - 1)}
                  >
                    <ArrowLeft className="rtl:rotate-180" aria-hidden="true" />
                  </Button>
                  <span>
                    {t("waiters.view_page_info", "Page {{current}} of {{total}}", {
                      current: page,
                      total: pages,
                    })}
                  </span>
                  <Button
                    variant="outline"
                    size="icon"
                    disabled={page >= pages}
                    aria-label="next"
                    onClick={() => setPage(page + 1)}
                  >
                    <ArrowRight className="rtl:rotate-180" aria-hidden="true" />
                  </Button>
                </div>
              </div>
            )}
          </CardContent>
        </Card>
      </div>
      <ConfirmDialog
        open={deleting !== null}
        onOpenChange={(o) => !o && setDeleting(null)}
        title={t("waiters.view_confirm_delete_title", "Confirm Delete")}
        description={t(
          "waiters.view_confirm_delete_desc",
          "Are you sure you want to delete order #{{orderNumber}}?",
          { orderNumber: deleting?.orderNumber ?? "" },
        )}
        confirmLabel={t("common.delete_order", "Delete Order")}
        destructive
        onConfirm={async () => {
          if (!deleting) return;
          try {
            await useOrdersStore.getState().deleteOrder(deleting);
            toast({
              title: t("common.success", "Success"),
              description: t("waiters.view_delete_success", "Order deleted successfully"),
            });
          } catch (error) {
            console.error("Failed to delete order:", error);
            toastError(
              t("common.error", "Error"),
              t("waiters.view_delete_error", "Failed to delete order"),
            );
          }
          setDeleting(null);
          void useOrdersStore.getState().syncOrders();
        }}
      >
        <Callout tone="destructive">
          <strong>{t("common.warning", "Warning")}:</strong>{" "}
          {t(
            "waiters.view_delete_warning",
            "Warning: This action cannot be undone. All order data will be permanently deleted.",
          )}
        </Callout>
      </ConfirmDialog>
      <BottomNav />
    </div>
  );
}
