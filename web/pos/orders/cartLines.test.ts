import { describe, expect, it } from "vitest";
import {
  editedLine,
  lineTotal,
  loadedOrderStatus,
  normalizeLines,
  sameMergeKey,
  sentQuantityOf,
  withQuantity,
  type CartLine,
} from "./cartLines";

const line = (over: Partial<CartLine> = {}): CartLine => ({
  cartId: "c1",
  id: "p1",
  name: "Burger",
  quantity: 1,
  basePrice: 10,
  totalPrice: 10,
  selectedAddons: [],
  kitchenStatus: "pending",
  ...over,
});

describe("line totals", () => {
  it.each([
    ["plain line", line({ quantity: 3, basePrice: 2.5 }), 7.5],
    [
      "add-ons count per unit",
      line({ quantity: 2, selectedAddons: [{ id: "a", name: "Egg", price: 1.2 }] }),
      22.4,
    ],
    [
      "weighed 0.5 at 12.00 with a 1.00 add-on",
      line({
        isWeight: true,
        weight: 0.5,
        basePrice: 12,
        selectedAddons: [{ id: "a", name: "Sauce", price: 1 }],
      }),
      7,
    ],
    ["an add-on without price counts 0", line({ selectedAddons: [{ id: "a", name: "X" }] }), 10],
    ["binary noise does not leak", line({ quantity: 3, basePrice: 0.1 }), 0.3],
  ])("%s", (_, l, total) => {
    expect(lineTotal(l)).toBe(total);
  });
});

describe("sent units", () => {
  it.each([
    [{ sentQuantity: 2, kitchenStatus: "sent" as const, quantity: 3 }, 2],
    [{ kitchenStatus: "sent" as const, quantity: 3 }, 3],
    [{ kitchenStatus: "pending" as const, quantity: 3 }, 0],
  ])("%o sent %i", (fields, sent) => {
    expect(sentQuantityOf(line(fields))).toBe(sent);
  });

  it("raising a sent line of 2 to 3 leaves 2 sent and the line pending", () => {
    const sent = line({ quantity: 2, sentQuantity: 2, kitchenStatus: "sent" });
    expect(editedLine(sent, { quantity: 3 })).toMatchObject({
      quantity: 3,
      sentQuantity: 2,
      kitchenStatus: "pending",
      totalPrice: 30,
    });
  });

  it("a new note makes a fully sent line go to the kitchen again whole", () => {
    const sent = line({ quantity: 2, sentQuantity: 2, kitchenStatus: "sent" });
    expect(editedLine(sent, { note: "no onions" })).toMatchObject({
      sentQuantity: 0,
      kitchenStatus: "pending",
    });
    expect(editedLine(sent, { note: undefined, isTakeaway: false })).toMatchObject({
      kitchenStatus: "sent",
    });
  });

  it("lowering below the sent units caps them, and all sent is sent", () => {
    const sent = line({ quantity: 3, sentQuantity: 3, kitchenStatus: "sent" });
    expect(withQuantity(sent, 1)).toMatchObject({ sentQuantity: 1, kitchenStatus: "sent" });
  });
});

describe("stored lines", () => {
  it("are normalised: totals recomputed, kitchen fields defaulted", () => {
    const [a, b] = normalizeLines([
      { ...line({ quantity: 2, totalPrice: 999 }), kitchenStatus: undefined },
      { ...line({ cartId: "c2", kitchenStatus: "sent", quantity: 4 }), sentQuantity: undefined },
      null,
    ]);
    expect(a).toMatchObject({ totalPrice: 20, kitchenStatus: "pending", sentQuantity: 0 });
    expect(b).toMatchObject({ kitchenStatus: "sent", sentQuantity: 4 });
    expect(normalizeLines("junk")).toEqual([]);
  });

  it.each([
    ["ready", [line()], "ready"],
    ["pending", [line({ sentQuantity: 1 })], "sent_to_kitchen"],
    ["pending", [line()], "pending"],
    [null, [line({ kitchenStatus: "sent" })], "sent_to_kitchen"],
  ])("a loaded %s order with those lines is %s", (stored, lines, status) => {
    expect(loadedOrderStatus(stored, lines)).toBe(status);
  });
});

describe("merge key", () => {
  const addons = [
    { id: "b", name: "B", price: 1 },
    { id: "a", name: "A", price: 1 },
  ];
  const base = line({ selectedAddons: [addons[1], addons[0]], note: "first" });
  it.each([
    ["same add-ons in another order", "p1", undefined, addons, 10, true],
    ["another variant", "p1", "v2", addons, 10, false],
    ["another base price", "p1", undefined, addons, 11, false],
    ["another product", "p2", undefined, addons, 10, false],
    ["fewer add-ons", "p1", undefined, [addons[0]], 10, false],
  ])("%s → %s", (_, id, variant, chosen, price, same) => {
    expect(sameMergeKey(base, id, variant, chosen, price)).toBe(same);
  });
});
