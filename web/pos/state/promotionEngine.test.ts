import { beforeEach, describe, expect, it, vi } from "vitest";
import { evaluate } from "./promotionEngine";
import { testPromotion } from "./testing/promotion";
import type { EvaluationContext, Promotion, PromotionLine } from "../core/promotionTypes";

let nextId = 0;
function promo(over: Partial<Promotion> = {}): Promotion {
  nextId += 1;
  return testPromotion({ id: `p${nextId}`, name: `Promo ${nextId}`, ...over });
}

const lines: PromotionLine[] = [
  { id: "burger", categoryId: "mains", name: "Burger", quantity: 2, totalPrice: 20 },
  { id: "fries", categoryId: "sides", name: "Fries", quantity: 1, totalPrice: 10 },
];

function ctx(over: Partial<EvaluationContext> = {}): EvaluationContext {
  return {
    orderItems: lines,
    subtotal: 30,
    orderType: "dine-in",
    date: new Date(2026, 5, 1, 12),
    ...over,
  };
}

const amounts = (promotions: Promotion[], c: EvaluationContext = ctx()) =>
  evaluate(promotions, c).map((a) => [a.name, a.discountAmount]);

beforeEach(() => {
  nextId = 0;
  vi.spyOn(console, "debug").mockImplementation(() => {});
});

describe("evaluate", () => {
  it.each<[string, Partial<EvaluationContext>]>([
    ["empty cart", { orderItems: [], subtotal: 30 }],
    ["subtotal 0", { subtotal: 0 }],
    ["negative subtotal", { subtotal: -5 }],
  ])("%s yields nothing", (_name, c) => {
    expect(evaluate([promo({ config: { value: 5 } })], ctx(c))).toEqual([]);
  });

  it("caps stackable fixed promotions at the subtotal", () => {
    const result = amounts([
      promo({ name: "Twenty", config: { value: 20 }, priority: 2 }),
      promo({ name: "Fifteen", config: { value: 15 }, priority: 1 }),
      promo({ name: "Five", config: { value: 5 } }),
    ]);
    expect(result).toEqual([
      ["Twenty", 20],
      ["Fifteen", 10],
    ]);
  });

  it.each<[string, Partial<Promotion>, string[]]>([
    ["non-stackable in the middle stops the rest", { config: { value: 1 } }, ["Five", "Three"]],
    [
      "non-stackable that computes 0 does not stop",
      { type: "product_discount", config: { value: 10, applicableProductIds: ["soup"] } },
      ["Five", "One"],
    ],
  ])("%s", (_name, middle, expected) => {
    const result = evaluate(
      [
        promo({ name: "One", priority: 1 }),
        promo({ name: "Three", priority: 3, stackable: false, ...middle }),
        promo({ name: "Five", priority: 5 }),
      ],
      ctx(),
    );
    expect(result.map((a) => a.name)).toEqual(expected);
  });

  it("equal priorities keep the given order, absent priority counts 0", () => {
    const result = amounts([
      promo({ name: "A", priority: 1 }),
      promo({ name: "B", priority: undefined as unknown as number }),
      promo({ name: "C", priority: 1 }),
      promo({ name: "D", priority: -1 }),
    ]);
    expect(result.map(([name]) => name)).toEqual(["A", "C", "B", "D"]);
  });

  it.each<[string, Partial<Promotion>, Partial<EvaluationContext>, boolean]>([
    ["inactive never applies", { isActive: false }, {}, false],
    [
      "percent without auto-apply never applies",
      { type: "discount_percent", autoApply: false },
      {},
      false,
    ],
    [
      "coupon without auto-apply applies on its code, typed in lower case",
      {
        type: "coupon",
        autoApply: false,
        config: { couponCode: "SAVE5", discount_type: "fixed", value: 5 },
      },
      { manualCouponCode: " save5" },
      true,
    ],
    [
      "coupon with auto-apply still needs its code",
      {
        type: "coupon",
        autoApply: true,
        config: { couponCode: "SAVE5", discount_type: "fixed", value: 5 },
      },
      {},
      false,
    ],
    [
      "coupon with another code",
      { type: "coupon", config: { couponCode: "SAVE5", discount_type: "fixed", value: 5 } },
      { manualCouponCode: "SAVE6" },
      false,
    ],
    [
      "coupon with no stored code never matches",
      { type: "coupon", config: { discount_type: "fixed", value: 5 } },
      { manualCouponCode: "???" },
      false,
    ],
    ["rule refusal", { usage_limit: 10, usage_count: 10 }, {}, false],
    ["unknown type", { type: "mystery" }, {}, false],
  ])("%s", (_name, p, c, applies) => {
    expect(evaluate([promo(p)], ctx(c)).length > 0).toBe(applies);
  });

  it.each<[string, Partial<Promotion>, number, string]>([
    ["fixed on the whole order", { config: { value: 4 } }, 4, "Fixed discount: -4 (Global)"],
    [
      "fixed on listed products",
      { config: { value: 3, applicableProductIds: ["burger"] } },
      6,
      "-3: Burger x2 (-6.00)",
    ],
    [
      "percent on the whole order",
      { type: "discount_percent", config: { value: 15 } },
      4.5,
      "15% off entire order",
    ],
    [
      "percent on a listed category",
      {
        type: "discount_percent",
        config: { value: 15, discount_type: "fixed", applicableCategoryIds: ["sides"] },
      },
      1.5,
      "15% off: Fries x1 (-1.50)",
    ],
    [
      "product discount uses its own type",
      {
        type: "product_discount",
        config: { value: 1, discount_type: "fixed", applicableProductIds: ["fries"] },
      },
      1,
      "-1: Fries x1 (-1.00)",
    ],
    [
      "buy X get Y",
      { type: "buy_x_get_y", config: { buyQty: 1, getQty: 1, applicableProductIds: ["burger"] } },
      10,
      "Buy 1 Get 1 FREE: Burger",
    ],
    [
      "amount rounded half up to the cent",
      { type: "discount_percent", config: { value: 0.05 } },
      0.02,
      "0.05% off entire order",
    ],
  ])("%s", (_name, p, discountAmount, details) => {
    expect(evaluate([promo(p)], ctx())).toEqual([
      expect.objectContaining({ promotionId: "p1", discountAmount, details }),
    ]);
  });

  it("reports the coupon code of an applied coupon", () => {
    const [applied] = evaluate(
      [promo({ type: "coupon", config: { couponCode: "TEN", value: 10 } })],
      ctx({ manualCouponCode: "ten" }),
    );
    expect(applied).toEqual({
      promotionId: "p1",
      name: "Promo 1",
      type: "coupon",
      discountAmount: 3,
      details: 'Coupon "TEN": 10% off',
      couponCode: "TEN",
    });
  });

  it("rounds each amount before capping, so the sum never passes the subtotal", () => {
    const c = ctx({
      orderItems: [{ id: "x", name: "X", quantity: 1, totalPrice: 10.01 }],
      subtotal: 10.01,
    });
    const result = evaluate(
      [
        promo({ type: "discount_percent", config: { value: 33.35 } }),
        promo({ type: "discount_percent", config: { value: 33.35 } }),
        promo({ type: "discount_percent", config: { value: 33.35 } }),
        promo({ config: { value: 1 } }),
      ],
      c,
    );
    const cents = result.map((a) => Math.round(a.discountAmount * 100));
    expect(cents).toEqual([334, 334, 333]);
  });

  it("does not change the promotions it is given", () => {
    const given = [promo({ priority: 1 }), promo({ priority: 2 })];
    const copy = structuredClone(given);
    evaluate(given, ctx());
    expect(given).toEqual(copy);
  });
});
