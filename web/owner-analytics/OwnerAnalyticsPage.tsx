import { format } from "date-fns";
import { Download, Printer, RefreshCw } from "lucide-react";
import { useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { useNavigate } from "react-router";
import { useCashRegisterStore } from "../cash/useCashRegisterStore";
import { METHOD_TERM } from "../pos/orders/orderConstants";
import {
  CASH_METHODS,
  methodLabelOf,
  methodOptions as reportMethodOptions,
} from "../reports/methodOptions";
import { ReportsDenied } from "../reports/ReportsDenied";
import { DayFiguresCard } from "../reports/DayFiguresCard";
import {
  lineCharsForWidth,
  resolveEscposTarget,
  sendEscPos,
  type EscposSettings,
} from "../printing/escposTransport";
import { useSettingsStore } from "../settings/useSettingsStore";
import { usePermission } from "../shell/access/usePermission";
import { useUserStore } from "../shell/access/userStore";
import { Num } from "../format/bidi";
import { useCurrency } from "../format/currency";
import { todayRange, type DateRange } from "../format/dateRanges";
import { messageOf } from "../shell/errorMessage";
import { BottomNav } from "../shell/header/BottomNav";
import { useTranslation } from "../i18n/translation";
import { toastError } from "../shell/providers/toast";
import {
  Button,
  Card,
  CardContent,
  DateRangePicker,
  PageHeader,
  Progress,
  SearchableSelect,
  Skeleton,
  cn,
  TitledCard,
} from "../ui";
import {
  buildOwnerAnalyticsCsv,
  buildOwnerAnalyticsTicket,
  ownerCsvName,
  performers,
} from "./ownerReport";
import {
  DEFAULT_END,
  DEFAULT_START,
  END_TIMES,
  ownerPresets,
  ownerRange,
  presetLabel,
  rangeButtonLabel,
  START_TIMES,
} from "./ownerRange";
import { useOwnerAnalytics } from "./useOwnerAnalytics";
import { loadMissingStores } from "../shell/sync/storeLoads";

const DEBOUNCE_MS = 300;

/** The /owner-analytics screen: the owner's figures of a range, printed and exported. */
export default function OwnerAnalyticsPage() {
  const { t, language } = useTranslation();
  const { fmt } = useCurrency();
  const navigate = useNavigate();
  const { check, isMounted } = usePermission();
  const registers = useCashRegisterStore((s) => s.registers);
  const users = useUserStore((s) => s.users);
  const currentUser = useUserStore((s) => s.currentUser);
  const [days, setDays] = useState<DateRange | undefined>(() => todayRange());
  const [startTime, setStartTime] = useState(DEFAULT_START);
  const [endTime, setEndTime] = useState(DEFAULT_END);
  const [registerId, setRegisterId] = useState("");
  const [userName, setUserName] = useState("");
  const [method, setMethod] = useState("");
  const [refresh, setRefresh] = useState(0);
  const [printing, setPrinting] = useState(false);
  const [lastUpdated, setLastUpdated] = useState<Date | null>(null);
  const typed = useMemo(() => ownerRange(days, startTime, endTime), [days, startTime, endTime]);
  const [inUse, setInUse] = useState(typed);
  const printingRef = useRef(false);

  useEffect(() => {
    loadMissingStores("registers", "users", "customers");
  }, []);
  // A start after the end never reaches the figures; a valid range does after 300 ms of quiet.
  useEffect(() => {
    if (!typed) return;
    const timer = setTimeout(() => setInUse(typed), DEBOUNCE_MS);
    return () => clearTimeout(timer);
  }, [typed]);

  const data = useOwnerAnalytics(
    { start: inUse?.start ?? null, end: inUse?.end ?? null, registerId, userId: userName, method },
    refresh,
  );
  const loading = data.meta.loading;
  useEffect(() => {
    if (!loading) setLastUpdated(new Date());
  }, [loading]);

  const methodOptions = reportMethodOptions(t).filter(
    (o) => CASH_METHODS.includes(o.value) || o.value === METHOD_TERM,
  );
  const methodLabel = methodLabelOf(t);
  const when = (d: Date | undefined) => (d ? format(d, "dd/MM/yyyy HH:mm") : "");
  const rangeText = inUse ? `${when(inUse.start)} — ${when(inUse.end)}` : "";
  const registerName = registers.find((r) => r.id === registerId)?.name || registerId;
  const filtersText = [
    registerId && `${t("reports.cash_register", "Cash Register")}: ${registerName}`,
    userName && `${t("reports.user", "User")}: ${userName}`,
    method && `${t("orders.filters.payment_method", "Payment Method")}: ${methodLabel(method)}`,
  ]
    .filter(Boolean)
    .join("  ·  ");

  if (!isMounted) return null;
  if (!check("analytics.owner.view")) return <ReportsDenied />;

  const print = async () => {
    if (printingRef.current) return;
    const settings = useSettingsStore.getState();
    const target = resolveEscposTarget(settings as unknown as EscposSettings);
    const title = t("analytics.print_report", "Print Report");
    if (!target) {
      toastError(
        title,
        t("analytics.no_printer", "No receipt printer configured. Set one in Settings → Printer."),
      );
      return;
    }
    printingRef.current = true;
    setPrinting(true);
    try {
      const bytes = await buildOwnerAnalyticsTicket({
        data,
        t,
        methodLabel,
        fmt,
        widthPx: target.widthPx,
        lineChars: lineCharsForWidth(target.widthPx),
        restaurant: settings.restaurantInfo ?? {},
        rangeText,
        filtersText,
        userName: currentUser?.name ?? "",
        now: new Date(),
      });
      await sendEscPos(bytes, target, {
        settings: {
          escposTimeoutMs: settings.escposTimeoutMs,
          escposRetries: settings.escposRetries,
        },
      });
    } catch (error) {
      console.error("[OwnerAnalytics] ESC/POS print failed:", error);
      toastError(title, messageOf(error));
    } finally {
      printingRef.current = false;
      setPrinting(false);
    }
  };
  const exportCsv = () => {
    const csv = buildOwnerAnalyticsCsv(data, t, methodLabel, rangeText, filtersText);
    const link = document.createElement("a");
    link.href = `data:text/csv;charset=utf-8,${encodeURIComponent(csv)}`;
    link.download = ownerCsvName(new Date());
    document.body.appendChild(link);
    link.click();
    link.remove();
  };

  const p = data.profitability;
  const c = data.cash;
  const s = data.sales;
  const noData = t("analytics.no_data", "No data");
  const money = (n: number, has: boolean, className?: string) =>
    has ? <Num className={className}>{fmt(n)}</Num> : <span>{noData}</span>;
  const row = (label: string, value: ReactNode, className?: string) => (
    <div className={cn("flex justify-between gap-2 py-0.5 text-sm", className)}>
      <span className="text-muted-foreground">{label}</span>
      <span>{value}</span>
    </div>
  );
  const invalid = typed === null;
  const timeSelect = (
    value: string,
    set: (v: string) => void,
    times: readonly string[],
    fallback: string,
    label: string,
  ) => (
    <SearchableSelect
      value={value}
      onValueChange={(v) => set(v || fallback)}
      options={times.map((x) => ({ value: x, label: x }))}
      clearable
      clearValue=""
      size="sm"
      ariaLabel={label}
      triggerClassName={cn(invalid && "border-destructive")}
    />
  );
  // A filter whose empty value, listed first, takes every one.
  const filterSelect = (
    value: string,
    set: (v: string) => void,
    all: string,
    options: { value: string; label: string }[],
    label: string,
  ) => (
    <SearchableSelect
      value={value}
      onValueChange={set}
      options={[{ value: "", label: all }, ...options]}
      ariaLabel={label}
      size="sm"
    />
  );

  return (
    <div className="flex min-h-screen flex-col pb-24" data-testid="owner-analytics-page">
      <PageHeader
        title={t("analytics.title", "Owner Analytics")}
        subtitle={t("analytics.subtitle", "Executive financial health — filtered, at a glance")}
        onBack={() => navigate("/")}
        actions={
          <Button onClick={print} loading={printing} data-testid="print-owner">
            <Printer /> {t("analytics.print_report", "Print Report")}
          </Button>
        }
      />
      <main className="space-y-4 px-gutter">
        <Card>
          <CardContent className="flex flex-wrap items-end gap-3 p-4">
            <div className="flex flex-col gap-1">
              <DateRangePicker
                value={days}
                onChange={setDays}
                placeholder={rangeButtonLabel(days, startTime, endTime, t, language)}
              />
              <span data-testid="range-label" className="text-xs text-muted-foreground">
                {rangeButtonLabel(days, startTime, endTime, t, language)}
              </span>
            </div>
            <div className="flex flex-wrap gap-1">
              {ownerPresets().map((preset) => (
                <Button
                  key={preset.key}
                  size="sm"
                  variant="outline"
                  onClick={() => {
                    setDays(preset.range);
                    setStartTime(DEFAULT_START);
                    setEndTime(DEFAULT_END);
                  }}
                >
                  {presetLabel(preset.key, t)}
                </Button>
              ))}
            </div>
            <div className="flex flex-col gap-1">
              <div className="flex gap-2">
                {timeSelect(
                  startTime,
                  setStartTime,
                  START_TIMES,
                  DEFAULT_START,
                  t("analytics.start_time", "Start time"),
                )}
                {timeSelect(
                  endTime,
                  setEndTime,
                  END_TIMES,
                  DEFAULT_END,
                  t("analytics.end_time", "End time"),
                )}
              </div>
              {invalid && (
                <p className="text-xs text-destructive" role="alert">
                  {t("analytics.invalid_time_range", "End time cannot be earlier than start time")}
                </p>
              )}
            </div>
            {filterSelect(
              registerId,
              setRegisterId,
              t("reports.all_registers", "All Registers"),
              registers
                .filter((r) => r.status === "active")
                .map((r) => ({ value: r.id, label: r.name })),
              t("reports.cash_register", "Cash Register"),
            )}
            {filterSelect(
              method,
              setMethod,
              t("orders.filters.all_methods", "All Methods"),
              methodOptions,
              t("orders.filters.payment_method", "Payment Method"),
            )}
            {filterSelect(
              userName,
              setUserName,
              t("analytics.filter.all_users", "All Users"),
              users.map((u) => {
                const name = u.name || u.username || u.id;
                return { value: name, label: name };
              }),
              t("analytics.filter.user", "User"),
            )}
            <Button
              variant="ghost"
              size="sm"
              disabled={!registerId && !method && !userName}
              onClick={() => {
                setRegisterId("");
                setMethod("");
                setUserName("");
              }}
            >
              {t("analytics.clear_filters", "Clear Filters")}
            </Button>
          </CardContent>
        </Card>
        <div className="flex flex-wrap items-center gap-3 text-sm text-muted-foreground">
          <span>{rangeText}</span>
          <span>
            {t("analytics.last_updated", "Last updated")}:{" "}
            {lastUpdated ? format(lastUpdated, "HH:mm") : "—"}
          </span>
          <Button size="sm" variant="outline" onClick={exportCsv} data-testid="export-owner">
            <Download /> {t("reports.export", "Export")}
          </Button>
          <Button size="sm" variant="outline" onClick={() => setRefresh((n) => n + 1)}>
            <RefreshCw className={cn(loading && "animate-spin")} />{" "}
            {t("analytics.refresh", "Refresh")}
          </Button>
        </div>
        {loading ? (
          <div className="grid gap-4 md:grid-cols-3">
            {Array.from({ length: 6 }, (_, i) => (
              <Skeleton key={i} className="h-40" />
            ))}
          </div>
        ) : (
          <div className="grid gap-4 md:grid-cols-3" data-testid="owner-cards">
            <TitledCard title={t("analytics.profitability_summary", "Profitability Summary")}>
              {row(t("analytics.kpi.revenue", "Revenue"), money(p.revenue, p.hasData))}
              {p.hasData &&
                p.pendingRevenue > 0 &&
                row(
                  t("analytics.kpi.pending_revenue", "Pending Revenue"),
                  fmt(p.pendingRevenue),
                  "text-xs text-destructive",
                )}
              {p.hasData &&
                p.refunds > 0 &&
                row(
                  t("zreport.refunds", "Refunds"),
                  `-${fmt(p.refunds)}`,
                  "text-xs text-destructive",
                )}
              {row(t("analytics.kpi.cogs", "COGS"), money(p.cogs, p.hasData))}
              {row(
                t("analytics.kpi.gross_profit", "Gross Profit"),
                money(p.grossProfit, p.hasData),
                "font-semibold",
              )}
              {row(
                t("analytics.kpi.operating_expenses", "Operating Expenses"),
                money(p.operatingExpenses, p.hasData),
              )}
              {row(t("analytics.kpi.waste", "Waste"), money(p.waste, p.hasData))}
              {row(
                t("analytics.kpi.net_profit", "Net Profit"),
                money(
                  p.netProfit,
                  p.hasData,
                  cn("text-lg font-bold", p.netProfit >= 0 ? "text-success" : "text-destructive"),
                ),
              )}
              <p className="text-xs text-muted-foreground">
                {t(
                  "analytics.net_profit_formula",
                  "Net Profit = Gross Profit − Operating Expenses − Waste",
                )}
              </p>
              {row(
                t("analytics.kpi.profit_margin", "Profit Margin"),
                p.hasData ? <Num>{p.profitMargin.toFixed(1)}%</Num> : noData,
              )}
            </TitledCard>
            <TitledCard title={t("analytics.cash_summary", "Cash Summary")}>
              {row(
                t("reports.total_encaissement", "Total Encaissement"),
                money(c.encaissement, c.hasData),
                "font-semibold",
              )}
              {c.refunds > 0 && row(t("zreport.refunds", "Refunds"), `-${fmt(c.refunds)}`)}
              {row(
                t("reports.total_decaissement", "Total Décaissement"),
                money(c.decaissement, c.hasData),
                "font-semibold",
              )}
              {row(
                t("reports.net_cash", "Net Cash"),
                money(
                  c.netCash,
                  c.hasData,
                  cn("text-lg font-bold", c.netCash < 0 && "text-destructive"),
                ),
              )}
              {row(t("reports.opening_cash", "Opening Cash"), <Num>{fmt(c.openingCash)}</Num>)}
              {row(t("reports.expected_cash", "Expected Cash"), money(c.expectedCash, c.hasData))}
            </TitledCard>
            <TitledCard title={t("analytics.cash_by_register", "Cash by Register")}>
              {c.byRegister.length === 0 ? (
                noData
              ) : (
                <>
                  {c.byRegister.map((r) =>
                    row(r.name, money(r.netCash, true, cn(r.netCash < 0 && "text-destructive"))),
                  )}
                  {row(
                    t("analytics.total", "Total"),
                    <Num>{fmt(c.byRegister.reduce((a, r) => a + r.netCash, 0))}</Num>,
                    "font-semibold",
                  )}
                </>
              )}
            </TitledCard>
            <TitledCard title={t("analytics.sales_overview", "Sales Overview")}>
              {row(t("analytics.kpi.orders", "Orders"), s.hasData ? <Num>{s.orders}</Num> : noData)}
              {(s.hasData || s.refundedOrders > 0) &&
                row(
                  t("analytics.kpi.refunded_orders", "Refunded Orders"),
                  <Num>{s.refundedOrders}</Num>,
                )}
              {row(t("analytics.kpi.avg_ticket", "Avg. Ticket"), money(s.avgTicket, s.hasData))}
              {row(
                t("analytics.kpi.items_sold", "Items Sold"),
                s.hasData ? <Num>{s.itemsSold}</Num> : noData,
              )}
              {row(
                t("analytics.kpi.customers", "Customers"),
                s.hasData ? <Num>{s.customersServed}</Num> : noData,
              )}
              {row(
                t("analytics.kpi.new_customers", "New Customers"),
                s.hasData ? <Num>{s.newCustomers}</Num> : noData,
              )}
              {row(
                t("analytics.kpi.returning_customers", "Returning Customers"),
                s.hasData ? <Num>{s.returningCustomers}</Num> : noData,
              )}
            </TitledCard>
            <TitledCard
              title={t("analytics.payment_methods", "Payment Methods")}
              contentClassName="space-y-2"
            >
              {c.byMethod.length === 0 ? (
                noData
              ) : (
                <>
                  {c.byMethod.map((m) => (
                    <div key={m.method} className="space-y-1">
                      {row(
                        methodLabel(m.method),
                        <Num>{`${fmt(m.amount)} · ${m.pct.toFixed(1)}%`}</Num>,
                      )}
                      <Progress
                        value={Math.min(100, Math.max(0, m.pct))}
                        label={methodLabel(m.method)}
                      />
                    </div>
                  ))}
                  {row(
                    t("analytics.total", "Total"),
                    <Num>{`${fmt(c.encaissement)} · 100%`}</Num>,
                    "font-semibold",
                  )}
                </>
              )}
            </TitledCard>
            <TitledCard title={t("analytics.expenses_waste", "Expenses & Waste")}>
              {row(
                t("analytics.kpi.operating_expenses", "Operating Expenses"),
                money(p.operatingExpenses, p.hasData),
              )}
              {row(t("analytics.kpi.waste", "Waste"), money(p.waste, p.hasData))}
              {row(
                t("analytics.total_expenses_waste", "Total Expenses & Waste"),
                money(p.operatingExpenses + p.waste, p.hasData),
                "font-semibold",
              )}
            </TitledCard>
            <TitledCard
              className="md:col-span-3"
              title={t("analytics.top_performers", "Top Performers")}
              contentClassName="grid gap-3 sm:grid-cols-5"
            >
              {!data.topPerformers.hasData
                ? noData
                : performers(data, t).map(([label, perf]) => (
                    <div key={label} className="rounded-lg border p-3">
                      <div className="text-xs text-muted-foreground">{label}</div>
                      {perf && perf.name ? (
                        <>
                          <div className="font-medium">{perf.name}</div>
                          <Num>{fmt(perf.amount)}</Num>
                        </>
                      ) : (
                        noData
                      )}
                    </div>
                  ))}
            </TitledCard>
          </div>
        )}
        {!loading && (
          <DayFiguresCard
            day={data.day ?? null}
            may={() => true}
            fmt={fmt}
            t={t}
            testId="owner-day-figures"
          />
        )}
      </main>
      <BottomNav />
    </div>
  );
}
