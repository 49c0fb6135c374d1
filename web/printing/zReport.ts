// The cash-shift closure as its ticket prints it, and the masking of the figures the signed-in
// user may not see. A masked figure is null, never 0: the ticket prints the mask in its place.

export const Z_MASK = "\u2022\u2022\u2022\u2022";

/** A figure of the report; null when the reader may not see it. */
export type ZFigure = number | null;

export interface ZReportData {
  /** "Z" closes the shift; any other letter prints an X report. */
  type: string;
  reportNumber?: string;
  startTime?: Date | string | number | null;
  endTime?: Date | string | number | null;
  cashierName?: string;
  financials: {
    grossSales: ZFigure;
    discounts: ZFigure;
    /** Apart from the discounts when the report has them. */
    promotions?: ZFigure;
    refunds: ZFigure;
    tax: ZFigure;
    netSales: ZFigure;
    tips?: ZFigure;
    /** Net sales with VAT, what the guests owed; never the tips. */
    totalSales?: ZFigure;
  };
  payments: { cash: ZFigure; card: ZFigure; other: ZFigure };
  pending?: {
    collectedSales?: number;
    pendingAmount?: number;
    paidOrders?: number;
    partialOrders?: number;
    partialRemaining?: number;
    pendingOrders?: number;
    outstandingCredit?: number;
  };
  categories?: { name: string; value: ZFigure }[];
  cashDrawer: {
    openingBalance: ZFigure;
    cashIn: ZFigure;
    cashOut: ZFigure;
    expectedCash: ZFigure;
    actualCash?: ZFigure;
    difference?: ZFigure;
  };
  stats: { totalOrders: ZFigure; canceledOrders: ZFigure; averageTicket: ZFigure };
  inventory?: {
    consumedValue: ZFigure;
    wasteValue: ZFigure;
    adjustments: ZFigure;
    lowStockCount: ZFigure;
  };
}

export type PermissionTest = (permission: string) => boolean;

const PAYMENT_METHODS = "reports.z_report.payment_methods";

const keep = (allowed: boolean, value: ZFigure): ZFigure => (allowed ? value : null);

/** A copy of the report with every figure the permission test refuses set to null. */
export function maskZReport(data: ZReportData, may: PermissionTest): ZReportData {
  const payments = may(PAYMENT_METHODS);
  const metrics = may("reports.z_report.product_metrics");
  const orderStats = may("reports.z_report.order_stats");
  const inventoryAllowed = may("reports.z_report.inventory_summary");
  const { financials: f, cashDrawer: d, stats: s, inventory: inv } = data;
  return {
    ...data,
    financials: {
      grossSales: keep(may("reports.z_report.gross_sales"), f.grossSales),
      netSales: keep(may("reports.z_report.net_sales"), f.netSales),
      tax: keep(may("reports.z_report.taxes"), f.tax),
      discounts: keep(may("reports.z_report.discounts"), f.discounts),
      refunds: keep(may("reports.z_report.refunds"), f.refunds),
      ...(f.promotions !== undefined && {
        promotions: keep(may("reports.z_report.discounts"), f.promotions),
      }),
      ...(f.tips !== undefined && { tips: keep(payments, f.tips) }),
      ...(f.totalSales !== undefined && {
        totalSales: keep(may("reports.z_report.net_sales"), f.totalSales),
      }),
    },
    payments: {
      cash: keep(payments, data.payments.cash),
      card: keep(payments, data.payments.card),
      other: keep(payments, data.payments.other),
    },
    categories: data.categories?.map((c) => ({ ...c, value: keep(metrics, c.value) })),
    cashDrawer: {
      openingBalance: keep(payments, d.openingBalance),
      cashIn: keep(payments, d.cashIn),
      cashOut: keep(payments, d.cashOut),
      expectedCash: keep(payments, d.expectedCash),
      // Counted cash and its difference exist only once the drawer was counted.
      ...(d.actualCash !== undefined && { actualCash: keep(payments, d.actualCash) }),
      ...(d.difference !== undefined && { difference: keep(payments, d.difference) }),
    },
    stats: {
      totalOrders: keep(orderStats, s.totalOrders),
      canceledOrders: keep(orderStats, s.canceledOrders),
      averageTicket: keep(may("reports.z_report.sales_summary"), s.averageTicket),
    },
    ...(inv && {
      inventory: {
        consumedValue: keep(inventoryAllowed, inv.consumedValue),
        wasteValue: keep(inventoryAllowed, inv.wasteValue),
        adjustments: keep(inventoryAllowed, inv.adjustments),
        lowStockCount: keep(inventoryAllowed, inv.lowStockCount),
      },
    }),
  };
}
