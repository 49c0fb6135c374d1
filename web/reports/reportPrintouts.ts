// The sales report's printouts as pseudo-orders: the Z report, the products and waiters reports,
// and the Z report rebuilt from a saved closure. A figure the printing user may not see is the
// mask, on paper as on screen.
import { dayFigureLines, dayFigureRight } from "../printing/dayFigures";
import type { OwnerAnalytics } from "../owner-analytics/ownerAnalyticsApi";
import type { Translate } from "../i18n/translation";
import type { SalesFigures } from "./reportsApi";
import {
  countLine,
  header,
  indented,
  maskedLine,
  noteLine,
  reportDate,
  valueLine,
  type ReportLine,
  type ReportTicketOrder,
} from "../printing/reportTicketOrder";
import type { Snapshot } from "./zreportSnapshotsApi";
import type { Takings } from "./reportsApi";
import { methodLabelOf } from "./methodOptions";

/** Whether the printing user holds `reports.z_report.<section>`. */
export type SectionCheck = (section: string) => boolean;

/** The owner's profitability block, as the analytics route answers it: the figures the Z report prints. */
export type Profitability = Omit<
  OwnerAnalytics["profitability"],
  "partialRemaining" | "outstandingCredit" | "hasData"
>;

export interface PrintContext {
  t: Translate;
  has: SectionCheck;
  /** Money in the screens' currency format, for notes. */
  fmt: (amount: number) => string;
  cashierName: string;
  now: Date;
}

export interface ReportFilters {
  start: Date;
  end: Date;
  methodLabels: string[];
  registerName: string;
  userName: string;
}

const PENDING_NOTE = "Pending amounts are excluded from collected cash totals.";

function rangeLines(t: Translate, f: { start: Date | string; end: Date | string }): ReportLine[] {
  return [
    header(t("reports.section_time_range", "--- TIME RANGE ---")),
    noteLine(t("reports.from", "From"), reportDate(f.start)),
    noteLine(t("reports.to", "To"), reportDate(f.end)),
  ];
}

function filterLines(t: Translate, f: ReportFilters): ReportLine[] {
  const out: ReportLine[] = [];
  if (f.methodLabels.length)
    out.push(
      noteLine(t("orders.filters.payment_method", "Payment Method"), f.methodLabels.join(", ")),
    );
  if (f.registerName)
    out.push(noteLine(t("reports.cash_register", "Cash Register"), f.registerName));
  if (f.userName) out.push(noteLine(t("reports.user", "User"), f.userName));
  return out;
}

const productLines = (fig: SalesFigures): ReportLine[] =>
  fig.allItems.map((p) => ({
    name: p.name,
    quantity: p.qty,
    basePrice: p.qty ? p.amount / p.qty : 0,
    totalPrice: p.amount,
  }));

/** A title framed as "--- title ---", its words from the dictionary. */
const framed = (title: string) => `--- ${title} ---`;

interface Drawer {
  opening: number;
  cashIn: number;
  cashOut: number;
  closing: number;
  expected: number;
  difference: number;
}

/** The drawer holds the cash only; the card and app takings follow it, by method. */
/** What came into the drawers and what went out, the latter split by kind. */
function cashFlowLines(
  t: Translate,
  pm: boolean,
  f: { cashIn: number; cashOut: number; supplierPayments: number; expenses: number; other: number },
): ReportLine[] {
  return [
    maskedLine(t("reports.total_encaissement", "Total Encaissement"), f.cashIn, pm),
    maskedLine(t("reports.total_decaissement", "Total Décaissement"), f.cashOut, pm),
    maskedLine(
      indented(t("reports.dec_supplier_payments", "Supplier Payments")),
      f.supplierPayments,
      pm,
    ),
    maskedLine(indented(t("reports.dec_expenses", "Operating Expenses")), f.expenses, pm),
    maskedLine(indented(t("reports.dec_other", "Other Cash Out")), f.other, pm),
  ];
}

/** The block of sales not yet paid; a saved closure keeps no paid count nor partial remainder. */
function pendingLines(
  t: Translate,
  f: {
    collected: number;
    pending: number;
    paidOrders?: number;
    partialOrders: number;
    partialRemaining?: number;
    pendingOrders: number;
    outstandingCredit: number;
    totalOrders: number;
  },
): ReportLine[] {
  return [
    header(framed(t("zreport.pending_payments", "Pending Payments"))),
    valueLine(t("zreport.collected_sales", "Collected Sales"), f.collected),
    valueLine(t("zreport.pending_sales", "Pending Sales"), f.pending),
    ...(f.paidOrders === undefined
      ? []
      : [countLine(t("reports.paid_orders", "Paid Orders"), f.paidOrders)]),
    countLine(t("reports.partial_orders", "Partially Paid"), f.partialOrders),
    ...(f.partialRemaining === undefined
      ? []
      : [
          valueLine(
            indented(t("reports.partial_remaining", "Remaining (Partial)")),
            f.partialRemaining,
          ),
        ]),
    countLine(t("reports.pending_orders", "Pending Orders"), f.pendingOrders),
    valueLine(t("reports.outstanding_credit", "Outstanding Customer Credit"), f.outstandingCredit),
    countLine(t("reports.total_orders", "Total Orders"), f.totalOrders),
    { ...noteLine("", t("zreport.pending_note", PENDING_NOTE)), isNote: true },
  ];
}

function drawerLines(t: Translate, pm: boolean, d: Drawer, takings: Takings): ReportLine[] {
  const label = methodLabelOf(t);
  return [
    header(t("reports.section_cash_drawer", "--- CASH DRAWER ---")),
    maskedLine(t("reports.opening_cash", "Opening Cash"), d.opening, pm),
    maskedLine(indented(t("zreport.cash_in", "Cash In")), d.cashIn, pm),
    maskedLine(indented(t("zreport.cash_out", "Cash Out")), d.cashOut ? -d.cashOut : 0, pm),
    maskedLine(t("reports.closing_cash", "Closing Cash"), d.closing, pm),
    {
      ...maskedLine(t("reports.expected_cash", "Expected Cash"), d.expected, pm),
      isSpecial: true,
    },
    maskedLine(t("reports.cash_difference", "Cash Difference"), d.difference, pm),
    header(framed(t("reports.takings_by_method", "Takings by Method"))),
    ...(["cash", "card", "ewallet"] as const).map((m) => maskedLine(label(m), takings[m], pm)),
  ];
}

type TicketFields = Omit<ReportTicketOrder, "id" | "status" | "timestamp" | "cashierName">;

/** A report as its ticket prints it: made now, by the cashier printing it (else "System"). */
function reportTicket(kind: string, c: PrintContext, fields: TicketFields): ReportTicketOrder {
  return {
    id: `${kind}-${c.now.getTime()}`,
    status: "completed",
    timestamp: c.now,
    cashierName: c.cashierName || "System",
    ...fields,
  };
}

export function buildZReportOrder(
  fig: SalesFigures,
  profit: Profitability,
  filters: ReportFilters,
  c: PrintContext,
): ReportTicketOrder {
  const { t, has } = c;
  const pm = has("payment_methods");
  const items: ReportLine[] = [
    ...rangeLines(t, filters),
    ...filterLines(t, filters),
    header(t("reports.section_products", "--- PRODUCTS ---")),
    ...productLines(fig),
    header(t("reports.section_categories", "--- CATEGORIES ---")),
    ...fig.topCategories.map((cat) => valueLine(cat.name, cat.value)),
    header(t("reports.section_waiters", "--- WAITERS ---")),
    ...fig.waitersPerformance.map((w) => ({
      name: w.system ? t("reports.system", "System") : w.name,
      quantity: w.orders,
      basePrice: w.orders ? w.sales / w.orders : 0,
      totalPrice: w.sales,
      note: t("reports.orders_count", "{{count}} orders", { count: w.orders }),
    })),
  ];
  if (has("net_sales")) {
    items.push(header(framed(t("analytics.profitability_summary", "Profitability Summary"))));
    items.push(valueLine(t("analytics.kpi.revenue", "Revenue"), profit.revenue));
    if (profit.pendingRevenue > 0)
      items.push(
        valueLine(
          indented(t("analytics.kpi.pending_revenue", "Pending Revenue")),
          profit.pendingRevenue,
        ),
      );
    if (profit.refunds > 0)
      items.push(valueLine(indented(t("zreport.refunds", "Refunds")), -profit.refunds));
    items.push(
      valueLine(t("analytics.kpi.cogs", "COGS"), profit.cogs),
      valueLine(t("analytics.kpi.gross_profit", "Gross Profit"), profit.grossProfit),
      valueLine(
        t("analytics.kpi.operating_expenses", "Operating Expenses"),
        profit.operatingExpenses,
      ),
      valueLine(t("analytics.kpi.waste", "Waste"), profit.waste),
      valueLine(t("analytics.kpi.net_profit", "Net Profit"), profit.netProfit),
      noteLine(
        t("analytics.kpi.profit_margin", "Profit Margin"),
        `${profit.profitMargin.toFixed(1)}%`,
      ),
    );
  }
  items.push(
    header(t("reports.section_fin_summary", "--- FIN SUMMARY ---")),
    ...(fig.day ? dayFigureLines(fig.day, t, (row) => has(dayFigureRight(row))) : []),
    countLine(t("reports.total_guests", "Total Guests"), fig.totalGuests),
    ...cashFlowLines(t, pm, {
      cashIn: fig.totalEncaissement,
      cashOut: fig.totalDecaissement,
      supplierPayments: fig.cashOut.supplierPayments,
      expenses: fig.totalExpenses,
      other: fig.cashOut.other,
    }),
    maskedLine(t("reports.term_sales", "Term Sales"), fig.termSales, has("sales_summary")),
    maskedLine(t("reports.total_expenses", "Total Expenses"), fig.totalExpenses, pm),
    maskedLine(t("reports.total_waste", "Total Waste"), fig.waste, has("inventory_summary")),
    maskedLine(
      t("reports.supplier_total_purchases", "Total Purchases"),
      fig.purchases.purchases,
      pm,
    ),
    maskedLine(t("reports.supplier_paid", "Paid to Suppliers"), fig.purchases.paid, pm),
    maskedLine(
      t("reports.supplier_outstanding", "Outstanding Purchases"),
      fig.purchases.purchases - fig.purchases.paid,
      pm,
    ),
    maskedLine(t("reports.net_cash", "Net Cash"), fig.netTotal, pm),
    maskedLine(t("reports.avg_ticket", "Avg. Ticket"), fig.avgTicket, has("sales_summary")),
    ...drawerLines(
      t,
      pm,
      {
        opening: fig.parsedOpening,
        cashIn: fig.drawer.cashIn,
        cashOut: fig.drawer.cashOut,
        closing: fig.parsedClosing,
        expected: fig.expectedCash,
        difference: fig.cashDifference,
      },
      fig.takings,
    ),
  );
  if (has("net_sales")) {
    items.push(
      ...pendingLines(t, {
        collected: fig.collectedSales,
        pending: fig.pendingAmount,
        paidOrders: fig.paidOrders,
        partialOrders: fig.partialOrders,
        partialRemaining: fig.partialRemaining,
        pendingOrders: fig.pendingOrders,
        outstandingCredit: fig.outstandingCredit,
        totalOrders: fig.totalTransactions,
      }),
    );
  }
  return reportTicket("zrep", c, {
    orderNumber: "Z-REPORT",
    orderType: "Z-Report",
    customerName: t("reports.system_report", "SYSTEM REPORT"),
    subtotal: fig.netTotal,
    total: fig.netTotal,
    tax: fig.day?.vat ?? 0,
    discount: fig.day ? fig.day.discounts + fig.day.promotions : 0,
    hideTotals: true,
    items,
  });
}

export function buildProductsReportOrder(
  fig: SalesFigures,
  filters: ReportFilters,
  c: PrintContext,
): ReportTicketOrder {
  const { t, has } = c;
  const pm = has("payment_methods");
  return reportTicket("zrep-prod", c, {
    orderNumber: t("reports.products_sold", "Z-Report - Products Sold"),
    reportTitle: t("reports.products_sold", "Z-Report - Products Sold"),
    orderType: "report",
    customerName: t("reports.products_record", "PRODUCTS RECORD"),
    subtotal: fig.totalSales,
    total: fig.totalSales,
    tax: 0,
    discount: 0,
    items: [
      ...rangeLines(t, filters),
      header(t("reports.section_cash_drawer", "--- CASH DRAWER ---")),
      maskedLine(t("reports.opening_cash", "Opening Cash"), fig.parsedOpening, pm),
      maskedLine(t("reports.closing_cash", "Closing Cash"), fig.parsedClosing, pm),
      header(t("reports.section_totals", "--- TOTALS ---")),
      maskedLine(t("reports.total_sales", "Total Sales"), fig.totalSales, has("gross_sales")),
      header(t("reports.section_products", "--- PRODUCTS ---")),
      ...productLines(fig),
    ],
  });
}

export function buildWaitersReportOrder(
  fig: SalesFigures,
  filters: ReportFilters,
  c: PrintContext,
): ReportTicketOrder {
  const { t, has } = c;
  let tips = 0;
  const waiters = fig.waitersPerformance.map((w): ReportLine => {
    tips += w.tips;
    const avg = w.orders ? w.sales / w.orders : 0;
    let note = `${t("reports.avg_ticket", "Avg. Ticket")}: ${c.fmt(avg)}`;
    if (w.tips > 0) note += ` | ${t("reports.tips", "Tips")}: ${c.fmt(w.tips)}`;
    return {
      name: w.system ? t("reports.system", "System") : w.name,
      quantity: w.orders,
      basePrice: avg,
      totalPrice: w.sales,
      note,
    };
  });
  return reportTicket("waiter-rep", c, {
    orderType: "report",
    reportTitle: t("reports.waiter_performance_title", "WAITER PERFORMANCE"),
    subtotal: fig.totalSales,
    total: fig.totalSales,
    tax: 0,
    discount: 0,
    items: [
      ...rangeLines(t, filters),
      {
        ...header(t("reports.section_waiter_summary", "--- WAITER SUMMARY ---")),
        quantity: t("reports.orders", "Orders"),
      },
      ...waiters,
      header(t("reports.section_totals", "--- TOTALS ---")),
      countLine(t("reports.total_orders", "Total Orders"), fig.totalTransactions),
      maskedLine(t("reports.total_revenue", "Total Revenue"), fig.totalSales, has("net_sales")),
      valueLine(t("reports.total_tips", "Total Tips"), tips),
      maskedLine(t("reports.avg_ticket", "Avg. Ticket"), fig.avgTicket, has("sales_summary")),
    ],
  });
}

/** The labels of payment-method ids, in the order given. */
export type MethodLabel = (id: string) => string;

export function buildSnapshotSpoofOrder(
  s: Snapshot,
  t: Translate,
  has: SectionCheck,
  methodLabel: MethodLabel,
): ReportTicketOrder {
  const pm = has("payment_methods");
  const labels = s.methods.map(methodLabel).join(", ");
  const items: ReportLine[] = [...rangeLines(t, { start: s.reportFrom, end: s.reportTo })];
  if (labels) items.push(noteLine(t("orders.filters.payment_method", "Payment Method"), labels));
  if (s.registerName)
    items.push(noteLine(t("reports.cash_register", "Cash Register"), s.registerName));
  if (s.userName) items.push(noteLine(t("reports.user", "User"), s.userName));
  items.push(
    header(t("reports.section_fin_summary", "--- FIN SUMMARY ---")),
    // The figures stored with the closure; one saved before they were kept prints its totals.
    ...(s.figures
      ? dayFigureLines(s.figures, t, (row) => has(dayFigureRight(row)))
      : [
          maskedLine(t("zreport.gross_sales", "Gross Sales"), s.grossSales, has("gross_sales")),
          maskedLine(indented(t("zreport.refunds", "Refunds")), -s.refunds, has("refunds")),
          maskedLine(t("reports.total_sales", "Total Sales"), s.netSales, has("net_sales")),
        ]),
    ...cashFlowLines(t, pm, {
      cashIn: s.totalEncaissement,
      cashOut: s.totalDecaissement,
      supplierPayments: s.supplierPayments,
      expenses: s.expenses,
      other: s.otherDecaissement,
    }),
    maskedLine(t("reports.total_expenses", "Total Expenses"), s.expenses, pm),
    maskedLine(t("reports.total_waste", "Total Waste"), s.totalWaste, has("inventory_summary")),
    maskedLine(t("reports.net_cash", "Net Cash"), s.netTotal, pm),
    ...drawerLines(
      t,
      pm,
      {
        opening: s.openingCash,
        cashIn: s.drawerCashIn,
        cashOut: s.drawerCashOut,
        closing: s.closingCash,
        expected: s.expectedCash,
        difference: s.difference,
      },
      s.takings,
    ),
  );
  const pending =
    s.pendingTotal > 0 || s.outstandingCredit > 0 || s.pendingOrders > 0 || s.partialOrders > 0;
  if (pending && has("net_sales")) {
    items.push(
      ...pendingLines(t, {
        collected: s.netSales,
        pending: s.pendingTotal,
        partialOrders: s.partialOrders,
        pendingOrders: s.pendingOrders,
        outstandingCredit: s.outstandingCredit,
        totalOrders: s.totalTransactions,
      }),
    );
  }
  const created = new Date(s.created.replace(" ", "T"));
  return {
    id: `zclosure-${s.id}`,
    orderNumber: "Z-REPORT",
    orderType: "Z-Report",
    status: "completed",
    timestamp: Number.isNaN(created.getTime()) ? new Date() : created,
    cashierName: s.userName || s.createdBy || "",
    hideTotals: true,
    total: s.netTotal,
    tax: s.figures?.vat ?? 0,
    discount: s.figures ? s.figures.discounts + s.figures.promotions : 0,
    items,
  };
}
