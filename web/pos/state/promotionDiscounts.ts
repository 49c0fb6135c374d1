import { numberOrZero, roundMajor } from "../core/minorUnits";
import type { DiscountResult, PromotionConfig, PromotionLine } from "../core/promotionTypes";

export function idList(value: unknown): string[] {
  return Array.isArray(value) ? value.map(String) : [];
}

/** Whether a line is named by the product or category list. */
export function isListed(
  line: PromotionLine,
  productIds: string[],
  categoryIds: string[],
): boolean {
  return (
    productIds.includes(String(line.id)) || categoryIds.includes(String(line.categoryId ?? ""))
  );
}

function discountType(config: PromotionConfig): "fixed" | "percent" {
  return config.discount_type === "fixed" ? "fixed" : "percent";
}

/** One line's discount: a fixed amount per unit never exceeds the line. */
function lineDiscount(line: PromotionLine, type: "fixed" | "percent", value: number): number {
  const total = numberOrZero(line.totalPrice);
  if (type === "fixed") {
    return Math.min(value * numberOrZero(line.quantity), total);
  }
  return (total * value) / 100;
}

export function formatDiscount(amount: number): string {
  return roundMajor(amount).toFixed(2);
}

export function calculateProductDiscount(
  config: PromotionConfig,
  items: PromotionLine[],
): DiscountResult {
  const productIds = idList(config.applicableProductIds);
  const categoryIds = idList(config.applicableCategoryIds);
  const type = discountType(config);
  const value = numberOrZero(config.value);
  const everyLine = productIds.length === 0 && categoryIds.length === 0;

  let amount = 0;
  const parts: string[] = [];
  for (const line of items) {
    if (!everyLine && !isListed(line, productIds, categoryIds)) continue;
    const discount = lineDiscount(line, type, value);
    amount += discount;
    if (discount > 0) {
      parts.push(`${line.name} x${line.quantity} (-${formatDiscount(discount)})`);
    }
  }

  const label = type === "fixed" ? `-${value}` : `${value}% off`;
  return {
    amount,
    details:
      parts.length > 0
        ? `${label}: ${parts.join(", ")}`
        : `${label} product discount (no matching items)`,
  };
}

export function calculateCoupon(
  config: PromotionConfig,
  items: PromotionLine[],
  subtotal: number,
): DiscountResult {
  const productIds = idList(config.applicableProductIds);
  const categoryIds = idList(config.applicableCategoryIds);
  const type = discountType(config);
  const value = numberOrZero(config.value);
  const head = `Coupon "${config.couponCode || "???"}"`;

  if (productIds.length === 0 && categoryIds.length === 0) {
    return type === "fixed"
      ? { amount: value, details: `${head}: -${value} (flat)` }
      : {
          amount: (numberOrZero(subtotal) * value) / 100,
          details: `${head}: ${value}% off`,
        };
  }

  const matched = items.filter((line) => isListed(line, productIds, categoryIds));
  const amount = matched.reduce((sum, line) => sum + lineDiscount(line, type, value), 0);
  const label = type === "fixed" ? ` (-${value})` : ` (${value}%)`;
  const names = matched.map((line) => `${line.name} x${line.quantity}`);
  return {
    amount,
    details:
      names.length > 0
        ? `${head}${label}: ${names.join(", ")}`
        : `${head}${label}: no matching items`,
  };
}
