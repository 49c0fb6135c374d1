import type { RecordModel } from "pocketbase";
import { num } from "../../shell/recordFields";
import { pb } from "../../shell/pb";
import { safeUnsubscribe } from "../../shell/sync/safeUnsubscribe";

export interface LoyaltySettings {
  id: string;
  enabled: boolean;
  earnRate: number;
  redeemRate: number;
  minRedeemPoints: number;
  maxRedeemPerOrder: number;
  reservationTtlMinutes: number;
  expirationEnabled: boolean;
  expirationDays: number;
  showOnReceipt: boolean;
  printRemainingPoints: boolean;
  version: number;
  earnIncludeTax: boolean;
  earnIncludeServiceCharge: boolean;
  earnIncludeDelivery: boolean;
  earnAfterCoupons: boolean;
  earnAfterManualDiscounts: boolean;
  earnProductMode: string;
  earnProductIds: string[];
  earnCategoryIds: string[];
  redeemProductMode: string;
  redeemProductIds: string[];
  redeemCategoryIds: string[];
  excludeGiftCards: boolean;
  earnEligiblePaymentMethods: string[];
  redeemEligiblePaymentMethods: string[];
}

type Kind = "bool" | "number" | "text" | "ids";
type SettingsField = Exclude<keyof LoyaltySettings, "id">;

// Object field, record field, kind, value when absent.
const FIELDS: [SettingsField, string, Kind, unknown][] = [
  ["enabled", "enabled", "bool", false],
  ["earnRate", "earn_rate", "number", 1],
  ["redeemRate", "redeem_rate", "number", 1],
  ["minRedeemPoints", "min_redeem_points", "number", 0],
  ["maxRedeemPerOrder", "max_redeem_per_order", "number", 0],
  ["reservationTtlMinutes", "reservation_ttl_minutes", "number", 30],
  ["expirationEnabled", "expiration_enabled", "bool", false],
  ["expirationDays", "expiration_days", "number", 365],
  ["showOnReceipt", "show_on_receipt", "bool", true],
  ["printRemainingPoints", "print_remaining_points", "bool", true],
  ["version", "version", "number", 1],
  ["earnIncludeTax", "earn_include_tax", "bool", false],
  ["earnIncludeServiceCharge", "earn_include_service_charge", "bool", false],
  ["earnIncludeDelivery", "earn_include_delivery", "bool", false],
  ["earnAfterCoupons", "earn_after_coupons", "bool", true],
  ["earnAfterManualDiscounts", "earn_after_manual_discounts", "bool", true],
  ["earnProductMode", "earn_product_mode", "text", "all"],
  ["earnProductIds", "earn_product_ids", "ids", []],
  ["earnCategoryIds", "earn_category_ids", "ids", []],
  ["redeemProductMode", "redeem_product_mode", "text", "all"],
  ["redeemProductIds", "redeem_product_ids", "ids", []],
  ["redeemCategoryIds", "redeem_category_ids", "ids", []],
  ["excludeGiftCards", "exclude_gift_cards", "bool", true],
  ["earnEligiblePaymentMethods", "earn_eligible_payment_methods", "ids", []],
  ["redeemEligiblePaymentMethods", "redeem_eligible_payment_methods", "ids", []],
];

function read(value: unknown, kind: Kind, fallback: unknown): unknown {
  if (value === undefined || value === null) return fallback;
  switch (kind) {
    case "bool":
      return typeof value === "boolean" ? value : fallback;
    case "number":
      return value === "" ? fallback : num(value);
    case "text":
      return typeof value === "string" && value ? value : fallback;
    case "ids":
      return Array.isArray(value) ? value.map((v) => String(v)) : [];
  }
}

export function toLoyaltySettings(r: RecordModel): LoyaltySettings {
  const out: Record<string, unknown> = { id: r.id };
  for (const [field, recordField, kind, fallback] of FIELDS) {
    out[field] = read(r[recordField], kind, fallback);
  }
  return out as unknown as LoyaltySettings;
}

const rows = () => pb.collection("loyalty_settings");

async function firstRow(): Promise<RecordModel | null> {
  const page = await rows().getList(1, 1, { requestKey: null });
  return page.items[0] ?? null;
}

export const loyaltySettingsApi = {
  /** The one settings row, or null when it does not exist. */
  async get(): Promise<LoyaltySettings | null> {
    const row = await firstRow();
    return row ? toLoyaltySettings(row) : null;
  },

  /** Writes only the fields the partial names, and raises the version by one. */
  async update(partial: Partial<LoyaltySettings>): Promise<LoyaltySettings> {
    const row = await firstRow();
    if (!row) throw new Error("loyalty_settings row not found — has the migration run?");
    const body: Record<string, unknown> = {};
    for (const [field, recordField] of FIELDS) {
      if (field !== "version" && Object.prototype.hasOwnProperty.call(partial, field)) {
        body[recordField] = partial[field];
      }
    }
    body.version = (num(row.version) || 1) + 1;
    return toLoyaltySettings(await rows().update(row.id, body, { requestKey: null }));
  },

  /** Calls back on every change of the settings row; the answer never fails to close. */
  async subscribe(callback: () => void): Promise<() => void> {
    return safeUnsubscribe(await rows().subscribe("*", () => callback()));
  },
};
