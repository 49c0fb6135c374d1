import { describe, expect, it } from "vitest";
import { calculateCoupon, calculateProductDiscount } from "./promotionDiscounts";
import type { PromotionConfig, PromotionLine } from "../core/promotionTypes";

const burger: PromotionLine = {
  id: "burger",
  categoryId: "mains",
  name: "Burger",
  quantity: 3,
  totalPrice: 5,
};
const fries: PromotionLine = {
  id: "fries",
  categoryId: "sides",
  name: "Fries",
  quantity: 2,
  totalPrice: 6,
};
const cola: PromotionLine = { id: "cola", name: "Cola", quantity: 1, totalPrice: 2.5 };
const cart = [burger, fries, cola];

describe("calculateProductDiscount", () => {
  it.each<[string, PromotionConfig, number, string]>([
    [
      "fixed per unit never exceeds the line",
      { discount_type: "fixed", value: 2, applicableProductIds: ["burger"] },
      5,
      "-2: Burger x3 (-5.00)",
    ],
    [
      "percent by category",
      { discount_type: "percent", value: 10, applicableCategoryIds: ["sides"] },
      0.6,
      "10% off: Fries x2 (-0.60)",
    ],
    [
      "type defaults to percent, empty lists mean every line",
      { value: 10 },
      1.35,
      "10% off: Burger x3 (-0.50), Fries x2 (-0.60), Cola x1 (-0.25)",
    ],
    [
      "product or category",
      {
        discount_type: "fixed",
        value: 1,
        applicableProductIds: ["cola"],
        applicableCategoryIds: ["mains"],
      },
      4,
      "-1: Burger x3 (-3.00), Cola x1 (-1.00)",
    ],
    [
      "no matching line",
      { value: 10, applicableProductIds: ["soup"] },
      0,
      "10% off product discount (no matching items)",
    ],
    [
      "value absent",
      { applicableProductIds: ["burger"] },
      0,
      "0% off product discount (no matching items)",
    ],
  ])("%s", (_name, config, amount, details) => {
    const result = calculateProductDiscount(config, cart);
    expect(result.amount).toBeCloseTo(amount, 10);
    expect(result.details).toBe(details);
  });
});

describe("calculateCoupon", () => {
  it.each<[string, PromotionConfig, number, string]>([
    [
      "flat fixed",
      { couponCode: "SAVE5", discount_type: "fixed", value: 5 },
      5,
      'Coupon "SAVE5": -5 (flat)',
    ],
    ["whole order percent", { couponCode: "TEN", value: 10 }, 1.35, 'Coupon "TEN": 10% off'],
    [
      "listed lines, fixed",
      { couponCode: "FRY", discount_type: "fixed", value: 4, applicableProductIds: ["fries"] },
      6,
      'Coupon "FRY" (-4): Fries x2',
    ],
    [
      "listed lines, percent",
      { couponCode: "MAIN", value: 20, applicableCategoryIds: ["mains", "sides"] },
      2.2,
      'Coupon "MAIN" (20%): Burger x3, Fries x2',
    ],
    [
      "listed but nothing matches",
      { couponCode: "X", value: 20, applicableProductIds: ["soup"] },
      0,
      'Coupon "X" (20%): no matching items',
    ],
    ["no code stored", { value: 1, discount_type: "fixed" }, 1, 'Coupon "???": -1 (flat)'],
  ])("%s", (_name, config, amount, details) => {
    const result = calculateCoupon(config, cart, 13.5);
    expect(result.amount).toBeCloseTo(amount, 10);
    expect(result.details).toBe(details);
  });
});
