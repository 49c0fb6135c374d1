import { Download, Plus, Printer } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { useNavigate, useSearchParams } from "react-router";
import { useCashRegisterStore } from "../../cash/useCashRegisterStore";
import type { LoyaltyTransaction } from "../../pos/state/loyaltyApi";
import { ordersApi } from "../../pos/orders/ordersApi";
import type { OrderListRow } from "../../pos/orders/orderTypes";
import { paymentsApi, type Payment } from "../../pos/payment/paymentsApi";
import { printReceiptCounted } from "../../pos/payment/printReceiptCounted";
import { useLoyaltyStore } from "../../pos/loyalty/useLoyaltyStore";
import { downloadBlob } from "../../printing/pdfDocuments";
import { usePermission } from "../../shell/access/usePermission";
import { useUserStore } from "../../shell/access/userStore";
import { messageOf } from "../../shell/errorMessage";
import { useCurrency, useFormatters } from "../../format";
import { BottomNav } from "../../shell/header/BottomNav";
import { useTranslation } from "../../i18n/translation";
import { toast } from "../../shell/providers/toast";
import {
  Button,
  Callout,
  Card,
  DateRangePicker,
  EmptyState,
  Input,
  PageHeader,
  Select,
  Skeleton,
  Spinner,
  Tabs,
  TabsList,
  TabsTrigger,
  cn,
  readNumberEntry,
} from "../../ui";
import { printLoyaltyTicket, printPaymentTicket } from "../statements/eventTickets";
import { generateStatementPDFBlob } from "../statements/statementPdfs";
import { printStatementTicket } from "../statements/statementTicket";
import { buildStatementView } from "../statements/statementView";
import { initials } from "../customerList";
import { ActivityCard, loyaltyLook } from "./ActivityCard";
import { sourcesFor, type HistoryTab } from "./activityFeed";
import { dropCustomer } from "./historyCache";
import { collectForExport, historyCsv, historyCsvName } from "./historyExport";
import { chipCounts, loadSummary, paymentFigures, type HistorySummary } from "./historyFigures";
import { PaymentDialog, registerFor, type PaymentDraft } from "./PaymentDialog";
import { PointsPanel } from "./PointsPanel";
import { isFiltered, sourcePage, useActivityFeed, type HistoryFilters } from "./useActivityFeed";
import { useFinancialHistory } from "./useFinancialHistory";
import { reloadStores } from "../../shell/sync/storeLoads";

const SEARCH_QUIET_MS = 350;
const CHIPS: Record<HistoryTab, [id: string, key: string, label: string][]> = {
  payments: [
    ["all", "financial.filters.all", "All"],
    ["orders_paid", "financial.filters.paid", "Paid"],
    ["orders_unpaid", "financial.filters.unpaid", "Unpaid"],
    ["orders_partial", "financial.filters.partial", "Partial"],
    ["payments", "financial.filters.payments", "Payments"],
  ],
  loyalty: [
    ["all", "financial.filters.all", "All"],
    ["earn", "financial.filters.earn", "Earned"],
    ["redeem", "financial.filters.redeem", "Redeemed"],
    ["expire", "financial.filters.expire", "Expired"],
    ["adjust", "financial.filters.adjust", "Adjusted"],
  ],
  all: [
    ["all", "financial.filters.all", "All"],
    ["orders", "financial.filters.orders", "Orders"],
    ["payments", "financial.filters.payments", "Payments"],
    ["loyalty", "financial.filters.loyalty", "Loyalty"],
  ],
};

/** The /customers/view/financial-history screen. */
export default function FinancialHistoryPage() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const [params] = useSearchParams();
  const id = params.get("id") ?? "";
  const { fmt } = useCurrency();
  const { formatDate, formatTime } = useFormatters();
  const { check } = usePermission();
  const loyalty = useLoyaltyStore((s) => s.settings?.enabled === true);
  const registers = useCashRegisterStore((s) => s.registers);
  const userName = useUserStore((s) => s.currentUser?.name ?? "");
  const { customer, transactions, stats, isLoading, reload } = useFinancialHistory(id);

  const [tab, setTab] = useState<HistoryTab>("payments");
  const [chip, setChip] = useState("all");
  const [range, setRange] = useState<{ from?: Date; to?: Date } | undefined>();
  const [method, setMethod] = useState("all");
  const [typed, setTyped] = useState("");
  const [search, setSearch] = useState("");
  const [openId, setOpenId] = useState<string | null>(null);
  const [summary, setSummary] = useState<HistorySummary | null>(null);
  const [figures, setFigures] = useState<{
    count: number;
    total: number;
    average: number;
    largest: number;
  } | null>(null);
  const [counts, setCounts] = useState<Record<string, number> | null>(null);
  const [refreshNo, setRefreshNo] = useState(0);
  const [newActivity, setNewActivity] = useState(false);
  const [payment, setPayment] = useState<PaymentDraft | null>(null);
  const [busy, setBusy] = useState(false);
  const [exporting, setExporting] = useState(false);
  const summaryLoads = useRef(0);
  const sentinel = useRef<HTMLDivElement>(null);

  const filters = useMemo<HistoryFilters>(
    () => ({ range, method, search }),
    [range, method, search],
  );
  const feed = useActivityFeed(id, tab, chip, filters);
  const { loadMore } = feed;

  useEffect(() => {
    const timer = setTimeout(() => setSearch(typed.trim()), SEARCH_QUIET_MS);
    return () => clearTimeout(timer);
  }, [typed]);

  useEffect(() => {
    reloadStores("customers", "orders", "payments", "registers");
  }, []);

  const loadFigures = useCallback(() => {
    if (!id) return;
    const n = ++summaryLoads.current;
    void loadSummary(id, loyalty).then((s) => n === summaryLoads.current && setSummary(s));
  }, [id, loyalty]);
  useEffect(loadFigures, [loadFigures]);

  useEffect(() => {
    if (tab !== "payments" || !id) return;
    let live = true;
    void paymentFigures(id, filters).then((f) => live && setFigures(f));
    chipCounts(id, filters, refreshNo).then(
      (c) => live && setCounts(c),
      () => live && setCounts(null),
    );
    return () => {
      live = false;
    };
  }, [id, tab, filters, refreshNo]);

  const refresh = useCallback(() => {
    dropCustomer(id);
    setRefreshNo((n) => n + 1);
    setNewActivity(false);
    feed.refresh();
    loadFigures();
    void reload();
  }, [id, feed, loadFigures, reload]);

  // New orders of this customer, later than the newest shown, offer a refresh.
  const newestShown = feed.items[0]?.date.getTime() ?? 0;
  useEffect(() => {
    let stop: (() => void) | null = null;
    let gone = false;
    void ordersApi
      .subscribeToOrders((_action, order) => {
        if (order.customerId !== id) return;
        const at = order.timestamp ? new Date(order.timestamp).getTime() : Date.now();
        if (newestShown === 0 || at > newestShown) setNewActivity(true);
      })
      .then((unsubscribe) => (gone ? unsubscribe() : (stop = unsubscribe)))
      .catch(() => {});
    return () => {
      gone = true;
      stop?.();
    };
  }, [id, newestShown]);

  useEffect(() => {
    const node = sentinel.current;
    if (!node) return;
    const observer = new IntersectionObserver(
      (entries) => entries.some((e) => e.isIntersecting) && loadMore(),
      { rootMargin: "400px" },
    );
    observer.observe(node);
    return () => observer.disconnect();
  }, [loadMore]);

  if (!customer)
    return isLoading ? (
      <div className="flex min-h-screen items-center justify-center">
        <Spinner />
      </div>
    ) : (
      <div className="flex min-h-screen items-center justify-center">
        <EmptyState
          title={t("financial.messages.customer_not_found", "Customer not found")}
          action={
            <Button onClick={() => navigate("/customers")}>
              {t("financial.messages.back_to_customers", "Back to customers")}
            </Button>
          }
        />
      </div>
    );

  const pc = { t, fmt, toast };
  const fail = (e: unknown) =>
    toast({ title: t("common.error", "Error"), description: messageOf(e), variant: "destructive" });
  const registerName = (rid: string) => registers.find((r) => r.id === rid)?.name ?? "";

  const savePayment = async () => {
    if (!payment) return;
    // A text that is no amount is refused in its field, never sent as 0.
    const reading = readNumberEntry(payment.amount, { decimals: 2, positive: true });
    if (!reading.ok) return;
    const amount = reading.value;
    setBusy(true);
    try {
      // The route writes the payment, its cash movement and the order's paid figures together.
      await paymentsApi.saveCustomerPayment({
        id: payment.id || undefined,
        customerId: customer.id,
        orderId: payment.orderId,
        amount,
        method: payment.method,
        registerId: payment.destinationId,
        note: payment.note,
      });
      toast(
        payment.id
          ? {
              title: t("financial.messages.success_update", "Payment updated"),
              description: t(
                "financial.messages.success_update_desc",
                "The payment was updated and the balance recalculated.",
              ),
            }
          : {
              title: t("financial.messages.success_add", "Payment added"),
              description: t(
                "financial.messages.success_add_desc",
                "The payment was recorded and the balance recalculated.",
              ),
            },
      );
      setPayment(null);
      reloadStores("payments", "registers");
      refresh();
    } catch (e) {
      fail(e);
    } finally {
      setBusy(false);
    }
  };
  const deletePayment = async (p: Payment) => {
    if (
      !window.confirm(
        t("financial.messages.confirm_delete", "Delete this payment? This cannot be undone."),
      )
    )
      return;
    try {
      await paymentsApi.deleteCustomerPayment(p.id);
      toast({
        title: t("financial.messages.success_delete", "Payment deleted"),
        description: t(
          "financial.messages.success_delete_desc",
          "The payment was removed and the balance recalculated.",
        ),
      });
      reloadStores("payments", "registers");
      refresh();
    } catch (e) {
      fail(e);
    }
  };
  const exportCsv = async () => {
    if (exporting) return;
    setExporting(true);
    toast({ title: t("financial.export.started", "Preparing export…") });
    try {
      const plans = sourcesFor(tab, chip, isFiltered(filters));
      const { items, truncated } = await collectForExport(
        plans.map((plan) => ({ fetchPage: sourcePage(customer.id, plan, filters) })),
      );
      if (items.length === 0) {
        toast({ title: t("financial.export.empty", "Nothing to export") });
        return;
      }
      downloadBlob(
        new Blob([historyCsv(tab, items)], { type: "text/csv;charset=utf-8" }),
        historyCsvName(tab, customer.name),
      );
      toast({
        title: truncated
          ? t(
              "financial.export.truncated",
              "Exported the {{count}} most recent rows (limit reached)",
              { count: items.length },
            )
          : t("financial.export.ready", "{{count}} rows exported", { count: items.length }),
      });
    } catch (e) {
      toast({
        title: t("financial.export.failed", "Export failed"),
        description: messageOf(e),
        variant: "destructive",
      });
    } finally {
      setExporting(false);
    }
  };
  const statementCustomer = {
    id: customer.id,
    name: customer.name,
    companyName: customer.companyName,
    phone: customer.phone,
    email: customer.email,
  };
  const balance = summary?.balance ?? 0;
  const filtered = isFiltered(filters);
  const when = (d: Date | null | undefined, time = true) =>
    d
      ? time
        ? `${formatDate(d)} · ${formatTime(d)}`
        : formatDate(d)
      : t("financial.summary.never", "—");

  return (
    <div className="flex min-h-screen flex-col pb-20" data-testid="history-page">
      <PageHeader
        onBack={() => navigate("/customers")}
        title={
          <span className="flex items-center gap-3">
            {customer.avatar ? (
              <img src={customer.avatar} alt="" className="size-10 rounded-full object-cover" />
            ) : (
              <span className="flex size-10 items-center justify-center rounded-full bg-muted text-sm">
                {initials(customer.name)}
              </span>
            )}
            {customer.name}
          </span>
        }
        subtitle={t("financial.title_suffix", "Financial History & Account Balance")}
        actions={
          <>
            {check("reports.export") ? (
              <Button
                variant="outline"
                onClick={async () =>
                  downloadBlob(
                    await generateStatementPDFBlob(
                      statementCustomer,
                      [...transactions].reverse(),
                      stats,
                    ),
                    `Statement-${customer.name}.pdf`,
                  )
                }
              >
                <Download className="size-4" aria-hidden="true" />{" "}
                {t("financial.download_pdf", "Download PDF")}
              </Button>
            ) : null}
            {check("payments.history.view") ? (
              <Button
                variant="outline"
                data-testid="print-view"
                onClick={() =>
                  void printStatementTicket(
                    statementCustomer,
                    buildStatementView(transactions, stats, range),
                    { ...pc, customerName: customer.name, generatedBy: userName },
                  )
                }
              >
                <Printer className="size-4" aria-hidden="true" />{" "}
                {t("financial.print_view", "Print View")}
              </Button>
            ) : null}
            <Button
              data-testid="payment-add"
              onClick={() =>
                setPayment({
                  id: "",
                  orderId: "",
                  amount: "",
                  method: "cash",
                  note: "",
                  destinationId: registerFor(registers, "cash"),
                })
              }
            >
              <Plus className="size-4" aria-hidden="true" />{" "}
              {t("financial.actions.add_payment", "Add Payment")}
            </Button>
          </>
        }
      />
      <div className="flex flex-col gap-4 px-gutter">
        <div className="grid grid-cols-2 gap-3 lg:grid-cols-6">
          <Figure
            label={t("financial.summary.current_balance", "Current Balance")}
            loading={!summary}
            testId="history-balance"
            value={
              <span
                className={cn(balance > 0 && "text-destructive", balance < 0 && "text-green-700")}
              >
                {fmt(Math.abs(balance))}
                {balance < 0 ? ` ${t("financial.summary.credit", "credit")}` : ""}
              </span>
            }
          />
          {loyalty ? (
            <Figure
              label={t("financial.summary.available_points", "Available Points")}
              loading={!summary}
              value={summary?.points?.points ?? 0}
            />
          ) : null}
          <Figure
            label={t("financial.summary.outstanding_due", "Outstanding Due")}
            loading={!summary}
            value={
              <span className={cn(balance > 0 && "text-destructive")}>
                {fmt(Math.max(0, balance))}
              </span>
            }
          />
          {loyalty ? (
            <Figure
              label={t("financial.summary.lifetime_earned", "Lifetime Earned")}
              loading={!summary}
              value={summary?.points?.lifetimeEarned ?? 0}
            />
          ) : null}
          {loyalty ? (
            <Figure
              label={t("financial.summary.points_redeemed", "Points Redeemed")}
              loading={!summary}
              value={summary?.points?.lifetimeRedeemed ?? 0}
            />
          ) : null}
          <Figure
            label={t("financial.summary.last_transaction", "Last Transaction")}
            loading={!summary}
            value={when(summary?.lastTransaction)}
          />
        </div>
        <div className="flex flex-wrap items-center gap-2">
          <Tabs
            value={tab}
            onValueChange={(v) => {
              setTab(v as HistoryTab);
              setChip("all");
              setOpenId(null);
            }}
          >
            <TabsList>
              <TabsTrigger value="payments">{t("financial.tabs.payments", "Payments")}</TabsTrigger>
              {loyalty ? (
                <TabsTrigger value="loyalty">{t("financial.tabs.loyalty", "Loyalty")}</TabsTrigger>
              ) : null}
              <TabsTrigger value="all">
                {t("financial.tabs.all_activity", "All Activity")}
              </TabsTrigger>
            </TabsList>
          </Tabs>
          {tab === "loyalty" && loyalty && check("loyalty.adjust") ? (
            <PointsPanel customerId={customer.id} customerName={customer.name} onDone={refresh} />
          ) : null}
        </div>
        <div className="flex flex-wrap items-center gap-2">
          <DateRangePicker clearable value={range} onChange={setRange} />
          <Select
            value={method}
            onValueChange={setMethod}
            options={[
              { value: "all", label: t("financial.filters.all_methods", "All methods") },
              { value: "cash", label: t("common.cash", "Cash") },
              { value: "card", label: t("common.card", "Card") },
              { value: "ewallet", label: t("common.ewallet", "E-Wallet") },
            ]}
          />
          <Input
            className="min-w-48 flex-1"
            value={typed}
            placeholder={t("financial.filters.search_order_placeholder", "Search order number…")}
            onChange={(e) => setTyped(e.target.value)}
          />
          {check("reports.export") ? (
            <Button
              variant="outline"
              onClick={exportCsv}
              disabled={exporting}
              data-testid="history-export"
            >
              <Download className="size-4" aria-hidden="true" />{" "}
              {t("financial.export.button", "Export CSV")}
            </Button>
          ) : null}
        </div>
        <div className="flex flex-wrap gap-2">
          {CHIPS[tab].map(([chipId, key, label]) => (
            <button
              key={chipId}
              type="button"
              aria-pressed={chip === chipId}
              onClick={() => setChip(chipId)}
              className={cn(
                "rounded-full border px-3 py-1 text-xs",
                chip === chipId
                  ? "border-primary bg-primary text-primary-foreground"
                  : "hover:bg-accent",
              )}
            >
              {t(key, label)}
              {tab === "payments" && counts ? ` (${counts[chipId] ?? 0})` : ""}
            </button>
          ))}
        </div>
        {filtered && tab !== "payments" ? (
          <Callout>
            {t(
              "financial.filters.loyalty_excluded_hint",
              "Loyalty activity is hidden while a method or order-number filter is active.",
            )}
          </Callout>
        ) : null}
        <div className="grid grid-cols-2 gap-3 lg:grid-cols-4 text-sm">
          {tab === "payments" ? (
            <>
              <Figure
                label={t("financial.stats_row.count", "Payments")}
                value={figures?.count ?? 0}
              />
              <Figure
                label={t("financial.stats_row.total", "Total")}
                value={fmt(figures?.total ?? 0)}
              />
              <Figure
                label={t("financial.stats_row.average", "Average")}
                value={fmt(figures?.average ?? 0)}
              />
              <Figure
                label={t("financial.stats_row.largest", "Largest")}
                value={fmt(figures?.largest ?? 0)}
              />
            </>
          ) : tab === "loyalty" ? (
            <>
              <Figure
                label={t("loyalty.balance", "Points Balance")}
                value={summary?.points?.points ?? 0}
              />
              <Figure
                label={t("loyalty.lifetime_earned", "Lifetime Earned")}
                value={summary?.points?.lifetimeEarned ?? 0}
              />
              <Figure
                label={t("loyalty.lifetime_redeemed", "Lifetime Redeemed")}
                value={summary?.points?.lifetimeRedeemed ?? 0}
              />
            </>
          ) : (
            <>
              <Figure
                label={t("financial.summary.current_balance", "Current Balance")}
                value={fmt(Math.abs(balance))}
              />
              <Figure
                label={t("financial.summary.outstanding_due", "Outstanding Due")}
                value={fmt(Math.max(0, balance))}
              />
              <Figure
                label={t("financial.summary.last_transaction", "Last Transaction")}
                value={when(summary?.lastTransaction, false)}
              />
            </>
          )}
        </div>
        {newActivity ? (
          <Button variant="secondary" onClick={refresh}>
            {t("financial.activity.new_available", "New activity — tap to refresh")}
          </Button>
        ) : null}
        {feed.failed ? (
          <Callout tone="destructive">
            {t("financial.activity.source_error", "Some activity couldn’t be loaded.")}{" "}
            <Button variant="link" onClick={refresh}>
              {t("financial.activity.retry", "Retry")}
            </Button>
          </Callout>
        ) : null}
        <div className="flex flex-col gap-2" data-testid="history-feed">
          {feed.loading && feed.items.length === 0 ? (
            Array.from({ length: 8 }, (_, i) => <Skeleton key={i} className="h-14 w-full" />)
          ) : feed.items.length === 0 ? (
            <EmptyState
              title={t("financial.activity.no_activity", "No activity found")}
              action={
                <Button
                  variant="outline"
                  onClick={() => {
                    setRange(undefined);
                    setMethod("all");
                    setChip("all");
                    setTyped("");
                    setSearch("");
                  }}
                >
                  {t("financial.activity.clear_filters", "Clear filters")}
                </Button>
              }
            />
          ) : (
            feed.items.map((item) => (
              <ActivityCard
                key={item.id}
                item={item}
                open={openId === item.id}
                onToggle={() => setOpenId(openId === item.id ? null : item.id)}
                actions={{
                  registerName,
                  onViewOrder: (orderId) => navigate(`/orders/view?id=${orderId}`),
                  onPrintOrder: async (row: OrderListRow) => {
                    try {
                      await printReceiptCounted(await ordersApi.getById(row.id), t, toast, {
                        copies: 1,
                      });
                    } catch (e) {
                      fail(e);
                    }
                  },
                  onEditPayment: (p) =>
                    setPayment({
                      id: p.id,
                      orderId: p.orderId,
                      amount: String(p.amount),
                      method: p.method || "cash",
                      note: p.notes,
                      destinationId: p.reference,
                    }),
                  onDeletePayment: (p) => void deletePayment(p),
                  onPrintPayment: (p) =>
                    void printPaymentTicket(
                      {
                        method: p.method,
                        orderId: p.orderId,
                        createdAt: p.createdAt,
                        notes: p.notes,
                        amount: p.amount,
                      },
                      {
                        ...pc,
                        customerName: customer.name,
                        registerName: registerName(p.reference),
                      },
                    ),
                  onPrintLoyalty: (l: LoyaltyTransaction) => {
                    const look = loyaltyLook(l.type);
                    void printLoyaltyTicket(l, {
                      ...pc,
                      customerName: customer.name,
                      typeLabel: t(look.key, look.label),
                    });
                  },
                }}
              />
            ))
          )}
          <div ref={sentinel} />
          {feed.more ? (
            <Button variant="outline" onClick={feed.loadMore} disabled={feed.loading}>
              {feed.loading
                ? t("financial.activity.loading", "Loading…")
                : t("financial.activity.load_more", "Load more")}
            </Button>
          ) : feed.items.length > 0 ? (
            <p className="text-center text-sm text-muted-foreground" data-testid="history-end">
              {t("financial.activity.end_of_history", "End of history")}
            </p>
          ) : null}
        </div>
      </div>
      <PaymentDialog
        draft={payment}
        onChange={setPayment}
        onClose={() => setPayment(null)}
        onSave={savePayment}
        busy={busy}
        registers={registers}
      />
      <BottomNav />
    </div>
  );
}

function Figure({
  label,
  value,
  loading,
  testId,
}: {
  label: string;
  value: ReactNode;
  loading?: boolean;
  testId?: string;
}) {
  return (
    <Card className="p-3">
      <div className="text-xs text-muted-foreground">{label}</div>
      <div className="font-semibold" dir="ltr" data-testid={testId}>
        {loading ? <Skeleton className="h-5 w-16" /> : value}
      </div>
    </Card>
  );
}
