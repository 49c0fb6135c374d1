import type { Promotion } from "../../core/promotionTypes";

/** An active, auto-applied, stackable discount of 1 with no rules or limits; tests override what they look at. */
export function testPromotion(fields: Partial<Promotion> = {}): Promotion {
  return {
    id: "p1",
    name: "Test",
    isActive: true,
    type: "discount_fixed",
    config: { value: 1 },
    rules: {},
    autoApply: true,
    priority: 0,
    stackable: true,
    usage_limit: 0,
    usage_count: 0,
    usage_per_customer: 0,
    ...fields,
  };
}
