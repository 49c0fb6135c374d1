import { describe, expect, it } from "vitest";
import { buildReportTicketEscPos, headerText } from "./reportTicketEscPos";
import {
  buildSnapshotSpoofOrder,
  buildWaitersReportOrder,
  buildZReportOrder,
  type PrintContext,
  type Profitability,
} from "./reportPrintouts";
import { withCashInputs, type ServerFigures } from "./reportsApi";
import { buildSalesCsv, salesCsvName } from "./salesCsv";
import { Z_MASK } from "../printing/zReport";
import type { ReportTicketOrder } from "../printing/reportTicketOrder";
import { toSnapshot } from "./zreportSnapshotsApi";

const t = (_key: string, fallback?: string, vars?: Record<string, string | number>) =>
  Object.entries(vars ?? {}).reduce(
    (s, [k, v]) => s.split(`{{${k}}}`).join(String(v)),
    fallback ?? "",
  );

const server: ServerFigures = {
  day: {
    grossSales: 32,
    discounts: 2,
    promotions: 0,
    netSales: 30,
    vat: 0,
    totalSales: 30,
    tips: 2,
    refunds: 0,
    received: { cash: 10, card: 10.35, ewallet: 0 },
    receivedTotal: 20.35,
    cashTakings: 10,
    cashIn: 0,
    cashOut: 4,
    openingCash: 0,
    expectedCash: 6,
    onAccountSales: 0,
    customerPayments: 0,
    outstandingCredit: 0,
    orders: 2,
    refundedOrders: 0,
  },
  filteredOrders: 2,
  filteredExpenses: 1,
  totalSales: 30,
  refunds: 0,
  netSales: 30,
  totalEncaissement: 0.1 + 0.2,
  totalExpenses: 0,
  totalDecaissement: 0.3,
  totalTransactions: 2,
  totalItems: 3,
  avgTicket: 15,
  totalGuests: 4,
  salesTrend: [],
  allItems: [{ name: "Tea, hot", qty: 2, amount: 9 }],
  topCategories: [{ name: "Drinks", value: 9 }],
  waitersPerformance: [
    { name: "System", orders: 1, sales: 10, tips: 0, system: true },
    { name: "Wendy", orders: 1, sales: 20, tips: 2 },
  ],
  collectedSales: 25,
  pendingAmount: 5,
  pendingOrders: 1,
  paidOrders: 1,
  partialOrders: 1,
  partialRemaining: 5,
  outstandingCredit: 0,
  termSales: 0,
  cashOut: { supplierPayments: 0, other: 0, refunds: 0 },
  scope: null,
  openingFloat: 0,
  drawer: { cashIn: 10, cashOut: 4, net: 0.1 + 0.2 - 0.3 + 6 },
  takings: { cash: 10, card: 10.35, ewallet: 0 },
  waste: 0,
  purchases: { purchases: 0, paid: 0 },
  recentOrders: [],
  registerName: "",
  lines: {
    orders: [
      {
        id: "o1",
        orderNumber: "=1+1",
        timestamp: "2026-03-05 10:00:00.000Z",
        total: 20,
        status: "completed",
      },
    ],
    expenses: [{ date: "2026-03-05 11:00:00.000Z", category: "Tea, hot", amount: 2 }],
  },
};
const profit: Profitability = {
  revenue: 25,
  pendingRevenue: 5,
  refunds: 0,
  cogs: 5,
  grossProfit: 20,
  operatingExpenses: 0,
  waste: 0,
  netProfit: 20,
  profitMargin: 80,
};
const filters = {
  start: new Date(2026, 2, 5),
  end: new Date(2026, 2, 5, 23, 59),
  methodLabels: [],
  registerName: "",
  userName: "",
};
const context = (held: string[]): PrintContext => ({
  t,
  has: (s) => held.includes(s),
  fmt: (n) => `${n.toFixed(2)} $`,
  cashierName: "Mona",
  now: new Date(2026, 2, 5, 23, 0),
});
const line = (order: ReportTicketOrder, name: string) => order.items.find((i) => i.name === name);

describe("figures with the typed cash", () => {
  it("expects the drawer's cash in whole cents, whatever came in by card", () => {
    const f = withCashInputs(server, "100", "106");
    expect(f.expectedCash).toBe(106);
    expect(f.netTotal).toBe(106);
    expect(f.cashDifference).toBe(0);
    expect(withCashInputs(server, "12,5", "abc").parsedOpening).toBe(12.5);
  });

  it("has no counted cash until one is typed", () => {
    expect(withCashInputs(server, null, "").counted).toBe(false);
    expect(withCashInputs(server, null, "  ").counted).toBe(false);
    expect(withCashInputs(server, null, "0").counted).toBe(true);
  });

  // The drawer opened with a shift's float of 100 and took 6.00 of cash.
  it.each([
    ["nothing typed: the float", null, 100, 106, 0],
    ["the float typed again: counted once", "100", 100, 106, 0],
    ["another opening typed: it replaces the float", "80", 80, 86, 20],
  ])("%s", (_, typed, opening, expected, difference) => {
    const f = withCashInputs({ ...server, openingFloat: 100 }, typed, "106");
    expect([f.parsedOpening, f.expectedCash, f.cashDifference]).toEqual([
      opening,
      expected,
      difference,
    ]);
  });
});

describe("the Z report printout masks per permission", () => {
  const figures = withCashInputs(server, "100", "100");

  it.each([
    ["every right", ["gross_sales", "net_sales", "payment_methods", "refunds"], 32, 30, true],
    ["no gross sales", ["net_sales", "payment_methods"], null, 30, true],
    ["no net sales", ["gross_sales", "payment_methods"], 32, null, false],
  ])("%s", (_, held, gross, total, blocks) => {
    const order = buildZReportOrder(figures, profit, filters, context(held));
    expect(line(order, "Gross Sales")?.totalPrice ?? null).toBe(gross);
    if (gross === null) expect(line(order, "Gross Sales")?.note).toBe(Z_MASK);
    expect(line(order, "Total Sales")?.totalPrice ?? null).toBe(total);
    expect(Boolean(line(order, "--- Profitability Summary ---"))).toBe(blocks);
    expect(Boolean(line(order, "--- Pending Payments ---"))).toBe(blocks);
    expect(line(order, "  Refunds")).toBeDefined();
  });

  it("prints the drawer's cash and the takings by method; a count stays a count", () => {
    const order = buildZReportOrder(
      figures,
      profit,
      filters,
      context(["payment_methods", "net_sales"]),
    );
    const drawer = order.items.slice(
      order.items.findIndex((i) => i.name === "--- CASH DRAWER ---"),
      order.items.findIndex((i) => i.name === "--- Pending Payments ---"),
    );
    expect(drawer.map((i) => [i.name, i.totalPrice])).toEqual([
      ["--- CASH DRAWER ---", null],
      ["Opening Cash", 100],
      ["  Cash In", 10],
      ["  Cash Out", -4],
      ["Closing Cash", 100],
      ["Expected Cash", 106],
      ["Cash Difference", -6],
      ["--- Takings by Method ---", null],
      ["Cash", 10],
      ["Card", 10.35],
      ["App", 0],
    ]);
    expect(line(order, "Partially Paid")).toMatchObject({ quantity: 1, totalPrice: null });
    expect(line(order, "Partially Paid")?.note).toBeUndefined();
    expect(line(order, "  Remaining (Partial)")?.totalPrice).toBe(5);
  });

  it("the waiters report names the unnamed group and leaves out tips of 0", () => {
    const order = buildWaitersReportOrder(figures, filters, context(["net_sales"]));
    expect(line(order, "System")?.note).toBe("Avg. Ticket: 10.00 $");
    expect(line(order, "Wendy")?.note).toBe("Avg. Ticket: 20.00 $ | Tips: 2.00 $");
  });
});

describe("a closure rebuilt for printing", () => {
  const base = toSnapshot({
    id: "abc",
    report_from: "2026-03-05T00:00:00.000Z",
    report_to: "2026-03-05T23:59:00.000Z",
    methods: '["cash"]',
    net_sales: "30",
    gross_sales: null,
    created: "2026-03-05 23:10:00.000Z",
    created_by: "Mona",
  });

  it("reads loose fields and prints no pending block while all pending figures are 0", () => {
    expect(base.methods).toEqual(["cash"]);
    expect(base.netSales).toBe(30);
    expect(base.grossSales).toBe(0);
    // Saved before the figures were stored: it prints its own totals, not a day of zeros.
    expect(base.figures).toBeNull();
    expect(toSnapshot({ figures: JSON.stringify(server.day) }).figures?.grossSales).toBe(32);
    const order = buildSnapshotSpoofOrder(
      base,
      t,
      () => true,
      (m) => m.toUpperCase(),
    );
    expect(line(order, "Payment Method")?.note).toBe("CASH");
    expect(line(order, "--- Pending Payments ---")).toBeUndefined();
    expect(order.cashierName).toBe("Mona");
  });

  it("reprints the day's figures the closure stored, under their one name each", () => {
    const stored = toSnapshot({
      id: "abd",
      report_from: "2026-03-05T00:00:00.000Z",
      report_to: "2026-03-05T23:59:00.000Z",
      methods: "[]",
      // The closure's flat totals as an older print read them: never printed beside the figures.
      gross_sales: 99,
      net_sales: 99,
      figures: { ...server.day, vat: 1.85 },
      created: "2026-03-05 23:10:00.000Z",
    });
    const order = buildSnapshotSpoofOrder(
      stored,
      t,
      () => true,
      (m) => m,
    );
    expect(
      ["Gross Sales", "Discounts", "Net Sales", "VAT", "Total Sales", "Tips", "Card"].map(
        (name) => order.items.find((i) => i.name.trim() === name)?.totalPrice,
      ),
    ).toEqual([32, -2, 30, 1.85, 30, 2, 10.35]);
    expect(order.items.filter((i) => i.name.trim() === "Gross Sales")).toHaveLength(1);
    expect([order.tax, order.discount]).toEqual([1.85, 2]);
    // Without the right to the tender methods, their lines are masked.
    const masked = buildSnapshotSpoofOrder(
      stored,
      t,
      (s) => s !== "payment_methods",
      (m) => m,
    );
    expect(masked.items.find((i) => i.name.trim() === "Card")?.note).toBe(Z_MASK);
  });

  it("prints the pending block for partial orders alone, collected = net sales; masks cash", () => {
    const order = buildSnapshotSpoofOrder(
      { ...base, partialOrders: 1 },
      t,
      (s) => s === "net_sales",
      (m) => m,
    );
    expect(line(order, "Collected Sales")?.totalPrice).toBe(30);
    // A closure keeps no paid count nor partial remainder: the block leaves those lines out.
    expect(line(order, "Paid Orders")).toBeUndefined();
    expect(line(order, "  Remaining (Partial)")).toBeUndefined();
    expect(line(order, "Net Cash")?.note).toBe(Z_MASK);
    expect(line(order, "Total Sales")?.totalPrice).toBe(30);
  });
});

describe("report ticket bytes", () => {
  const text = (bytes: Uint8Array) => String.fromCharCode(...bytes);
  const options = {
    restaurantInfo: { name: "Quenzo" },
    currencySymbol: "$",
    t,
    language: "fr",
    widthPx: 576,
    lineChars: 48,
    showLogo: false,
  };
  const order: ReportTicketOrder = {
    id: "zrep-1",
    orderType: "report",
    status: "completed",
    timestamp: new Date(2026, 2, 5, 23, 0),
    cashierName: "",
    items: [
      { name: "--- TIROIR-CAISSE ---", quantity: "", basePrice: null, totalPrice: null },
      { name: "Tea", quantity: 2, basePrice: 4.5, totalPrice: 9 },
      { name: "Orders", quantity: 12, basePrice: null, totalPrice: null },
      { name: "Net Cash", quantity: "", basePrice: null, totalPrice: null, note: Z_MASK },
    ],
  };

  it("prints money, counts, masks and headers line by line", async () => {
    const out = text(await buildReportTicketEscPos(order, options));
    const lines = out.split("\n");
    const tea = lines.findIndex((l) => l.includes("Tea "));
    expect(lines[tea].endsWith(`Tea ${".".repeat(48 - 3 - 6 - 2)} 9.00 $`)).toBe(true);
    expect(lines[tea + 1].endsWith("  2 x 4.50 $")).toBe(true);
    const count = lines.findIndex((l) => l.includes("Orders "));
    expect(lines[count].endsWith(" 12")).toBe(true);
    expect(lines[count + 1]).toMatch(/Net Cash \.+ \*\*\*\*$/);
    expect(out).toContain("TIROIRCAISSE");
    expect(out).toContain("Unknown");
    expect(out).toContain("End of Report");
  });

  it("centres a header with the odd blank on the right and cuts a long one", () => {
    expect(headerText("--- ABC ---", 8)).toBe("  ABC   ");
    expect(headerText("--- " + "X".repeat(60) + " ---", 48)).toHaveLength(48);
  });
});

describe("the sales CSV", () => {
  it("quotes every cell, guards formulas and names the file by its first day", () => {
    const csv = buildSalesCsv({
      figures: withCashInputs(server, "0", "0"),
      profit,
      registerName: "",
      userName: "",
      suppliersLoaded: false,
    });
    const lines = csv.split("\n");
    expect(lines[0]).toBe('"Date","Type","Ref","Category","Amount","Status"');
    expect(lines[1]).toBe(
      `"${"2026-03-05"} ${lines[1].slice(12, 17)}","Sale","'=1+1","Sales","20.00","completed"`,
    );
    expect(lines[2]).toContain('"Tea, hot","-2.00","Completed"');
    expect(csv).toContain('"","","","Refunds","-0.00",""');
    expect(csv).not.toContain("Total Purchases");
    expect(csv.endsWith("\n")).toBe(false);
    expect(salesCsvName(new Date(2026, 2, 5))).toBe("dashboard_report_2026-03-05.csv");
    expect(salesCsvName(undefined)).toBe("dashboard_report_all_dates.csv");
  });
});
