// The cart's figures, memoised in one entry: recomputed only when the lines or promotions are
// other lists, or a discount, the loyalty value or the tax setting changed.
import { useSettingsStore } from "../../settings/useSettingsStore";
import type { CartLine } from "./cartLines";
import { computeOrderTotals, type OrderTotals } from "../orders/orderTotals";
import type { AppliedPromotion } from "../promotions/promotionTypes";

/** What the cart's figures depend on. */
export interface TotalsSource {
  orderItems: CartLine[];
  appliedPromotions: AppliedPromotion[];
  discountType: "%" | "$";
  cartDiscount: number;
  loyaltyRedeemValue: number;
}

interface TotalsMemo {
  items: CartLine[];
  promotions: AppliedPromotion[];
  discountType: "%" | "$";
  cartDiscount: number;
  loyalty: number;
  rate: number;
  showTax: boolean;
  totals: OrderTotals;
}

let memo: TotalsMemo | null = null;

/** The cart's figures; one memo entry, so every selector of a render reads the same result. */
export function cartTotals(s: TotalsSource): OrderTotals {
  const invoice = useSettingsStore.getState().invoiceSettings;
  const rate = Number(invoice?.taxRate) || 0;
  const showTax = invoice?.showTax === true;
  if (
    memo &&
    memo.items === s.orderItems &&
    memo.promotions === s.appliedPromotions &&
    memo.discountType === s.discountType &&
    memo.cartDiscount === s.cartDiscount &&
    memo.loyalty === s.loyaltyRedeemValue &&
    memo.rate === rate &&
    memo.showTax === showTax
  )
    return memo.totals;
  const totals = computeOrderTotals({
    lines: s.orderItems.map((l) => ({ total: l.totalPrice })),
    manualDiscount: { type: s.discountType === "%" ? "percent" : "amount", value: s.cartDiscount },
    promoDiscounts: s.appliedPromotions.map((p) => ({
      promotionId: p.promotionId,
      amount: p.discountAmount,
    })),
    loyaltyRedeemValue: s.loyaltyRedeemValue,
    tax: { rate, enabled: showTax },
  });
  memo = {
    items: s.orderItems,
    promotions: s.appliedPromotions,
    discountType: s.discountType,
    cartDiscount: s.cartDiscount,
    loyalty: s.loyaltyRedeemValue,
    rate,
    showTax,
    totals,
  };
  return totals;
}
