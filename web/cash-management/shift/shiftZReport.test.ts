import { describe, expect, it } from "vitest";
import type { ShiftSnapshot } from "../../cash/cashSessionsApi";
import { maskZReport, Z_MASK } from "../../printing/zReport";
import { shiftZReport, shiftZTicketOrder } from "./shiftZReport";

const snapshot: ShiftSnapshot = {
  type: "Z",
  reportNumber: "abcdefgh12345678",
  startTime: "2026-03-04 22:30:00.000Z",
  endTime: "2026-03-05 06:10:00.000Z",
  registerName: "Front",
  openedBy: "Nadia",
  closedBy: "Leo",
  financials: { grossSales: 65, refunds: 5, netSales: 60 },
  payments: { cash: 25, card: 40, other: 0 },
  cashDrawer: {
    openingBalance: 100,
    cashSales: 25,
    cashIn: 0,
    cashOut: 10,
    cashRefunds: 5,
    expectedCash: 110,
    actualCash: 109,
    difference: -1,
  },
  stats: { totalOrders: 2, pendingOrders: 1 },
};
const t = (_key: string, fallback?: string) => fallback ?? "";
const line = (order: ReturnType<typeof shiftZTicketOrder>, name: string) =>
  order.items.find((item) => item.name === name);

describe("the shift's Z report", () => {
  it("covers the shift's whole range across midnight, with its count and difference", () => {
    const data = shiftZReport(snapshot);
    expect(new Date(data.startTime as string).toISOString()).toBe("2026-03-04T22:30:00.000Z");
    expect(data.cashDrawer).toMatchObject({ expectedCash: 110, actualCash: 109, difference: -1 });
    expect(data.stats.averageTicket).toBe(30);
    expect(data.pending).toEqual({ pendingOrders: 1 });
    const order = shiftZTicketOrder(data, snapshot, t);
    expect(order.reportTitle).toBe("Z REPORT #abcdefgh");
    expect(line(order, "Difference")?.totalPrice).toBe(-1);
    expect(line(order, "Expected Cash")).toMatchObject({ totalPrice: 110, isSpecial: true });
    expect(line(order, "Cash Register")?.note).toBe("Front");
  });

  it("prints the mask where the reader may not see the cash figures", () => {
    const masked = maskZReport(
      shiftZReport(snapshot),
      (id) => id !== "reports.z_report.payment_methods",
    );
    const order = shiftZTicketOrder(masked, snapshot, t);
    for (const name of ["Cash", "Opening Balance", "Expected Cash", "Actual Cash", "Difference"])
      expect(line(order, name)).toMatchObject({ totalPrice: null, note: Z_MASK });
    expect(line(order, "Total Orders")?.quantity).toBe(2);
  });
});

describe("the shift's financial summary", () => {
  it("prints the day's sales, discounts, promotions, VAT and tips; other methods as Other", () => {
    const data = shiftZReport({
      ...snapshot,
      financials: {
        grossSales: 84.7,
        discounts: 3,
        promotions: 2,
        netSales: 79.7,
        tax: 7.97,
        tips: 2,
        totalSales: 87.67,
        refunds: 8.8,
      },
      payments: { cash: 68.5, card: 19.17, ewallet: 1.5, app: 2 },
    });
    expect(data.payments).toEqual({ cash: 68.5, card: 19.17, other: 3.5 });
    const order = shiftZTicketOrder(data, snapshot, t);
    expect(
      ["Gross Sales", "Discounts", "Promotions", "Net Sales", "Tax", "Total Sales", "Tips"].map(
        (name) => line(order, name)?.totalPrice,
      ),
    ).toEqual([84.7, -3, -2, 79.7, 7.97, 87.67, 2]);
    expect(line(order, "Refunds")?.totalPrice).toBe(-8.8);
  });
});
