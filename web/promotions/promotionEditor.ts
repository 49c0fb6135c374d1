// What the promotions editor shows and writes: the dialog's draft, the record values it saves,
// and the list's filters, search, counters, order and value texts.
import { startOfDay } from "date-fns";
import { parseNumberText } from "../ui";
import type { PromotionFilters, PromotionValues } from "../pos/state/promotionsApi";
import { parseInstant } from "../pos/state/promotionRules";
import {
  PROMOTION_TYPES,
  type Promotion,
  type PromotionConfig,
  type PromotionRules,
  type PromotionType,
} from "../pos/core/promotionTypes";

export const PROMOTION_RIGHTS = {
  view: "promotions.view",
  create: "promotions.create",
  edit: "promotions.edit",
  delete: "promotions.delete",
} as const;

export const ORDER_TYPES = ["dine-in", "takeaway", "delivery"] as const;
export type OrderTypeChoice = "all" | (typeof ORDER_TYPES)[number];

export type DiscountType = "fixed" | "percent";

/** The dialog's fields as typed; numbers stay text until saved so any entry can be read. */
export interface PromotionDraft {
  name: string;
  type: PromotionType;
  isActive: boolean;
  autoApply: boolean;
  stackable: boolean;
  priority: string;
  usageLimit: string;
  usagePerCustomer: string;
  value: string;
  /** Absent until the toggle is used on a record that never had one (shown as percent). */
  discountType?: DiscountType;
  couponCode: string;
  buyQty: string;
  getQty: string;
  productIds: string[];
  minOrderAmount: string;
  orderType: OrderTypeChoice;
  startDate?: Date;
  endDate?: Date;
  /** The loaded objects: keys the dialog does not edit are written back as they were. */
  config: PromotionConfig;
  rules: PromotionRules;
}

const numberText = (value: unknown, blankWhenZero: boolean): string => {
  const n = typeof value === "number" ? value : Number(value);
  if (value === undefined || value === null || value === "" || !Number.isFinite(n)) return "";
  return blankWhenZero && n === 0 ? "" : String(n);
};

const isPromotionType = (type: string): type is PromotionType =>
  (PROMOTION_TYPES as readonly string[]).includes(type);

const localDay = (text: unknown): Date | undefined => {
  const instant = parseInstant(text);
  return instant ? startOfDay(instant) : undefined;
};

/** The dialog's fields for a promotion, or the defaults of a new one. */
export function draftOf(promotion: Promotion | null): PromotionDraft {
  if (!promotion) {
    return {
      name: "",
      type: "discount_fixed",
      isActive: true,
      autoApply: true,
      stackable: true,
      priority: "1",
      usageLimit: "",
      usagePerCustomer: "",
      value: "",
      couponCode: "",
      buyQty: "",
      getQty: "",
      productIds: [],
      minOrderAmount: "",
      orderType: "all",
      config: { value: 0 },
      rules: {},
    };
  }
  const config = promotion.config ?? {};
  const rules = promotion.rules ?? {};
  const firstType = Array.isArray(rules.applicableOrderTypes) ? rules.applicableOrderTypes[0] : "";
  return {
    name: promotion.name,
    type: isPromotionType(promotion.type) ? promotion.type : "discount_fixed",
    isActive: promotion.isActive,
    autoApply: promotion.autoApply,
    stackable: promotion.stackable,
    priority: numberText(promotion.priority, false),
    usageLimit: numberText(promotion.usage_limit, true),
    usagePerCustomer: numberText(promotion.usage_per_customer, true),
    value: numberText(config.value, true),
    discountType:
      config.discount_type === "fixed" || config.discount_type === "percent"
        ? config.discount_type
        : undefined,
    couponCode: typeof config.couponCode === "string" ? config.couponCode : "",
    buyQty: numberText(config.buyQty, false),
    getQty: numberText(config.getQty, false),
    productIds: Array.isArray(config.applicableProductIds)
      ? config.applicableProductIds.map(String)
      : [],
    minOrderAmount: numberText(rules.minOrderAmount, true),
    orderType: (ORDER_TYPES as readonly string[]).includes(String(firstType))
      ? (firstType as OrderTypeChoice)
      : "all",
    startDate: localDay(rules.startDate),
    endDate: localDay(rules.endDate),
    config,
    rules,
  };
}

/** A whole number; a fraction is dropped. No number, or 0, is 1. */
export function parsePriority(text: string): number {
  const n = Math.trunc(parseNumberText(text) ?? 0);
  return n === 0 ? 1 : n;
}

/** A whole count of at least 0; a fraction is dropped and no number is 0. */
export function parseCount(text: string): number {
  return Math.max(0, Math.trunc(parseNumberText(text) ?? 0));
}

/** An amount or a percentage; no number is 0. */
export function parseAmount(text: string): number {
  return parseNumberText(text) ?? 0;
}

/** Product-specific and coupon values are capped at 100 while they are percentages. */
export function capsPercent(draft: Pick<PromotionDraft, "type" | "discountType">): boolean {
  return (
    (draft.type === "product_discount" || draft.type === "coupon") && draft.discountType !== "fixed"
  );
}

/** The value field after an entry: above 100 becomes 100 where the value is a percentage. */
export function withValue(draft: PromotionDraft, text: string): PromotionDraft {
  const n = parseNumberText(text);
  return { ...draft, value: capsPercent(draft) && n !== null && n > 100 ? "100" : text };
}

/** The "%" / currency toggle: percent lowers the value to at most 100. */
export function withDiscountType(
  draft: PromotionDraft,
  discountType: DiscountType,
): PromotionDraft {
  const next = { ...draft, discountType };
  return discountType === "percent" ? withValue(next, draft.value) : next;
}

export function withType(draft: PromotionDraft, type: PromotionType): PromotionDraft {
  const next = { ...draft, type };
  return capsPercent(next) ? withValue(next, draft.value) : next;
}

function setOrDrop(target: Record<string, unknown>, key: string, value: unknown, keep: boolean) {
  if (keep) target[key] = value;
  else delete target[key];
}

/** The `config` the dialog writes for its type, over the loaded one. */
export function configOf(draft: PromotionDraft): PromotionConfig {
  const config: PromotionConfig = { ...draft.config };
  const value = parseAmount(draft.value);
  switch (draft.type) {
    case "discount_fixed":
      Object.assign(config, { value, discount_type: "fixed" });
      break;
    case "discount_percent":
      Object.assign(config, { value, discount_type: "percent" });
      break;
    case "product_discount":
    case "coupon":
      config.value = capsPercent(draft) ? Math.min(value, 100) : value;
      if (draft.discountType) config.discount_type = draft.discountType;
      if (draft.type === "coupon") config.couponCode = draft.couponCode.toUpperCase();
      break;
    case "buy_x_get_y":
      config.buyQty = parseCount(draft.buyQty);
      config.getQty = parseCount(draft.getQty);
      break;
  }
  // A coupon offers no product choice, so a selection made under another type stays.
  setOrDrop(config, "applicableProductIds", [...draft.productIds], draft.productIds.length > 0);
  const categories = draft.config.applicableCategoryIds;
  setOrDrop(
    config,
    "applicableCategoryIds",
    categories,
    Array.isArray(categories) && categories.length > 0,
  );
  return config;
}

/** The `rules` the dialog writes; dates are local midnights as UTC ISO text. */
export function rulesOf(draft: PromotionDraft): PromotionRules {
  const rules: PromotionRules = { ...draft.rules };
  const minimum = parseAmount(draft.minOrderAmount);
  setOrDrop(rules, "minOrderAmount", minimum, minimum !== 0);
  setOrDrop(rules, "applicableOrderTypes", [draft.orderType], draft.orderType !== "all");
  const day = (date: Date | undefined) => (date ? startOfDay(date).toISOString() : undefined);
  setOrDrop(rules, "startDate", day(draft.startDate), draft.startDate !== undefined);
  setOrDrop(rules, "endDate", day(draft.endDate), draft.endDate !== undefined);
  return rules;
}

export const canSave = (draft: PromotionDraft): boolean => draft.name.trim() !== "";

/** What the dialog hands to `onSave`: the name as typed, the rest normalised. */
export function valuesOf(draft: PromotionDraft): PromotionValues {
  return {
    name: draft.name,
    type: draft.type,
    isActive: draft.isActive,
    autoApply: draft.autoApply,
    priority: parsePriority(draft.priority),
    stackable: draft.stackable,
    usage_limit: parseCount(draft.usageLimit),
    usage_per_customer: parseCount(draft.usagePerCustomer),
    config: configOf(draft),
    rules: rulesOf(draft),
  };
}

// ---- The list ----

export type Tristate = "all" | "yes" | "no";

export interface ListFilters {
  type: "all" | PromotionType;
  isActive: Tristate;
  isExpired: Tristate;
  isUsed: Tristate;
}

export const NO_FILTERS: ListFilters = {
  type: "all",
  isActive: "all",
  isExpired: "all",
  isUsed: "all",
};

const flag = (state: Tristate): boolean | undefined =>
  state === "all" ? undefined : state === "yes";

/** The filters as `getAll` takes them: `all` is absent. */
export function apiFilters(filters: ListFilters): PromotionFilters {
  const out: PromotionFilters = {};
  if (filters.type !== "all") out.type = filters.type;
  for (const key of ["isActive", "isExpired", "isUsed"] as const) {
    const value = flag(filters[key]);
    if (value !== undefined) out[key] = value;
  }
  return out;
}

export const anyFilter = (filters: ListFilters): boolean =>
  Object.values(filters).some((value) => value !== "all");

/** Case-insensitive, in the name or the type identifier, on the loaded list. */
export function searchPromotions(list: readonly Promotion[], text: string): Promotion[] {
  const needle = text.trim().toLowerCase();
  if (!needle) return [...list];
  return list.filter(
    (p) => p.name.toLowerCase().includes(needle) || p.type.toLowerCase().includes(needle),
  );
}

export function promotionStats(list: readonly Promotion[]) {
  return {
    total: list.length,
    active: list.filter((p) => p.isActive).length,
    coupons: list.filter((p) => p.type === "coupon").length,
    bxgy: list.filter((p) => p.type === "buy_x_get_y").length,
  };
}

/** Highest priority first; equal priorities keep the loaded order. */
export function byPriority(list: readonly Promotion[]): Promotion[] {
  return list
    .map((p, index) => ({ p, index }))
    .sort((a, b) => (b.p.priority || 0) - (a.p.priority || 0) || a.index - b.index)
    .map(({ p }) => p);
}

const VALUE_TYPES = ["discount_fixed", "discount_percent", "product_discount", "coupon"];

/** "10 DA" or "15%"; none for a type without a value. */
export function valueText(promotion: Promotion, currencySymbol: string): string | null {
  if (!VALUE_TYPES.includes(promotion.type)) return null;
  const value = promotion.config?.value ?? 0;
  const discountType = promotion.config?.discount_type;
  const inCurrency =
    promotion.type === "discount_fixed" ||
    (promotion.type !== "discount_percent" && !!discountType && discountType !== "percent");
  return inCurrency ? `${value} ${currencySymbol}` : `${value}%`;
}

export interface UsageShown {
  limited: boolean;
  reached: boolean;
  /** The bar's width in percent. */
  width: number;
}

export function usageOf(promotion: Pick<Promotion, "usage_count" | "usage_limit">): UsageShown {
  const limit = promotion.usage_limit || 0;
  const count = promotion.usage_count || 0;
  if (limit <= 0) return { limited: false, reached: false, width: 0 };
  return { limited: true, reached: count >= limit, width: Math.min(100, (count / limit) * 100) };
}

/** "discount_fixed" → "discount fixed", shown capitalised. */
export const typeWords = (type: string): string => type.replace("_", " ");
