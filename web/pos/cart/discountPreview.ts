// The manual discount dialog's preview: the cart's figures as they would be with the typed value.
import { computeOrderTotals, type OrderTotals } from "../orders/orderTotals";
import type { DiscountType } from "../state/usePosStore";

export interface DiscountPreviewSource {
  subtotal: number;
  discountType: DiscountType;
  appliedPromotions: readonly { promotionId: string; discountAmount: number }[];
  loyaltyRedeemValue: number;
}

/** The decimal a typed value stands for; 0 when empty or not a number. */
export const typedDiscount = (text: string): number => {
  const value = Number.parseFloat(text.replace(",", "."));
  return Number.isFinite(value) ? value : 0;
};

/** A percentage above 100 takes more than the cart: refused, where it was quietly capped. */
export const discountAboveWhole = (type: DiscountType, text: string): boolean =>
  type === "%" && typedDiscount(text) > 100;

export function discountPreview(
  source: DiscountPreviewSource,
  text: string,
  // The invoice settings, as the cart's own totals read them.
  tax: { taxRate?: number | string; showTax?: boolean },
): OrderTotals {
  const rate = Number(tax.taxRate) || 0;
  return computeOrderTotals({
    lines: [{ total: source.subtotal }],
    manualDiscount: {
      type: source.discountType === "%" ? "percent" : "amount",
      value: typedDiscount(text),
    },
    promoDiscounts: source.appliedPromotions.map((p) => ({
      promotionId: p.promotionId,
      amount: p.discountAmount,
    })),
    loyaltyRedeemValue: source.loyaltyRedeemValue,
    tax: { rate, enabled: tax.showTax === true && rate > 0 },
  });
}
