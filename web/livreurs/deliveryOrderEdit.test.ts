import { describe, expect, it } from "vitest";
import type { Order } from "../pos/orders/orderTypes";
import {
  changeLine,
  newLine,
  paymentBadge,
  removeAddon,
  sameOrder,
  withTotals,
  type EditLine,
} from "./deliveryOrderEdit";

const order = (fields: Partial<Order>): Order =>
  ({
    items: [],
    discount: 0,
    tax: 0,
    tip: 0,
    total: 0,
    amountPaid: 0,
    paymentStatus: "unpaid",
    ...fields,
  }) as Order;

describe("delivery order dialog edits", () => {
  it("2 → 3 at 10 with a 2 add-on makes 36 and raises the totals by 12, keeping the tax", () => {
    const line: EditLine = {
      quantity: 2,
      basePrice: 10,
      totalPrice: 24,
      selectedAddons: [{ id: "a", name: "Cheese", price: 2 }],
    };
    const before = withTotals(order({ items: [line] as never, tax: 5, discount: 1, tip: 3 }));
    const changed = changeLine(line, { quantity: 3 });
    expect(changed.totalPrice).toBe(36);
    const after = withTotals({ ...before, items: [changed] as never });
    expect([after.subtotal - before.subtotal, after.total - before.total]).toEqual([12, 12]);
    // The total is before the tip: subtotal − discount + tax.
    expect(after.total).toBe(36 - 1 + 5);
  });

  it("never goes below one unit, and dropping an add-on prices the line again", () => {
    const line: EditLine = {
      quantity: 1,
      basePrice: 10,
      selectedAddons: [{ id: "a", name: "x", price: 2 }],
    };
    expect(changeLine(line, { quantity: 0 }).quantity).toBe(1);
    expect(removeAddon(line, 0).totalPrice).toBe(10);
  });

  it("a product without options is added at its price, one unit, marked new", () => {
    const line = newLine(
      { id: "p", name: "Tea", categoryId: "c", image: "", price: 4, addons: [] },
      [],
      null,
      1000,
      () => 0.5,
    );
    expect(line).toMatchObject({
      quantity: 1,
      basePrice: 4,
      totalPrice: 4,
      isNew: true,
      cartId: "edit-1000-i",
    });
  });

  it.each([
    [{ total: 30, amountPaid: 10, status: "ready" }, "partial", 20],
    [{ total: 30, isTermPayment: true }, "on_account", 30],
    [{ total: 30 }, "unpaid", 30],
    [{ total: 30, amountPaid: 30 }, "paid", 0],
    [{ total: 30, tip: 5, amountPaid: 30 }, "partial", 5],
    [{ total: 30, tip: 5, isTermPayment: true }, "on_account", 35],
    [{ total: 30, tip: 5, amountPaid: 35 }, "paid", 0],
    [{ total: 0.1, tip: 0.2, amountPaid: 0.3 }, "paid", 0],
    [{ total: 30, tip: 5, amountPaid: 10, paymentStatus: "refunded" }, "refunded", 25],
  ])("payment badge of %j", (fields, key, remaining) => {
    expect(paymentBadge(order(fields as Partial<Order>))).toEqual({ key, remaining });
  });

  it("an unchanged copy is the same order", () => {
    const o = order({ total: 5 });
    expect(sameOrder(o, structuredClone(o))).toBe(true);
  });
});
