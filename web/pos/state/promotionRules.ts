import { numberOrZero, toMinor } from "../core/minorUnits";
import type { EvaluationContext, Promotion } from "../core/promotionTypes";

function refuse(promotion: Pick<Promotion, "name">, reason: string): false {
  console.debug(`[PromotionEngine] ${promotion.name}: ${reason}`);
  return false;
}

function nonEmptyList(value: unknown): unknown[] | null {
  return Array.isArray(value) && value.length > 0 ? value : null;
}

export function parseInstant(text: unknown): Date | null {
  if (typeof text !== "string" || text.trim() === "") return null;
  // A bare calendar day is that local day, not midnight UTC.
  const day = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text.trim());
  const d = day ? new Date(Number(day[1]), Number(day[2]) - 1, Number(day[3])) : new Date(text);
  return Number.isNaN(d.getTime()) ? null : d;
}

/**
 * Whether a promotion may apply in this context. The first failing test
 * decides; usage limits come first so an exhausted promotion is never shown.
 */
export function isRuleMet(promotion: Promotion, context: EvaluationContext): boolean {
  const limit = numberOrZero(promotion.usage_limit);
  const count = numberOrZero(promotion.usage_count);
  if (limit > 0 && count >= limit) {
    return refuse(promotion, `usage limit reached (${count}/${limit})`);
  }

  const perCustomer = numberOrZero(promotion.usage_per_customer);
  const used = numberOrZero(context.customerUsages?.[promotion.id]);
  if (perCustomer > 0 && used >= perCustomer) {
    return refuse(promotion, `per-customer limit reached (${used}/${perCustomer})`);
  }

  const rules = promotion.rules;
  if (!rules || typeof rules !== "object") return true;

  const now = context.date ?? new Date();

  if (rules.startDate) {
    const start = parseInstant(rules.startDate);
    // An unreadable date must not turn a dated promotion into an always-on one.
    if (!start) return refuse(promotion, `unreadable startDate`);
    if (now < start) return refuse(promotion, "not started yet");
  }

  if (rules.endDate) {
    const end = parseInstant(rules.endDate);
    if (!end) return refuse(promotion, `unreadable endDate`);
    // Valid through the whole last local day.
    end.setHours(23, 59, 59, 999);
    if (now > end) return refuse(promotion, "expired");
  }

  const days = nonEmptyList(rules.activeDays);
  if (days && !days.map(Number).includes(now.getDay())) {
    return refuse(promotion, `not active on weekday ${now.getDay()}`);
  }

  const minOrder = toMinor(rules.minOrderAmount);
  if (minOrder > 0 && toMinor(context.subtotal) < minOrder) {
    return refuse(promotion, "below the minimum order amount");
  }

  const orderTypes = nonEmptyList(rules.applicableOrderTypes);
  const orderType = context.orderType || "dine-in";
  if (orderTypes && !orderTypes.includes(orderType)) {
    return refuse(promotion, `not for order type ${orderType}`);
  }

  const customers = nonEmptyList(rules.allowedCustomerIds);
  if (customers && !(context.customerId && customers.includes(context.customerId))) {
    return refuse(promotion, "customer not allowed");
  }

  return true;
}
