// The owner analytics as an ESC/POS ticket and as a CSV file.
import { format } from "date-fns";
import { Doc, dottedRow } from "../printing/escposDoc";
import { hasArabic, logoToEscposRaster, rasterLine, rasterTwoCol } from "../printing/raster";
import { wrapText } from "../printing/ticketHelpers";
import { csvRow } from "../format/csv";
import type { Translate } from "../i18n/translation";
import type { OwnerAnalytics } from "./ownerAnalyticsApi";

const two = (n: number) => (Number.isFinite(n) ? n : 0).toFixed(2);
const pct = (n: number) => `${(Number.isFinite(n) ? n : 0).toFixed(1)}%`;

export interface OwnerTicketInput {
  data: OwnerAnalytics;
  t: Translate;
  methodLabel: (method: string) => string;
  fmt: (n: number) => string;
  widthPx: number;
  lineChars: number;
  restaurant: { name?: string; address?: string; phone?: string; logoUrl?: string };
  rangeText: string;
  filtersText: string;
  userName: string;
  now: Date;
}

export async function buildOwnerAnalyticsTicket(o: OwnerTicketInput): Promise<Uint8Array> {
  const { data: d, t, fmt } = o;
  const L = o.lineChars;
  const W = o.widthPx;
  const noData = t("analytics.no_data", "No data");
  const doc = new Doc({ codepage: "cp858" });
  const sep = () => doc.ln("-".repeat(L));
  const row = async (label: string, value: string, bold = false) => {
    if (hasArabic(label) || hasArabic(value))
      doc.push(await rasterTwoCol(value, label, W, { fontPx: 24, bold }));
    else
      doc
        .bold(bold)
        .ln(dottedRow(label, value, L))
        .bold(false);
  };
  const section = async (title: string) => {
    doc.raw(10);
    if (hasArabic(title)) doc.push(await rasterLine(title, W, { bold: true, fontPx: 26 }));
    else doc.align(1).bold(true).ln(title).bold(false).align(0);
    sep();
  };
  const centred = async (text: string | undefined, px = 24, bold = false) => {
    if (!text) return;
    if (hasArabic(text)) doc.push(await rasterLine(text, W, { bold, fontPx: px }));
    else doc.align(1).bold(bold).ln(text).bold(false).align(0);
  };
  const money = (n: number, has: boolean) => (has ? fmt(n) : noData);
  const p = d.profitability;
  const c = d.cash;
  const s = d.sales;

  doc.init();
  if (o.restaurant.logoUrl) {
    const logo = await logoToEscposRaster(o.restaurant.logoUrl, W);
    if (logo) doc.align(1).push(logo).raw(10).align(0);
  }
  await centred(o.restaurant.name, 26, true);
  await centred(o.restaurant.address);
  await centred(o.restaurant.phone);
  sep();
  const title = t("analytics.title", "Owner Analytics");
  if (hasArabic(title)) doc.push(await rasterLine(title, W, { bold: true, fontPx: 34 })).raw(10);
  else doc.align(1).bold(true).size(true).ln(title).size(false).bold(false).align(0);
  await centred(o.rangeText);
  await centred(o.filtersText, 22);

  await section(t("analytics.profitability_summary", "Profitability Summary"));
  await row(t("analytics.kpi.revenue", "Revenue"), money(p.revenue, p.hasData));
  await row(t("analytics.kpi.cogs", "COGS"), money(p.cogs, p.hasData));
  await row(t("analytics.kpi.gross_profit", "Gross Profit"), money(p.grossProfit, p.hasData), true);
  await row(
    t("analytics.kpi.operating_expenses", "Operating Expenses"),
    money(p.operatingExpenses, p.hasData),
  );
  await row(t("analytics.kpi.waste", "Waste"), money(p.waste, p.hasData));
  await row(t("analytics.kpi.net_profit", "Net Profit"), money(p.netProfit, p.hasData), true);
  await row(
    t("analytics.kpi.profit_margin", "Profit Margin"),
    p.hasData ? pct(p.profitMargin) : noData,
  );

  await section(t("zreport.pending_payments", "Pending Payments"));
  const count = (n: number) => (p.hasData ? String(n) : noData);
  await row(t("zreport.collected_sales", "Collected Sales"), money(p.revenue, p.hasData));
  await row(t("zreport.pending_sales", "Pending Sales"), money(p.pendingRevenue, p.hasData));
  await row(t("reports.paid_orders", "Paid Orders"), count(s.paidOrders));
  await row(t("reports.partial_orders", "Partially Paid"), count(s.partialOrders));
  await row(
    t("reports.partial_remaining", "Remaining (Partial)"),
    money(p.partialRemaining, p.hasData),
  );
  await row(t("reports.pending_orders", "Pending Orders"), count(s.pendingOrders));
  await row(
    t("reports.outstanding_credit", "Outstanding Customer Credit"),
    money(p.outstandingCredit, p.hasData),
  );
  const note = t(
    "zreport.pending_note",
    "Pending amounts are excluded from collected cash totals.",
  );
  if (hasArabic(note)) doc.push(await rasterLine(note, W, { fontPx: 18 }));
  else {
    doc.font(true).align(1);
    for (const piece of wrapText(note, L)) doc.ln(piece);
    doc.font(false).align(0);
  }

  await section(t("analytics.cash_summary", "Cash Summary"));
  await row(
    t("reports.total_encaissement", "Total Encaissement"),
    money(c.encaissement, c.hasData),
  );
  await row(
    t("reports.total_decaissement", "Total Décaissement"),
    money(c.decaissement, c.hasData),
  );
  await row(t("reports.net_cash", "Net Cash"), money(c.netCash, c.hasData), true);
  await row(t("reports.opening_cash", "Opening Cash"), fmt(c.openingCash));
  await row(t("reports.expected_cash", "Expected Cash"), money(c.expectedCash, c.hasData));

  await section(t("analytics.cash_by_register", "Cash by Register"));
  if (c.byRegister.length === 0) await centred(noData);
  else {
    for (const r of c.byRegister) await row(r.name, fmt(r.netCash));
    sep();
    await row(
      t("analytics.total", "Total"),
      fmt(c.byRegister.reduce((a, r) => a + r.netCash, 0)),
      true,
    );
  }

  await section(t("analytics.payment_methods", "Payment Methods"));
  if (c.byMethod.length === 0) await centred(noData);
  else {
    for (const m of c.byMethod)
      await row(o.methodLabel(m.method), `${fmt(m.amount)}  ${pct(m.pct)}`);
    sep();
    await row(t("analytics.total", "Total"), `${fmt(c.encaissement)}  100%`, true);
  }

  await section(t("analytics.sales_overview", "Sales Overview"));
  const sc = (n: number) => (s.hasData ? String(n) : noData);
  await row(t("analytics.kpi.orders", "Orders"), sc(s.orders));
  await row(t("analytics.kpi.avg_ticket", "Avg. Ticket"), money(s.avgTicket, s.hasData));
  await row(t("analytics.kpi.items_sold", "Items Sold"), sc(s.itemsSold));
  await row(t("analytics.kpi.customers", "Customers"), sc(s.customersServed));
  await row(t("analytics.kpi.new_customers", "New Customers"), sc(s.newCustomers));
  await row(
    t("analytics.kpi.returning_customers", "Returning Customers"),
    sc(s.returningCustomers),
  );

  await section(t("analytics.expenses_waste", "Expenses & Waste"));
  await row(
    t("analytics.kpi.operating_expenses", "Operating Expenses"),
    money(p.operatingExpenses, p.hasData),
  );
  await row(t("analytics.kpi.waste", "Waste"), money(p.waste, p.hasData));
  await row(
    t("analytics.total_expenses_waste", "Total Expenses & Waste"),
    money(p.operatingExpenses + p.waste, p.hasData),
    true,
  );

  await section(t("analytics.top_performers", "Top Performers"));
  for (const [label, perf] of performers(d, t))
    await row(label, perf ? `${perf.name} - ${fmt(perf.amount)}` : noData);

  doc.raw(10);
  sep();
  await centred(
    `${t("analytics.last_updated", "Last updated")}: ${format(o.now, "dd/MM/yyyy HH:mm")}`,
    20,
  );
  await centred(
    `${t("reports.user", "User")}: ${o.userName || t("common.unknown", "Unknown")}`,
    20,
  );
  doc.feed(3).cut();
  return doc.build();
}

/** The five performers with their label and figure, or null when there is none. */
export function performers(
  d: OwnerAnalytics,
  t: Translate,
): [string, { name: string; amount: number } | null][] {
  const tp = d.topPerformers;
  const of = <T extends { name: string }>(x: T | null, amount: (x: T) => number) =>
    x ? { name: x.name, amount: amount(x) } : null;
  return [
    [t("analytics.top.item", "Top Selling Item"), of(tp.topProduct, (x) => x.revenue)],
    [t("analytics.top.category", "Top Category"), of(tp.topCategory, (x) => x.revenue)],
    [t("analytics.top.cashier", "Best Cashier"), of(tp.topCashier, (x) => x.amount)],
    [t("analytics.top.waiter", "Best Waiter"), of(tp.topWaiter, (x) => x.revenue)],
    [t("analytics.top.register", "Top Register"), of(tp.topRegister, (x) => x.netCash)],
  ];
}

export const ownerCsvName = (today: Date) => `owner_analytics_${format(today, "yyyy-MM-dd")}.csv`;

export function buildOwnerAnalyticsCsv(
  d: OwnerAnalytics,
  t: Translate,
  methodLabel: (method: string) => string,
  rangeText: string,
  filtersText: string,
): string {
  const rows: unknown[][] = [];
  const empty = () => rows.push(["", ""]);
  const p = d.profitability;
  const c = d.cash;
  const s = d.sales;
  rows.push(
    [t("analytics.title", "Owner Analytics"), ""],
    [t("analytics.period", "Period"), rangeText],
  );
  if (filtersText)
    rows.push([t("reports.filters", "Data Filters"), filtersText.replace(/,/g, ";")]);
  empty();
  rows.push(
    [t("analytics.kpi.revenue", "Revenue"), two(p.revenue)],
    [t("analytics.kpi.pending_revenue", "Pending Revenue"), two(p.pendingRevenue)],
    [t("zreport.refunds", "Refunds"), two(p.refunds)],
    [t("analytics.kpi.cogs", "COGS"), two(p.cogs)],
    [t("analytics.kpi.gross_profit", "Gross Profit"), two(p.grossProfit)],
    [t("analytics.kpi.operating_expenses", "Operating Expenses"), two(p.operatingExpenses)],
    [t("analytics.kpi.waste", "Waste"), two(p.waste)],
    [t("analytics.kpi.net_profit", "Net Profit"), two(p.netProfit)],
    [t("analytics.kpi.profit_margin", "Profit Margin"), pct(p.profitMargin)],
  );
  empty();
  rows.push(
    [t("reports.paid_orders", "Paid Orders"), s.paidOrders],
    [t("reports.partial_orders", "Partially Paid"), s.partialOrders],
    [t("reports.partial_remaining", "Remaining (Partial)"), two(p.partialRemaining)],
    [t("reports.pending_orders", "Pending Orders"), s.pendingOrders],
    [t("reports.outstanding_credit", "Outstanding Customer Credit"), two(p.outstandingCredit)],
  );
  empty();
  rows.push(
    [t("reports.total_encaissement", "Total Encaissement"), two(c.encaissement)],
    [t("zreport.refunds", "Refunds"), two(c.refunds)],
    [t("reports.total_decaissement", "Total Décaissement"), two(c.decaissement)],
    [t("reports.net_cash", "Net Cash"), two(c.netCash)],
    [t("reports.opening_cash", "Opening Cash"), two(c.openingCash)],
    [t("reports.expected_cash", "Expected Cash"), two(c.expectedCash)],
  );
  empty();
  rows.push([t("analytics.cash_by_register", "Cash by Register"), ""]);
  for (const r of c.byRegister) rows.push([r.name, two(r.netCash)]);
  empty();
  rows.push([t("analytics.payment_methods", "Payment Methods"), ""]);
  for (const m of c.byMethod)
    rows.push([methodLabel(m.method), `${two(m.amount)} (${pct(m.pct)})`]);
  empty();
  rows.push(
    [t("analytics.kpi.orders", "Orders"), s.orders],
    [t("analytics.kpi.refunded_orders", "Refunded Orders"), s.refundedOrders],
    [t("analytics.kpi.avg_ticket", "Avg. Ticket"), two(s.avgTicket)],
    [t("analytics.kpi.items_sold", "Items Sold"), s.itemsSold],
    [t("analytics.kpi.customers", "Customers"), s.customersServed],
    [t("analytics.kpi.new_customers", "New Customers"), s.newCustomers],
    [t("analytics.kpi.returning_customers", "Returning Customers"), s.returningCustomers],
  );
  empty();
  rows.push([t("analytics.top_performers", "Top Performers"), ""]);
  for (const [label, perf] of performers(d, t))
    if (perf) rows.push([label, `${perf.name} — ${two(perf.amount)}`]);
  return rows.map(csvRow).join("\n");
}
