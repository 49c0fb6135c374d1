import { describe, expect, it } from "vitest";
import { maskZReport, type ZReportData } from "./zReport";

const report: ZReportData = {
  type: "Z",
  reportNumber: "shift1",
  cashierName: "Nour",
  financials: { grossSales: 100, discounts: 5, refunds: 2, tax: 3, netSales: 93 },
  payments: { cash: 60, card: 30, other: 3 },
  pending: { collectedSales: 93, pendingAmount: 7, paidOrders: 9, pendingOrders: 1 },
  categories: [{ name: "Pizzas", value: 93 }],
  cashDrawer: {
    openingBalance: 10,
    cashIn: 1,
    cashOut: 2,
    expectedCash: 69,
    actualCash: 70,
    difference: 1,
  },
  stats: { totalOrders: 10, canceledOrders: 1, averageTicket: 9.3 },
  inventory: { consumedValue: 20, wasteValue: 1, adjustments: 2, lowStockCount: 3 },
};

// Each right and the figures that go blank without it.
const TABLE: [string, string[]][] = [
  ["reports.z_report.gross_sales", ["financials.grossSales"]],
  ["reports.z_report.net_sales", ["financials.netSales"]],
  ["reports.z_report.taxes", ["financials.tax"]],
  ["reports.z_report.discounts", ["financials.discounts"]],
  ["reports.z_report.refunds", ["financials.refunds"]],
  [
    "reports.z_report.payment_methods",
    [
      "payments.cash",
      "payments.card",
      "payments.other",
      "cashDrawer.openingBalance",
      "cashDrawer.cashIn",
      "cashDrawer.cashOut",
      "cashDrawer.expectedCash",
      "cashDrawer.actualCash",
      "cashDrawer.difference",
    ],
  ],
  ["reports.z_report.order_stats", ["stats.totalOrders", "stats.canceledOrders"]],
  ["reports.z_report.sales_summary", ["stats.averageTicket"]],
  ["reports.z_report.product_metrics", ["categories.0.value"]],
  [
    "reports.z_report.inventory_summary",
    [
      "inventory.consumedValue",
      "inventory.wasteValue",
      "inventory.adjustments",
      "inventory.lowStockCount",
    ],
  ],
];

/** Every figure path whose value is null. */
function nulls(value: unknown, at = ""): string[] {
  if (value === null) return [at];
  if (typeof value !== "object" || value === undefined) return [];
  return Object.entries(value as object).flatMap(([key, v]) => nulls(v, at ? `${at}.${key}` : key));
}

describe("maskZReport", () => {
  it("keeps every figure for a reader holding every right", () => {
    expect(maskZReport(report, () => true)).toEqual(report);
  });

  it.each(TABLE)("without %s blanks exactly its figures", (right, figures) => {
    const masked = maskZReport(report, (id) => id !== right);
    expect(nulls(masked).sort()).toEqual([...figures].sort());
    expect(masked.categories?.[0].name).toBe("Pizzas");
  });

  it("passes the identity, times and the pending block unchanged and leaves the input alone", () => {
    const copy = structuredClone(report);
    const masked = maskZReport(report, () => false);
    expect(masked.pending).toEqual(report.pending);
    expect([masked.type, masked.reportNumber, masked.cashierName]).toEqual(["Z", "shift1", "Nour"]);
    expect(report).toEqual(copy);
  });

  it("does not invent a count or an inventory that the report lacks", () => {
    const { actualCash: _a, difference: _d, ...drawer } = report.cashDrawer;
    const masked = maskZReport(
      { ...report, cashDrawer: drawer, inventory: undefined },
      () => false,
    );
    expect(masked.cashDrawer).not.toHaveProperty("actualCash");
    expect(masked.cashDrawer).not.toHaveProperty("difference");
    expect(masked.inventory).toBeUndefined();
  });
});
