import type { ReactNode } from "react";
import { Num } from "../format/bidi";
import type { Translate } from "../i18n/translation";
import { Card, CardContent, cn, TitledCard } from "../ui";
import { Masked } from "./Masked";
import type { Profitability } from "./reportPrintouts";
import type { SalesFigures } from "./reportsApi";

type Has = (section: string) => boolean;

function Figure({
  title,
  children,
  detail,
  testId,
}: {
  title: string;
  children: ReactNode;
  detail?: ReactNode;
  testId: string;
}) {
  return (
    <Card data-testid={testId}>
      <CardContent className="space-y-1 p-4">
        <div className="text-sm text-muted-foreground">{title}</div>
        <div className="text-2xl font-semibold">{children}</div>
        <div className="space-y-0.5 text-xs text-muted-foreground">{detail}</div>
      </CardContent>
    </Card>
  );
}

const toneOf = (n: number | undefined) =>
  n === undefined
    ? ""
    : Math.abs(n) < 0.005
      ? "text-success"
      : n < 0
        ? "text-destructive"
        : "text-warning";

/** The sales report's figure cards; `f` is null while its figures load or after a failure. */
export function ReportCards({
  f,
  has,
  fmt,
  t,
}: {
  f: SalesFigures | null;
  has: Has;
  fmt: (n: number) => string;
  t: Translate;
}) {
  const pm = has("payment_methods");
  const m = (value: number | undefined, allowed: boolean, sign = "") => (
    <Masked value={f ? value : null} allowed={allowed} fmt={fmt} sign={sign} />
  );
  const diff = f?.cashDifference;
  return (
    <div className="grid gap-4 sm:grid-cols-2 xl:grid-cols-4">
      <Figure
        testId="card-expected-cash"
        title={t("reports.expected_cash", "Expected Cash")}
        detail={t("reports.expected_cash_desc", "Opening + Encaissement − Décaissement")}
      >
        {m(f?.expectedCash, pm)}
      </Figure>
      <Figure
        testId="card-cash-difference"
        title={t("reports.cash_difference", "Cash Difference")}
        detail={t("reports.closing_minus_expected", "Closing - Expected")}
      >
        {f && !f.counted ? (
          <span className="text-muted-foreground">—</span>
        ) : (
          <span className={cn(pm && toneOf(diff))}>{m(diff, pm, diff && diff > 0 ? "+" : "")}</span>
        )}
      </Figure>
      <Figure
        testId="card-total-sales"
        title={t("reports.total_sales", "Total Sales")}
        detail={
          <>
            {f && f.refunds > 0 && (
              <>
                <div>
                  {t("figures.gross_sales", "Gross Sales")}:{" "}
                  {m(f.day?.grossSales, has("gross_sales"))}
                </div>
                <div>
                  {t("zreport.refunds", "Refunds")}: {m(f.refunds, has("refunds"), "-")}
                </div>
              </>
            )}
            <div>
              {t("reports.items_sold", "{{count}} Items Sold", { count: f?.totalItems ?? 0 })}
            </div>
          </>
        }
      >
        {m(f?.totalSales, has("net_sales"))}
      </Figure>
      <Figure
        testId="card-encaissement"
        title={t("reports.total_encaissement", "Total Encaissement")}
        detail={
          <>
            {f && f.cashOut.refunds > 0 && (
              <div>
                {t("zreport.refunds", "Refunds")}: {m(f.cashOut.refunds, has("refunds"), "-")}
              </div>
            )}
            <div>{t("reports.actual_received", "Actual payments received")}</div>
          </>
        }
      >
        {m(f?.totalEncaissement, pm)}
      </Figure>
      <Figure
        testId="card-decaissement"
        title={t("reports.total_decaissement", "Total Décaissement")}
        detail={
          <>
            <div>
              {t("reports.dec_supplier_payments", "Supplier Payments")}:{" "}
              {m(f?.cashOut.supplierPayments, pm)}
            </div>
            <div>
              {t("reports.dec_expenses", "Operating Expenses")}: {m(f?.totalExpenses, pm)}
            </div>
            <div>
              {t("reports.dec_other", "Other Cash Out")}: {m(f?.cashOut.other, pm)}
            </div>
            <div>{t("reports.decaissement_desc", "Cash out for the period")}</div>
          </>
        }
      >
        {m(f?.totalDecaissement, pm, "-")}
      </Figure>
      <Figure
        testId="card-total-expenses"
        title={t("reports.total_expenses", "Total Expenses")}
        detail={t("reports.transactions_count", "Across {{count}} transactions", {
          count: f?.filteredExpenses ?? 0,
        })}
      >
        {m(f?.totalExpenses, pm, "-")}
      </Figure>
      <Figure
        testId="card-total-waste"
        title={t("reports.total_waste", "Total Waste")}
        detail={t("reports.waste_desc", "Inventory loss for the period")}
      >
        {m(f?.waste, has("inventory_summary"))}
      </Figure>
      <Figure
        testId="card-supplier-purchases"
        title={t("reports.supplier_purchases", "Supplier Purchases")}
        detail={
          <>
            <div>
              {t("reports.supplier_paid", "Paid to Suppliers")}: {m(f?.purchases.paid, pm)}
            </div>
            <div
              className={cn(
                f && f.purchases.purchases - f.purchases.paid > 0.001 && "text-destructive",
              )}
            >
              {t("reports.supplier_outstanding", "Outstanding Purchases")}:{" "}
              {m(f ? f.purchases.purchases - f.purchases.paid : undefined, pm)}
            </div>
            <div>
              {t("reports.supplier_purchases_desc", "Purchases received vs. supplier payments")}
            </div>
          </>
        }
      >
        {m(f?.purchases.purchases, pm)}
      </Figure>
      <Figure
        testId="card-net-cash"
        title={t("reports.net_cash", "Net Cash")}
        detail={t("reports.net_cash_desc", "Opening + Encaissement − Décaissement")}
      >
        <span className={cn(f && pm && (f.netTotal >= 0 ? "text-success" : "text-destructive"))}>
          {m(f?.netTotal, pm)}
        </span>
      </Figure>
      <Figure
        testId="card-avg-ticket"
        title={t("reports.avg_ticket", "Avg. Ticket")}
        detail={t("reports.avg_per_trans", "Per Transaction")}
      >
        {m(f?.avgTicket, has("sales_summary"))}
      </Figure>
      <Figure
        testId="card-total-guests"
        title={t("reports.total_guests", "Total Guests")}
        detail={t("reports.guests_count", "{{count}} Guests Served", {
          count: f?.totalGuests ?? 0,
        })}
      >
        <Num>{f ? f.totalGuests : "—"}</Num>
      </Figure>
    </div>
  );
}

/** The profitability and pending-payments cards, shown only with the net-sales right. */
export function ProfitCards({
  f,
  p,
  fmt,
  t,
}: {
  f: SalesFigures | null;
  p: Profitability | null;
  fmt: (n: number) => string;
  t: Translate;
}) {
  const row = (label: string, value: ReactNode, className?: string) => (
    <div className={cn("flex justify-between gap-2 text-sm", className)}>
      <span className="text-muted-foreground">{label}</span>
      <span className="font-medium">{value}</span>
    </div>
  );
  const money = (n: number | undefined) => <Masked value={n} allowed fmt={fmt} />;
  return (
    <div className="grid gap-4 lg:grid-cols-2">
      <TitledCard
        data-testid="profitability-card"
        title={t("analytics.profitability_summary", "Profitability Summary")}
        contentClassName="grid gap-1"
      >
        {row(t("analytics.kpi.revenue", "Revenue"), money(p?.revenue))}
        {p &&
          p.pendingRevenue > 0 &&
          row(t("analytics.kpi.pending_revenue", "Pending Revenue"), money(p.pendingRevenue))}
        {p && p.refunds > 0 && row(t("zreport.refunds", "Refunds"), money(-p.refunds))}
        {row(t("analytics.kpi.cogs", "COGS"), money(p?.cogs))}
        {row(t("analytics.kpi.gross_profit", "Gross Profit"), money(p?.grossProfit))}
        {row(
          t("analytics.kpi.operating_expenses", "Operating Expenses"),
          money(p?.operatingExpenses),
        )}
        {row(t("analytics.kpi.waste", "Waste"), money(p?.waste))}
        {row(
          t("analytics.kpi.net_profit", "Net Profit"),
          money(p?.netProfit),
          p ? (p.netProfit >= 0 ? "text-success" : "text-destructive") : undefined,
        )}
        {row(
          t("analytics.kpi.profit_margin", "Profit Margin"),
          <Num>{p ? `${p.profitMargin.toFixed(1)}%` : "—"}</Num>,
        )}
      </TitledCard>
      <TitledCard
        data-testid="pending-card"
        title={t("zreport.pending_payments", "Pending Payments")}
        contentClassName="grid gap-1"
      >
        {row(t("zreport.collected_sales", "Collected Sales"), money(f?.collectedSales))}
        {row(t("zreport.pending_sales", "Pending Sales"), money(f?.pendingAmount))}
        {f &&
          f.outstandingCredit > 0 &&
          row(
            t("reports.outstanding_credit", "Outstanding Customer Credit"),
            money(f.outstandingCredit),
          )}
        {row(t("reports.paid_orders", "Paid Orders"), <Num>{f?.paidOrders ?? "—"}</Num>)}
        {row(
          t("reports.partial_orders", "Partially Paid"),
          <Num>
            {f?.partialOrders ?? "—"}
            {f && f.partialRemaining > 0 ? ` · ${fmt(f.partialRemaining)}` : ""}
          </Num>,
        )}
        {row(t("reports.pending_orders", "Pending Orders"), <Num>{f?.pendingOrders ?? "—"}</Num>)}
        {row(t("reports.total_orders", "Total Orders"), <Num>{f?.totalTransactions ?? "—"}</Num>)}
        <p className="pt-2 text-xs text-muted-foreground">
          {t("zreport.pending_note", "Pending amounts are excluded from collected cash totals.")}
        </p>
      </TitledCard>
    </div>
  );
}
