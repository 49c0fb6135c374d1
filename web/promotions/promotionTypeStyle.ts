import { Banknote, Gift, Package, Percent, Ticket, type LucideIcon } from "lucide-react";
import type { PromotionType } from "../pos/core/promotionTypes";

/** Each type's label (key and English), icon and colour, as the list and the dialog show it. */
export const TYPE_LABELS: Record<
  PromotionType,
  { key: string; text: string; icon: LucideIcon; colour: string }
> = {
  discount_fixed: {
    key: "promo_type_fixed",
    text: "Fixed Discount",
    icon: Banknote,
    colour: "bg-blue-100 text-blue-600",
  },
  discount_percent: {
    key: "promo_type_percent",
    text: "Percentage Discount",
    icon: Percent,
    colour: "bg-emerald-100 text-emerald-600",
  },
  product_discount: {
    key: "promo_type_products",
    text: "Product Specific",
    icon: Package,
    colour: "bg-amber-100 text-amber-600",
  },
  coupon: {
    key: "promo_type_coupon",
    text: "Coupon Code",
    icon: Ticket,
    colour: "bg-purple-100 text-purple-600",
  },
  buy_x_get_y: {
    key: "promo_type_bxgy",
    text: "Buy X Get Y",
    icon: Gift,
    colour: "bg-rose-100 text-rose-600",
  },
};

/** A record of a type this build does not know is drawn as a fixed discount. */
export const typeStyle = (type: string) =>
  TYPE_LABELS[type as PromotionType] ?? TYPE_LABELS.discount_fixed;
