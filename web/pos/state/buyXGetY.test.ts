import { describe, expect, it } from "vitest";
import { calculateBXGY } from "./buyXGetY";
import type { PromotionConfig, PromotionLine } from "../core/promotionTypes";

const line = (
  id: string,
  quantity: number,
  totalPrice: number,
  categoryId?: string,
): PromotionLine => ({
  id,
  name: id,
  quantity,
  totalPrice,
  categoryId,
});

describe("calculateBXGY", () => {
  it.each<[string, PromotionConfig, PromotionLine[], number, string]>([
    [
      "buy 2 get 1 over mixed lines",
      { buyQty: 2, getQty: 1 },
      [line("A", 2, 20), line("B", 1, 6), line("C", 3, 12)],
      10,
      "Buy 2 Get 1 FREE: B, C",
    ],
    [
      "buy 1 get 1 at 50 percent",
      { buyQty: 1, getQty: 1, yDiscountPercent: 50 },
      [line("W", 1, 8), line("X", 2, 12), line("Y", 1, 3)],
      4.5,
      "Buy 1 Get 1 50% off: X, Y",
    ],
    [
      "not enough units",
      { buyQty: 2, getQty: 1 },
      [line("A", 1, 5), line("B", 1, 5)],
      0,
      "Buy 2 Get 1: Need 3 items, have 2",
    ],
    [
      "units beyond the last group pay full price",
      { buyQty: 1, getQty: 1 },
      [line("A", 3, 9)],
      3,
      "Buy 1 Get 1 FREE: A",
    ],
    [
      "only listed lines make units",
      { buyQty: 1, getQty: 1, applicableCategoryIds: ["drinks"] },
      [line("Steak", 1, 30), line("Tea", 1, 2, "drinks"), line("Juice", 1, 3, "drinks")],
      2,
      "Buy 1 Get 1 FREE: Tea",
    ],
    [
      "equal prices keep the line order",
      { buyQty: 1, getQty: 1 },
      [line("First", 1, 4), line("Second", 1, 4)],
      4,
      "Buy 1 Get 1 FREE: Second",
    ],
    [
      "a weighed line is one unit at its line amount",
      { buyQty: 1, getQty: 1 },
      [line("Cheese", 1, 7.35), line("Bread", 1, 2)],
      2,
      "Buy 1 Get 1 FREE: Bread",
    ],
    [
      "fractional quantity gives whole units only",
      { buyQty: 1, getQty: 1 },
      [line("A", 2.5, 10)],
      4,
      "Buy 1 Get 1 FREE: A",
    ],
    ["missing getQty", { buyQty: 2 }, [line("A", 5, 5)], 0, "Buy X Get Y: missing buyQty/getQty"],
    [
      "zero buyQty",
      { buyQty: 0, getQty: 1 },
      [line("A", 5, 5)],
      0,
      "Buy X Get Y: missing buyQty/getQty",
    ],
    [
      "a percentage above 100 never gives more than the unit",
      { buyQty: 1, getQty: 1, yDiscountPercent: 250 },
      [line("A", 2, 10)],
      5,
      "Buy 1 Get 1 FREE: A",
    ],
  ])("%s", (_name, config, items, amount, details) => {
    const result = calculateBXGY(config, items);
    expect(result.amount).toBeCloseTo(amount, 10);
    expect(result.details).toBe(details);
  });
});
