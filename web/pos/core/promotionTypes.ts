export const PROMOTION_TYPES = [
  "discount_fixed",
  "discount_percent",
  "product_discount",
  "coupon",
  "buy_x_get_y",
] as const;

export type PromotionType = (typeof PROMOTION_TYPES)[number];

/** How the discount is computed. Keys the editor does not know are kept. */
export interface PromotionConfig {
  value?: number;
  discount_type?: "fixed" | "percent";
  couponCode?: string;
  applicableProductIds?: string[];
  applicableCategoryIds?: string[];
  buyQty?: number;
  getQty?: number;
  /** Taken off each "get" unit; absent means 100 (free). */
  yDiscountPercent?: number;
  [key: string]: unknown;
}

/** When a promotion may apply; every key optional. */
export interface PromotionRules {
  startDate?: string;
  endDate?: string;
  /** 0 = Sunday … 6 = Saturday. */
  activeDays?: number[];
  minOrderAmount?: number;
  applicableOrderTypes?: string[];
  allowedCustomerIds?: string[];
  [key: string]: unknown;
}

export interface Promotion {
  id: string;
  name: string;
  isActive: boolean;
  /** One of PROMOTION_TYPES; a record of another type applies nothing. */
  type: PromotionType | (string & {});
  config: PromotionConfig;
  rules: PromotionRules;
  autoApply: boolean;
  priority: number;
  stackable: boolean;
  /** 0 = unlimited. */
  usage_limit: number;
  usage_count: number;
  /** Per customer, or per terminal without a customer; 0 = unlimited. */
  usage_per_customer: number;
}

/** A cart line as the engine reads it; amounts in major units. */
export interface PromotionLine {
  id: string;
  categoryId?: string;
  name: string;
  quantity: number;
  /** The line amount, add-ons included; a weighed line has quantity 1. */
  totalPrice: number;
}

export interface EvaluationContext {
  orderItems: PromotionLine[];
  subtotal: number;
  /** "dine-in" when none is chosen. */
  orderType?: string;
  customerId?: string | null;
  manualCouponCode?: string | null;
  /** Uses per promotion id by this customer, or by this terminal without one. */
  customerUsages?: Record<string, number>;
  /** Now when absent. */
  date?: Date;
}

export interface AppliedPromotion {
  promotionId: string;
  name: string;
  type: string;
  /** Major units, rounded to whole minor units. */
  discountAmount: number;
  details: string;
  couponCode?: string;
}

/** What each discount computation gives: an unrounded major amount and its text. */
export interface DiscountResult {
  amount: number;
  details: string;
}
