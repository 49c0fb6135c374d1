import { describe, expect, it } from "vitest";
import type { CartLine } from "./cartLines";
import { mergeFields, mergeLines } from "./orderMerge";

const line = (cartId: string, fields: Partial<CartLine> = {}): CartLine => ({
  cartId,
  id: `p-${cartId}`,
  name: cartId,
  quantity: 1,
  basePrice: 5,
  totalPrice: 5,
  selectedAddons: [],
  kitchenStatus: "pending",
  ...fields,
});
const ids = (lines: CartLine[]) => lines.map((l) => `${l.cartId}×${l.quantity}`);

describe("mergeLines", () => {
  const soup = line("soup");
  const tea = line("tea");
  it.each<[string, CartLine[], CartLine[], CartLine[], string[], boolean]>([
    // base, mine, fresh (the other terminal's), merged, conflict
    [
      "both add a line",
      [soup],
      [soup, tea],
      [soup, line("cake")],
      ["soup×1", "cake×1", "tea×1"],
      false,
    ],
    [
      "I remove, they add",
      [soup, tea],
      [soup],
      [soup, tea, line("cake")],
      ["soup×1", "cake×1"],
      false,
    ],
    [
      "they add, I change another",
      [soup],
      [line("soup", { quantity: 3 })],
      [soup, tea],
      ["soup×3", "tea×1"],
      false,
    ],
    ["they remove, I leave it", [soup, tea], [soup, tea], [soup], ["soup×1"], false],
    [
      "they remove what I change: mine comes back",
      [soup, tea],
      [soup, line("tea", { quantity: 2 })],
      [soup],
      ["soup×1", "tea×2"],
      true,
    ],
    [
      "they change what I remove: removed",
      [soup, tea],
      [soup],
      [soup, line("tea", { quantity: 4 })],
      ["soup×1"],
      true,
    ],
    [
      "both change one line's quantity: mine",
      [soup],
      [line("soup", { quantity: 2 })],
      [line("soup", { quantity: 5 })],
      ["soup×2"],
      true,
    ],
  ])("%s", (_, base, mine, fresh, merged, conflict) => {
    const result = mergeLines(base, mine, fresh);
    expect(ids(result.merged)).toEqual(merged);
    expect(result.conflict).toBe(conflict);
  });

  it("merges a line field by field: their kitchen send stays under my note, its total worked out again", () => {
    const base = [line("soup", { quantity: 2, totalPrice: 10 })];
    const mine = [line("soup", { quantity: 3, totalPrice: 15, note: "no salt" })];
    const fresh = [
      line("soup", {
        quantity: 2,
        totalPrice: 12,
        basePrice: 6,
        kitchenStatus: "sent",
        sentQuantity: 2,
      }),
    ];
    const { merged, conflict } = mergeLines(base, mine, fresh);
    expect(merged[0]).toMatchObject({
      quantity: 3,
      note: "no salt",
      basePrice: 6,
      kitchenStatus: "sent",
      sentQuantity: 2,
      totalPrice: 18,
    });
    // Both wrote the total, but it follows from the rest: no conflict to report.
    expect(conflict).toBe(false);
  });
});

describe("mergeFields", () => {
  it.each([
    [
      "only mine changed",
      { note: "a", tip: 0 },
      { note: "b", tip: 0 },
      { note: "a", tip: 0 },
      { note: "b", tip: 0 },
      false,
    ],
    [
      "only theirs changed",
      { note: "a", tip: 0 },
      { note: "a", tip: 0 },
      { note: "a", tip: 2 },
      { note: "a", tip: 2 },
      false,
    ],
    [
      "each its own field",
      { note: "a", tip: 0 },
      { note: "b", tip: 0 },
      { note: "a", tip: 2 },
      { note: "b", tip: 2 },
      false,
    ],
    ["both the same field: mine", { note: "a" }, { note: "b" }, { note: "c" }, { note: "b" }, true],
    ["both the same value", { note: "a" }, { note: "b" }, { note: "b" }, { note: "b" }, false],
  ])("%s", (_, base, mine, fresh, merged, conflict) => {
    expect(mergeFields<Record<string, unknown>>(base, mine, fresh)).toEqual({ merged, conflict });
  });
});
