import type { ShiftSnapshot } from "../../cash/cashSessionsApi";
import type { Translate } from "../../i18n/translation";
import {
  countLine,
  header,
  noteLine,
  reportDate,
  valueLine,
  type ReportLine,
  type ReportTicketOrder,
} from "../../printing/reportTicketOrder";
import { Z_MASK, type ZFigure, type ZReportData } from "../../printing/zReport";

// The closed shift's Z report, from the snapshot the data server stored at the close: the same
// figures for the picture ticket and for the receipt printer's text ticket.

const serverTime = (value: string) => (value ? value.replace(" ", "T") : "");

// Cash and card on their own lines; every other method (app, e-wallet, …) under Other.
function splitPayments(payments: Record<string, number>) {
  let other = 0;
  for (const [method, amount] of Object.entries(payments ?? {}))
    if (method !== "cash" && method !== "card") other += Number(amount) || 0;
  return {
    cash: Number(payments?.cash) || 0,
    card: Number(payments?.card) || 0,
    other: Math.round(other * 100) / 100,
  };
}

export function shiftZReport(snapshot: ShiftSnapshot): ZReportData {
  const { financials, payments, cashDrawer, stats } = snapshot;
  const orders = stats?.totalOrders ?? 0;
  return {
    type: "Z",
    reportNumber: snapshot.reportNumber,
    startTime: serverTime(snapshot.startTime),
    endTime: serverTime(snapshot.endTime),
    financials: {
      grossSales: financials.grossSales,
      discounts: financials.discounts ?? 0,
      promotions: financials.promotions ?? 0,
      refunds: financials.refunds,
      tax: financials.tax ?? 0,
      netSales: financials.netSales,
      tips: financials.tips ?? 0,
      totalSales: financials.totalSales ?? financials.netSales,
    },
    payments: splitPayments(payments),
    ...(stats?.pendingOrders ? { pending: { pendingOrders: stats.pendingOrders } } : {}),
    cashDrawer: {
      openingBalance: cashDrawer.openingBalance,
      cashIn: cashDrawer.cashIn,
      cashOut: cashDrawer.cashOut,
      expectedCash: cashDrawer.expectedCash,
      actualCash: cashDrawer.actualCash,
      difference: cashDrawer.difference,
    },
    stats: {
      totalOrders: orders,
      canceledOrders: 0,
      averageTicket:
        orders > 0
          ? Math.round(((financials.totalSales ?? financials.netSales) / orders) * 100) / 100
          : 0,
    },
  };
}

const minus = (value: ZFigure | undefined) => (value ? -value : value);
const figure = (name: string, value: ZFigure | undefined): ReportLine =>
  value === null || value === undefined ? noteLine(name, Z_MASK) : valueLine(name, value);

/** The Z report as lines for the receipt printer; `data` comes masked for the reader. */
export function shiftZTicketOrder(
  data: ZReportData,
  snapshot: ShiftSnapshot,
  t: Translate,
): ReportTicketOrder {
  const section = (key: string, fallback: string) => header(`--- ${t(key, fallback)} ---`);
  const d = data.cashDrawer;
  const items: ReportLine[] = [
    noteLine(t("zreport.opened", "Opened"), reportDate(data.startTime as string)),
    noteLine(t("zreport.printed", "Printed"), reportDate(data.endTime as string)),
    ...(snapshot.registerName
      ? [noteLine(t("cash_shift.register", "Cash Register"), snapshot.registerName)]
      : []),
    ...(snapshot.openedBy
      ? [noteLine(t("cash_shift.opened_by", "Opened by"), snapshot.openedBy)]
      : []),
    section("zreport.financial_summary", "Financial Summary"),
    figure(t("zreport.gross_sales", "Gross Sales"), data.financials.grossSales),
    figure(t("zreport.discounts", "Discounts"), minus(data.financials.discounts)),
    figure(t("figures.promotions", "Promotions"), minus(data.financials.promotions)),
    figure(t("zreport.net_sales", "Net Sales"), data.financials.netSales),
    figure(t("zreport.tax", "Tax"), data.financials.tax),
    figure(t("figures.total_sales", "Total Sales"), data.financials.totalSales),
    figure(t("figures.tips", "Tips"), data.financials.tips),
    section("zreport.payments", "Payments"),
    figure(t("zreport.cash", "Cash"), data.payments.cash),
    figure(t("zreport.card", "Card"), data.payments.card),
    figure(t("zreport.other", "Other"), data.payments.other),
    figure(t("zreport.refunds", "Refunds"), minus(data.financials.refunds)),
    section("zreport.cash_drawer", "Cash Drawer"),
    figure(t("zreport.opening_balance", "Opening Balance"), d.openingBalance),
    figure(t("zreport.cash_sales", "Cash Sales"), data.payments.cash),
    figure(t("zreport.cash_in", "Cash In"), d.cashIn),
    figure(t("zreport.cash_out", "Cash Out"), d.cashOut),
    { ...figure(t("zreport.expected_cash", "Expected Cash"), d.expectedCash), isSpecial: true },
    figure(t("zreport.actual_cash", "Actual Cash"), d.actualCash),
    figure(t("zreport.difference", "Difference"), d.difference),
    section("zreport.statistics", "Statistics"),
    countLine(t("zreport.total_orders", "Total Orders"), Number(data.stats.totalOrders ?? 0)),
    countLine(t("reports.pending_orders", "Pending Orders"), snapshot.stats?.pendingOrders ?? 0),
  ];
  const title = `${t("zreport.title_z", "Z REPORT")} #${snapshot.reportNumber.slice(0, 8)}`;
  return {
    id: `zshift-${snapshot.reportNumber}`,
    orderNumber: "Z-REPORT",
    orderType: title,
    reportTitle: title,
    status: "completed",
    timestamp: new Date(serverTime(snapshot.endTime) || Date.now()),
    cashierName: snapshot.closedBy,
    hideTotals: true,
    items,
  };
}
