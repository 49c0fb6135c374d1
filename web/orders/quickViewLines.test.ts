import { describe, expect, it } from "vitest";
import type { OrderLine } from "../pos/orders/orderTypes";
import { quickViewLine } from "./quickViewLines";

describe("quickViewLine", () => {
  it("names the variant and groups the add-ons by name and price", () => {
    const line: OrderLine = {
      name: "Pizza",
      quantity: 2,
      basePrice: 9,
      selectedVariant: { name: "Large", price: 2 },
      selectedAddons: [
        { name: "Olives", price: 0.5 },
        { name: "Olives", price: 0.5 },
        { name: "Olives", price: 0 },
        { name: "Cheese", price: 1 },
      ],
      note: "well done",
    };
    expect(quickViewLine(line)).toEqual({
      quantity: 2,
      name: "Pizza",
      weight: null,
      variant: { name: "Large", price: 2 },
      addons: [
        { name: "Olives", price: 0.5, count: 2 },
        { name: "Olives", price: 0, count: 1 },
        { name: "Cheese", price: 1, count: 1 },
      ],
      note: "well done",
      // No stored total: (9 + 0.5 + 0.5 + 0 + 1) × 2.
      amount: 22,
    });
  });

  it.each<[string, OrderLine, Partial<ReturnType<typeof quickViewLine>>]>([
    [
      "the stored total wins",
      { name: "Tea", quantity: 3, basePrice: 1, totalPrice: 2.5 },
      { amount: 2.5 },
    ],
    [
      "a missing quantity is 1",
      { productName: "Soup", basePrice: 4 },
      { quantity: 1, name: "Soup", amount: 4 },
    ],
    [
      "a weighed line shows its weight and unit",
      { name: "Fish", quantity: 1, isWeight: true, weight: 0.75, weightUnit: "kg", totalPrice: 15 },
      { weight: "0.75 kg" },
    ],
    [
      "a variant kept as text",
      { name: "Soup", variant: "Small", basePrice: 3 },
      { variant: { name: "Small", price: 0 } },
    ],
    [
      "older lines' add-ons",
      { name: "Soup", basePrice: 3, addons: [{ name: "Bread" }] },
      { addons: [{ name: "Bread", price: 0, count: 1 }] },
    ],
  ])("%s", (_, line, expected) => {
    expect(quickViewLine(line)).toMatchObject(expected);
  });
});
