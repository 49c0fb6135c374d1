import { describe, expect, it } from "vitest";
import { lineTotal, type CartLine } from "./cartLines";
import { toMinor } from "../core/minorUnits";
import { computeOrderTotals } from "./orderTotals";
import cases from "./saleTotals.cases.json";

// The data server checks a sale's figures with the same table (server/pos/sale_totals_test.cpp):
// what the till's own rules give for the lines is what the sale routes accept.
interface SaleCase {
  why: string;
  order: {
    items: Partial<CartLine>[];
    subtotal: number;
    discount: number;
    tax: number;
    total: number;
    delivery_fee?: number;
  };
  subtotal: number;
  total: number;
  addsUp: boolean;
}

describe("a sale's figures", () => {
  it.each(cases as SaleCase[])("$why", (c) => {
    const figures = computeOrderTotals({
      lines: c.order.items.map((line) => ({
        total: line.basePrice === undefined ? line.totalPrice : lineTotal(line as CartLine),
      })),
      manualDiscount: { type: "amount", value: c.order.discount },
      tax: { amount: c.order.tax },
    });
    expect([figures.subtotal, figures.total]).toEqual([c.subtotal, c.total]);
    const sent = toMinor(c.order.total);
    const addsUp =
      toMinor(c.order.subtotal) === toMinor(figures.subtotal) &&
      sent === toMinor(figures.total) + toMinor(c.order.delivery_fee ?? 0);
    expect(addsUp).toBe(c.addsUp);
  });
});
