// The cart's figures, memoised in one entry: recomputed only when the lines or promotions are
// other lists, or a discount, the loyalty value, the delivery fee or the tax setting changed.
import { useSettingsStore } from "../../settings/useSettingsStore";
import type { CartLine } from "../orders/cartLines";
import { toMajor, toMinor } from "../core/minorUnits";
import { computeOrderTotals, type OrderTotals } from "../orders/orderTotals";
import type { AppliedPromotion } from "../core/promotionTypes";

/** What the cart's figures depend on. */
export interface TotalsSource {
  orderItems: CartLine[];
  appliedPromotions: AppliedPromotion[];
  discountType: "%" | "$";
  cartDiscount: number;
  loyaltyRedeemValue: number;
  /** A restored online delivery's fee, owed on top of the total. */
  deliveryFee?: number;
}

interface TotalsMemo {
  items: CartLine[];
  promotions: AppliedPromotion[];
  discountType: "%" | "$";
  cartDiscount: number;
  loyalty: number;
  fee: number;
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
    memo.fee === (s.deliveryFee ?? 0) &&
    memo.rate === rate &&
    memo.showTax === showTax
  )
    return memo.totals;
  const figures = computeOrderTotals({
    lines: s.orderItems.map((l) => ({ total: l.totalPrice })),
    manualDiscount: { type: s.discountType === "%" ? "percent" : "amount", value: s.cartDiscount },
    promoDiscounts: s.appliedPromotions.map((p) => ({
      promotionId: p.promotionId,
      amount: p.discountAmount,
    })),
    loyaltyRedeemValue: s.loyaltyRedeemValue,
    tax: { rate, enabled: showTax },
  });
  const fee = toMinor(s.deliveryFee ?? 0);
  const totals = fee
    ? {
        ...figures,
        total: toMajor(toMinor(figures.total) + fee),
        grandTotal: toMajor(toMinor(figures.grandTotal) + fee),
        balance: toMajor(toMinor(figures.balance) + fee),
      }
    : figures;
  memo = {
    items: s.orderItems,
    promotions: s.appliedPromotions,
    discountType: s.discountType,
    cartDiscount: s.cartDiscount,
    loyalty: s.loyaltyRedeemValue,
    fee: s.deliveryFee ?? 0,
    rate,
    showTax,
    totals,
  };
  return totals;
}
