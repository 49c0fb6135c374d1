import { numberOrZero } from "../core/minorUnits";
import { idList, isListed } from "./promotionDiscounts";
import type { DiscountResult, PromotionConfig, PromotionLine } from "../core/promotionTypes";

interface Unit {
  name: string;
  price: number;
}

function wholeCount(value: unknown): number {
  const n = Math.floor(numberOrZero(value));
  return n > 0 ? n : 0;
}

/** Percentage off each free unit: absent means free; never more than the unit. */
function getPercentage(config: PromotionConfig): number {
  const raw = config.yDiscountPercent;
  if (raw === undefined || raw === null || !Number.isFinite(Number(raw))) {
    return 100;
  }
  return Math.min(100, Math.max(0, Number(raw)));
}

/**
 * Groups the matching units dearest first; in each full group of buy + get
 * units the cheapest `get` ones are discounted, so the guest always pays for
 * the dearer items.
 */
export function calculateBXGY(config: PromotionConfig, items: PromotionLine[]): DiscountResult {
  const buy = wholeCount(config.buyQty);
  const get = wholeCount(config.getQty);
  if (buy === 0 || get === 0) {
    return { amount: 0, details: "Buy X Get Y: missing buyQty/getQty" };
  }

  const productIds = idList(config.applicableProductIds);
  const categoryIds = idList(config.applicableCategoryIds);
  const everyLine = productIds.length === 0 && categoryIds.length === 0;

  const units: Unit[] = [];
  for (const line of items) {
    if (!everyLine && !isListed(line, productIds, categoryIds)) continue;
    const quantity = numberOrZero(line.quantity);
    const count = Math.floor(quantity);
    if (count <= 0) continue;
    const price = numberOrZero(line.totalPrice) / quantity;
    for (let i = 0; i < count; i++) units.push({ name: line.name, price });
  }

  const size = buy + get;
  if (units.length < size) {
    return {
      amount: 0,
      details: `Buy ${buy} Get ${get}: Need ${size} items, have ${units.length}`,
    };
  }

  // Array sort is stable, so equal prices keep the line order.
  units.sort((a, b) => b.price - a.price);
  const percentage = getPercentage(config);
  const groups = Math.floor(units.length / size);
  let amount = 0;
  const names: string[] = [];
  for (let g = 0; g < groups; g++) {
    for (let k = (g + 1) * size - get; k < (g + 1) * size; k++) {
      amount += (units[k].price * percentage) / 100;
      names.push(units[k].name);
    }
  }

  const label =
    percentage === 100 ? `Buy ${buy} Get ${get} FREE` : `Buy ${buy} Get ${get} ${percentage}% off`;
  return { amount, details: `${label}: ${names.join(", ")}` };
}
