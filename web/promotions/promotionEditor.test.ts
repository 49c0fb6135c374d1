import { describe, expect, it } from "vitest";
import { toPromotion } from "../pos/state/promotionsApi";
import { isRuleMet } from "../pos/state/promotionRules";
import type { Promotion } from "../pos/core/promotionTypes";
import { describeInZones } from "../shell/testing/timeZones";
import {
  apiFilters,
  byPriority,
  draftOf,
  NO_FILTERS,
  parsePriority,
  promotionStats,
  searchPromotions,
  usageOf,
  valuesOf,
  valueText,
  withDiscountType,
  withType,
  withValue,
  type PromotionDraft,
} from "./promotionEditor";

const record = (fields: Record<string, unknown>): Promotion =>
  toPromotion({ id: "p1", collectionId: "c", collectionName: "promotions", ...fields });

const edit = (fields: Record<string, unknown>, change: (d: PromotionDraft) => PromotionDraft) =>
  valuesOf(change(draftOf(record(fields))));

describe("the dialog's values", () => {
  it("writes the defaults of a new promotion", () => {
    expect(valuesOf({ ...draftOf(null), name: " Lunch " })).toEqual({
      name: " Lunch ",
      type: "discount_fixed",
      isActive: true,
      autoApply: true,
      priority: 1,
      stackable: true,
      usage_limit: 0,
      usage_per_customer: 0,
      config: { value: 0, discount_type: "fixed" },
      rules: {},
    });
  });

  it.each([
    ["0", 1],
    ["", 1],
    ["abc", 1],
    ["-5", -5],
    ["2.7", 2],
    ["-2.7", -2],
    ["12", 12],
  ])("priority %j is saved as %d", (text, expected) => {
    expect(parsePriority(text)).toBe(expected);
  });

  it("switching a coupon to a fixed discount keeps its code and unknown keys", () => {
    const values = edit(
      {
        type: "coupon",
        config: { couponCode: "SAVE20", value: 20, discount_type: "percent", badge: "gold" },
      },
      (d) => withType(d, "discount_fixed"),
    );
    expect(values.config).toEqual({
      couponCode: "SAVE20",
      value: 20,
      discount_type: "fixed",
      badge: "gold",
    });
  });

  it("caps a percentage at 100 for product and coupon types, and keeps 100 after the toggle", () => {
    const draft = withValue({ ...draftOf(null), type: "product_discount" }, "150");
    expect(draft.value).toBe("100");
    const fixed = withDiscountType(draft, "fixed");
    expect(valuesOf(fixed).config).toMatchObject({ value: 100, discount_type: "fixed" });
    // In the currency the value may go above 100.
    expect(valuesOf(withValue(fixed, "150")).config.value).toBe(150);
    // Back to percent lowers it again.
    expect(withDiscountType(withValue(fixed, "150"), "percent").value).toBe("100");
    // A fixed or a percent discount is never capped.
    expect(valuesOf(withValue(draftOf(null), "150")).config.value).toBe(150);
    const percent = withValue({ ...draftOf(null), type: "discount_percent" }, "150");
    expect(valuesOf(percent).config).toMatchObject({ value: 150, discount_type: "percent" });
    // A coupon without a toggle yet is a percentage; its code is upper case.
    const coupon = withValue({ ...draftOf(null), type: "coupon", couponCode: "save20" }, "150");
    expect(valuesOf(coupon).config).toEqual({ value: 100, couponCode: "SAVE20" });
  });

  it("drops empty selections, a zero minimum and All Types, and keeps other rules", () => {
    const values = edit(
      {
        type: "discount_percent",
        config: { value: 10, applicableProductIds: ["a"], applicableCategoryIds: [] },
        rules: { minOrderAmount: 30, applicableOrderTypes: ["delivery"], activeDays: [1, 2] },
      },
      (d) => ({ ...d, productIds: [], minOrderAmount: "", orderType: "all" }),
    );
    expect(values.config).toEqual({ value: 10, discount_type: "percent" });
    expect(values.rules).toEqual({ activeDays: [1, 2] });

    const chosen = edit(
      { type: "buy_x_get_y", config: { applicableCategoryIds: ["c1"] } },
      (d) => ({
        ...d,
        buyQty: "2.9",
        getQty: "abc",
        productIds: ["p1"],
        minOrderAmount: "0",
        orderType: "takeaway",
      }),
    );
    expect(chosen.config).toEqual({
      buyQty: 2,
      getQty: 0,
      applicableProductIds: ["p1"],
      applicableCategoryIds: ["c1"],
    });
    expect(chosen.rules).toEqual({ applicableOrderTypes: ["takeaway"] });
  });

  it("reads bad numbers as 0 and limits as whole counts", () => {
    const values = valuesOf({
      ...draftOf(null),
      value: "abc",
      usageLimit: "10.6",
      usagePerCustomer: "-3",
    });
    expect([values.config.value, values.usage_limit, values.usage_per_customer]).toEqual([
      0, 10, 0,
    ]);
  });

  it("shows a stored 0 limit as an empty field", () => {
    const draft = draftOf(record({ usage_limit: 0, usage_per_customer: 2, priority: 0 }));
    expect([draft.usageLimit, draft.usagePerCustomer, draft.priority]).toEqual(["", "2", "0"]);
  });
});

describeInZones("the dialog's dates", () => {
  it("writes the local midnight of the chosen days in UTC and reads them back", () => {
    const start = new Date(2026, 6, 1, 15, 45);
    const end = new Date(2026, 11, 24);
    const values = valuesOf({ ...draftOf(null), startDate: start, endDate: end });
    expect(values.rules).toEqual({
      startDate: new Date(2026, 6, 1).toISOString(),
      endDate: new Date(2026, 11, 24).toISOString(),
    });
    const again = draftOf(record({ rules: values.rules }));
    expect([again.startDate?.getTime(), again.endDate?.getTime()]).toEqual([
      new Date(2026, 6, 1).getTime(),
      end.getTime(),
    ]);
    expect(rulesWithout(again)).toEqual({});
  });

  it("a promotion ending today is applied until the day ends", () => {
    const today = new Date();
    const { rules } = valuesOf({ ...draftOf(null), endDate: today });
    const lateToday = new Date(today.getFullYear(), today.getMonth(), today.getDate(), 23, 59);
    const promotion = record({ rules });
    expect(isRuleMet(promotion, { orderItems: [], subtotal: 0, date: lateToday })).toBe(true);
  });
});

const rulesWithout = (draft: PromotionDraft) =>
  valuesOf({ ...draft, startDate: undefined, endDate: undefined }).rules;

describe("the list", () => {
  const list = [
    record({ id: "a", name: "Happy hour", type: "discount_percent", priority: 1, isActive: true }),
    record({ id: "b", name: "Welcome", type: "coupon", priority: 5 }),
    record({ id: "c", name: "Two for one", type: "buy_x_get_y", isActive: true }),
    record({ id: "d", name: "Coupon week", type: "discount_fixed", priority: 5 }),
  ];

  it("orders by priority, highest first, equal ones as loaded", () => {
    expect(byPriority(list).map((p) => p.id)).toEqual(["b", "d", "a", "c"]);
  });

  it("searches names and type identifiers without case", () => {
    expect(searchPromotions(list, "COUPON").map((p) => p.id)).toEqual(["b", "d"]);
    expect(searchPromotions(list, "x_get").map((p) => p.id)).toEqual(["c"]);
    expect(searchPromotions(list, "  ")).toHaveLength(4);
  });

  it("counts the loaded list", () => {
    expect(promotionStats(list)).toEqual({ total: 4, active: 2, coupons: 1, bxgy: 1 });
  });

  it("passes only the filters that are set", () => {
    expect(apiFilters(NO_FILTERS)).toEqual({});
    expect(apiFilters({ type: "coupon", isActive: "no", isExpired: "yes", isUsed: "all" })).toEqual(
      { type: "coupon", isActive: false, isExpired: true },
    );
  });

  it.each<[string, Record<string, unknown>, string | null]>([
    ["fixed", { type: "discount_fixed", config: { value: 10 } }, "10 DA"],
    ["percent", { type: "discount_percent", config: { value: 15, discount_type: "fixed" } }, "15%"],
    ["product, unset", { type: "product_discount", config: { value: 20 } }, "20%"],
    ["coupon, fixed", { type: "coupon", config: { value: 5, discount_type: "fixed" } }, "5 DA"],
    ["bxgy", { type: "buy_x_get_y", config: { buyQty: 2 } }, null],
  ])("value text of %s", (_name, fields, expected) => {
    expect(valueText(record(fields), "DA")).toBe(expected);
  });

  it("shows a reached limit in full", () => {
    expect(usageOf({ usage_count: 10, usage_limit: 10 })).toEqual({
      limited: true,
      reached: true,
      width: 100,
    });
    expect(usageOf({ usage_count: 12, usage_limit: 10 }).width).toBe(100);
    expect(usageOf({ usage_count: 3, usage_limit: 0 }).limited).toBe(false);
  });
});
