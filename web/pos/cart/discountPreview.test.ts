import { describe, expect, it } from "vitest";
import { discountPreview, typedDiscount } from "./discountPreview";

const cart = { subtotal: 50, appliedPromotions: [], loyaltyRedeemValue: 0 };

describe("discount preview", () => {
  it.each([
    ["%", "10", {}, { manualDiscount: 5, tax: 0, total: 45 }],
    ["$", "7.5", {}, { manualDiscount: 7.5, total: 42.5 }],
    ["$", "80", {}, { manualDiscount: 50, total: 0 }],
    ["%", "", {}, { manualDiscount: 0, total: 50 }],
    ["%", "10", { taxRate: 20, showTax: true }, { manualDiscount: 5, tax: 9, total: 54 }],
    ["%", "10", { taxRate: 20, showTax: false }, { tax: 0, total: 45 }],
  ] as const)("%s %j with tax %j", (type, text, tax, expected) => {
    expect(discountPreview({ ...cart, discountType: type }, text, tax)).toMatchObject(expected);
  });

  it.each([
    ["", 0],
    ["abc", 0],
    ["2,5", 2.5],
    ["12", 12],
  ])("%j is %d", (text, value) => {
    expect(typedDiscount(text)).toBe(value);
  });
});
