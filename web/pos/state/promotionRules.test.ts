import { beforeEach, describe, expect, it, vi } from "vitest";
import { describeInZones } from "../../shell/testing/timeZones";
import { isRuleMet } from "./promotionRules";
import { testPromotion } from "./testing/promotion";
import type { EvaluationContext, Promotion, PromotionRules } from "../core/promotionTypes";

function ctx(over: Partial<EvaluationContext> = {}): EvaluationContext {
  return {
    orderItems: [{ id: "a", name: "A", quantity: 1, totalPrice: 30 }],
    subtotal: 30,
    orderType: "dine-in",
    date: new Date(2026, 2, 15, 12, 0),
    ...over,
  };
}

beforeEach(() => {
  vi.spyOn(console, "debug").mockImplementation(() => {});
});

describe("isRuleMet usage limits", () => {
  it.each<[string, Partial<Promotion>, Partial<EvaluationContext>, boolean]>([
    ["limit 0 never blocks", { usage_limit: 0, usage_count: 99 }, {}, true],
    ["limit reached blocks", { usage_limit: 10, usage_count: 10 }, {}, false],
    ["limit not reached", { usage_limit: 10, usage_count: 9 }, {}, true],
    ["per-customer reached", { usage_per_customer: 1 }, { customerUsages: { p1: 1 } }, false],
    [
      "per-customer counts only this promotion",
      { usage_per_customer: 1 },
      { customerUsages: { p2: 5 } },
      true,
    ],
    ["per-customer 0 never blocks", { usage_per_customer: 0 }, { customerUsages: { p1: 9 } }, true],
    [
      "limits checked even without rules",
      { usage_limit: 1, usage_count: 1, rules: undefined as unknown as PromotionRules },
      {},
      false,
    ],
  ])("%s", (_name, p, c, met) => {
    expect(isRuleMet(testPromotion(p), ctx(c))).toBe(met);
  });

  it("logs the reason of a refusal", () => {
    isRuleMet(testPromotion({ usage_limit: 2, usage_count: 2 }), ctx());
    expect(console.debug).toHaveBeenCalledWith(expect.stringMatching(/^\[PromotionEngine\].*2\/2/));
  });
});

describe("isRuleMet order conditions", () => {
  it.each<[string, PromotionRules, Partial<EvaluationContext>, boolean]>([
    ["min order 25 with 24.99", { minOrderAmount: 25 }, { subtotal: 24.99 }, false],
    ["min order 25 with 25.00", { minOrderAmount: 25 }, { subtotal: 25 }, true],
    ["min order with float noise", { minOrderAmount: 0.3 }, { subtotal: 0.1 + 0.2 }, true],
    ["order type listed", { applicableOrderTypes: ["takeaway"] }, { orderType: "takeaway" }, true],
    [
      "order type not listed",
      { applicableOrderTypes: ["takeaway"] },
      { orderType: "delivery" },
      false,
    ],
    [
      "no order type counts as dine-in",
      { applicableOrderTypes: ["dine-in"] },
      { orderType: undefined },
      true,
    ],
    [
      "empty order type list means all",
      { applicableOrderTypes: [] },
      { orderType: "delivery" },
      true,
    ],
    [
      "allowed customers, none attached",
      { allowedCustomerIds: ["c1"] },
      { customerId: null },
      false,
    ],
    [
      "allowed customers, other attached",
      { allowedCustomerIds: ["c1"] },
      { customerId: "c2" },
      false,
    ],
    [
      "allowed customers, listed attached",
      { allowedCustomerIds: ["c1"] },
      { customerId: "c1" },
      true,
    ],
  ])("%s", (_name, rules, c, met) => {
    expect(isRuleMet(testPromotion({ rules }), ctx(c))).toBe(met);
  });
});

// The editor stores a chosen day as that day's local midnight in UTC ISO text,
// and the rules read dates and weekdays in local time: both zones must agree.
describeInZones("isRuleMet dates", (zone) => {
  it("runs in the zone", () => {
    const offset = new Date(Date.UTC(2026, 0, 1)).getTimezoneOffset();
    expect(offset).toBe(zone === "Europe/Paris" ? -60 : 300);
  });

  const localMidnight = (y: number, m: number, d: number) => new Date(y, m, d).toISOString();
  const at = (y: number, m: number, d: number, h: number, min = 0, s = 0, ms = 0) =>
    new Date(y, m, d, h, min, s, ms);

  it.each<[string, () => PromotionRules, () => Date, boolean]>([
    [
      "before the start day",
      () => ({ startDate: localMidnight(2026, 2, 10) }),
      () => at(2026, 2, 9, 23, 59),
      false,
    ],
    [
      "at the start",
      () => ({ startDate: localMidnight(2026, 2, 10) }),
      () => at(2026, 2, 10, 0, 0),
      true,
    ],
    [
      "through the last local day",
      () => ({ endDate: localMidnight(2026, 2, 31) }),
      () => at(2026, 2, 31, 23, 59, 59, 999),
      true,
    ],
    [
      "after the last local day",
      () => ({ endDate: localMidnight(2026, 2, 31) }),
      () => at(2026, 3, 1, 0, 0),
      false,
    ],
    [
      "a day across the daylight-saving change",
      () => ({ startDate: localMidnight(2026, 2, 29), endDate: localMidnight(2026, 2, 29) }),
      () => at(2026, 2, 29, 23, 30),
      true,
    ],
    [
      "date-only end is the local day",
      () => ({ endDate: "2026-03-31" }),
      () => at(2026, 2, 31, 22),
      true,
    ],
    [
      "date-only start is the local day",
      () => ({ startDate: "2026-03-10" }),
      () => at(2026, 2, 10, 0, 30),
      true,
    ],
    [
      "late Saturday counts as Saturday",
      () => ({ activeDays: [6] }),
      () => at(2026, 2, 14, 23, 30),
      true,
    ],
    [
      "Saturday and Sunday on a Sunday",
      () => ({ activeDays: [0, 6] }),
      () => at(2026, 2, 15, 0, 15),
      true,
    ],
    [
      "Saturday and Sunday on a Monday",
      () => ({ activeDays: [0, 6] }),
      () => at(2026, 2, 16, 0, 15),
      false,
    ],
    [
      "empty weekday list means every day",
      () => ({ activeDays: [] }),
      () => at(2026, 2, 16, 12),
      true,
    ],
    ["unreadable end date refuses", () => ({ endDate: "soon" }), () => at(2026, 2, 16, 12), false],
  ])("%s", (_name, rules, date, met) => {
    expect(isRuleMet(testPromotion({ rules: rules() }), ctx({ date: date() }))).toBe(met);
  });
});
