import { calculateBXGY } from "./buyXGetY";
import { numberOrZero, toMajor, toMinor } from "../core/minorUnits";
import { calculateCoupon, calculateProductDiscount, idList } from "./promotionDiscounts";
import { isRuleMet } from "./promotionRules";
import type {
  AppliedPromotion,
  DiscountResult,
  EvaluationContext,
  Promotion,
} from "../core/promotionTypes";

function normaliseCode(code: unknown): string {
  return typeof code === "string" ? code.trim().toUpperCase() : "";
}

function hasItemList(promotion: Promotion): boolean {
  const config = promotion.config ?? {};
  return (
    idList(config.applicableProductIds).length > 0 ||
    idList(config.applicableCategoryIds).length > 0
  );
}

function isConsidered(promotion: Promotion, context: EvaluationContext) {
  if (promotion.type === "coupon") {
    const typed = normaliseCode(context.manualCouponCode);
    return typed !== "" && typed === normaliseCode(promotion.config?.couponCode);
  }
  return promotion.autoApply === true;
}

function discountFor(promotion: Promotion, context: EvaluationContext): DiscountResult {
  const config = promotion.config ?? {};
  const items = context.orderItems;
  switch (promotion.type) {
    case "discount_fixed": {
      if (hasItemList(promotion)) {
        return calculateProductDiscount({ ...config, discount_type: "fixed" }, items);
      }
      const value = numberOrZero(config.value);
      return { amount: value, details: `Fixed discount: -${value} (Global)` };
    }
    case "discount_percent": {
      if (hasItemList(promotion)) {
        return calculateProductDiscount({ ...config, discount_type: "percent" }, items);
      }
      const value = numberOrZero(config.value);
      return {
        amount: (numberOrZero(context.subtotal) * value) / 100,
        details: `${value}% off entire order`,
      };
    }
    case "product_discount":
      return calculateProductDiscount(config, items);
    case "coupon":
      return calculateCoupon(config, items, context.subtotal);
    case "buy_x_get_y":
      return calculateBXGY(config, items);
    default:
      return { amount: 0, details: "" };
  }
}

/**
 * The promotions that apply to a cart, in the order they were applied.
 * Highest priority first; a non-stackable promotion that applies ends the
 * evaluation, and the amounts together never exceed the subtotal.
 */
export function evaluate(promotions: Promotion[], context: EvaluationContext): AppliedPromotion[] {
  const items = Array.isArray(context.orderItems) ? context.orderItems : [];
  const subtotal = toMinor(context.subtotal);
  if (items.length === 0 || subtotal <= 0) return [];
  const ctx: EvaluationContext = {
    ...context,
    orderItems: items,
    date: context.date ?? new Date(),
  };

  // Array sort is stable: equal priorities keep the data server's order.
  const candidates = (Array.isArray(promotions) ? promotions : [])
    .filter((p) => p && p.isActive === true)
    .sort((a, b) => numberOrZero(b.priority) - numberOrZero(a.priority));

  const applied: AppliedPromotion[] = [];
  let used = 0;
  for (const promotion of candidates) {
    if (!isConsidered(promotion, ctx)) continue;
    if (!isRuleMet(promotion, ctx)) continue;

    const { amount, details } = discountFor(promotion, ctx);
    // Rounded before the cap, in minor units, so the sum can never pass the subtotal.
    const discount = Math.min(toMinor(amount), Math.max(0, subtotal - used));
    if (discount <= 0) continue;

    const entry: AppliedPromotion = {
      promotionId: promotion.id,
      name: promotion.name,
      type: promotion.type,
      discountAmount: toMajor(discount),
      details,
    };
    if (promotion.type === "coupon") {
      entry.couponCode = String(promotion.config?.couponCode ?? "");
    }
    applied.push(entry);
    used += discount;
    if (promotion.stackable === false) break;
  }
  return applied;
}

/** Whether two evaluations applied the same promotions with the same amounts and texts. */
function samePromotions(a: readonly AppliedPromotion[], b: readonly AppliedPromotion[]): boolean {
  return (
    a.length === b.length &&
    a.every((p, i) => {
      const q = b[i];
      return (
        p.promotionId === q.promotionId &&
        p.name === q.name &&
        p.type === q.type &&
        p.discountAmount === q.discountAmount &&
        p.details === q.details &&
        p.couponCode === q.couponCode
      );
    })
  );
}

export const PromotionEngine = {
  evaluate,
  isRuleMet,
  calculateProductDiscount,
  calculateCoupon,
  calculateBXGY,
  samePromotions,
};
