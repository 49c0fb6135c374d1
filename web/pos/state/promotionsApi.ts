import type { RecordModel } from "pocketbase";
import { routeErrorCode } from "../../shell/errorMessage";
import { pb } from "../../shell/pb";
import { format, startOfDay } from "date-fns";
import { filterSafe, jsonObject } from "../../shell/recordFields";
import { numberOrZero } from "../core/minorUnits";
import type { Promotion, PromotionConfig, PromotionRules } from "../core/promotionTypes";

const PROMOTIONS = "promotions";
const USAGES = "promotion_usages";

/** The data server's route that counts one use atomically, limits included. */
export const CLAIM_USAGE_ROUTE = "/api/promotions/claim-usage";

export interface PromotionFilters {
  type?: string;
  isActive?: boolean;
  isExpired?: boolean;
  isUsed?: boolean;
}

/** What the editor writes; `usage_count` is only ever changed by a claim. */
export type PromotionValues = Omit<Promotion, "id" | "usage_count">;

export interface UsageClaim {
  promotionId: string;
  customerId?: string | null;
  sessionId?: string | null;
  orderId?: string | null;
}

export type UsageClaimResult =
  | { ok: true; usageCount: number; duplicate: boolean }
  | { ok: false; code: string; answer: Record<string, unknown> };

const WRITABLE_FIELDS = [
  "name",
  "isActive",
  "type",
  "config",
  "rules",
  "autoApply",
  "priority",
  "stackable",
  "usage_limit",
  "usage_per_customer",
] as const;

export function toPromotion(record: RecordModel): Promotion {
  return {
    id: record.id,
    name: String(record.name ?? ""),
    isActive: record.isActive === true,
    type: String(record.type ?? ""),
    config: jsonObject(record.config) as PromotionConfig,
    rules: jsonObject(record.rules) as PromotionRules,
    autoApply: record.autoApply === true,
    priority: numberOrZero(record.priority),
    stackable: record.stackable !== false,
    usage_limit: numberOrZero(record.usage_limit),
    usage_count: numberOrZero(record.usage_count),
    usage_per_customer: numberOrZero(record.usage_per_customer),
  };
}

function toRecordBody(data: Partial<PromotionValues>) {
  const body: Record<string, unknown> = {};
  for (const field of WRITABLE_FIELDS) {
    if (data[field] !== undefined) body[field] = data[field];
  }
  return body;
}

/**
 * The list filter. A promotion runs through its whole last local day (as the engine applies
 * it), so the expiry filters compare `rules.endDate` with the start of today: the editor's
 * local midnight in UTC ISO text, or a bare calendar day.
 */
export function promotionsFilter(filters: PromotionFilters = {}, now: Date = new Date()): string {
  const bounds = {
    start: startOfDay(now).toISOString(),
    day: format(now, "yyyy-MM-dd"),
  };
  const conditions: string[] = [];
  if (filters.type !== undefined) {
    conditions.push(pb.filter("type = {:type}", { type: filterSafe(filters.type) }));
  }
  if (filters.isActive !== undefined) {
    conditions.push(`isActive = ${filters.isActive ? "true" : "false"}`);
  }
  if (filters.isExpired === true) {
    conditions.push(
      pb.filter(
        '(rules.endDate != "" && rules.endDate < {:start} && rules.endDate < {:day})',
        bounds,
      ),
    );
  } else if (filters.isExpired === false) {
    conditions.push(
      pb.filter(
        '(rules.endDate = "" || rules.endDate >= {:start} || rules.endDate >= {:day})',
        bounds,
      ),
    );
  }
  if (filters.isUsed === true) conditions.push("usage_count > 0");
  else if (filters.isUsed === false) conditions.push("usage_count = 0");
  return conditions.join(" && ");
}

export const promotionsApi = {
  async getAll(filters?: PromotionFilters): Promise<Promotion[]> {
    const filter = promotionsFilter(filters);
    const records = await pb.collection(PROMOTIONS).getFullList({
      sort: "-priority",
      ...(filter ? { filter } : {}),
      requestKey: null,
    });
    return records.map(toPromotion);
  },

  async create(data: PromotionValues): Promise<Promotion> {
    const record = await pb.collection(PROMOTIONS).create(toRecordBody(data), { requestKey: null });
    return toPromotion(record);
  },

  async update(id: string, data: Partial<PromotionValues>): Promise<Promotion> {
    const record = await pb
      .collection(PROMOTIONS)
      .update(id, toRecordBody(data), { requestKey: null });
    return toPromotion(record);
  },

  /** The data server removes the promotion's usage rows with it (cascade). */
  async delete(id: string): Promise<true> {
    await pb.collection(PROMOTIONS).delete(id, { requestKey: null });
    return true;
  },

  /**
   * Counts one use on the data server, which checks both limits and writes
   * the usage row in one transaction, so two tills can never both take the
   * last use. Never throws: a refusal or failure comes back with its code.
   */
  async claimUsage(claim: UsageClaim): Promise<UsageClaimResult> {
    try {
      const answer = await pb.send(CLAIM_USAGE_ROUTE, {
        method: "POST",
        body: {
          promotionId: claim.promotionId,
          customerId: claim.customerId || null,
          sessionId: claim.sessionId || null,
          orderId: claim.orderId || null,
        },
        requestKey: null,
      });
      return {
        ok: true,
        usageCount: numberOrZero(answer?.usageCount),
        duplicate: answer?.duplicate === true,
      };
    } catch (error) {
      const answer = jsonObject((error as { response?: unknown })?.response);
      return { ok: false, code: routeErrorCode(error), answer };
    }
  },
};

/**
 * Counts one use of an applied promotion after its order is saved. A refusal
 * never undoes the sale: it is logged for the manager and checkout goes on.
 */
export async function incrementPromotionUsage(
  promotionId: string,
  customerId?: string | null,
  sessionId?: string | null,
  orderId?: string | null,
): Promise<void> {
  const result = await promotionsApi.claimUsage({
    promotionId,
    customerId,
    sessionId,
    orderId,
  });
  if (result.ok) return;
  const { answer } = result;
  const name = String(answer.name ?? promotionId);
  switch (result.code) {
    case "usage_limit_reached":
      console.warn(
        `[PromotionsApi] Global usage limit reached for ${name} (${numberOrZero(answer.usageCount)}/${numberOrZero(answer.usageLimit)}). Skipping increment.`,
      );
      break;
    case "customer_limit_reached":
      console.warn(
        `[PromotionsApi] Per-customer limit reached for ${name} for customer ${customerId || sessionId}. Skipping increment.`,
      );
      break;
    default:
      console.warn(
        "[PromotionsApi] Failed to increment usage:",
        result.code,
        `(promotion ${promotionId}, order ${orderId ?? "none"})`,
      );
  }
}

/**
 * Uses per promotion by this customer, or by this terminal's session when no
 * customer is attached. Never throws: a failure gives an empty map.
 */
export async function getCustomerPromotionUsages(
  customerId?: string | null,
  sessionId?: string | null,
): Promise<Record<string, number>> {
  if (!customerId && !sessionId) return {};
  const filter = customerId
    ? pb.filter("customer_id = {:id}", { id: filterSafe(customerId) })
    : pb.filter("session_id = {:id}", { id: filterSafe(sessionId ?? "") });
  try {
    const rows = await pb.collection(USAGES).getFullList({
      filter,
      fields: "promotion_id",
      requestKey: null,
    });
    const usages: Record<string, number> = {};
    for (const row of rows) {
      const id = String(row.promotion_id ?? "");
      if (id) usages[id] = (usages[id] ?? 0) + 1;
    }
    return usages;
  } catch (error) {
    console.warn("[PromotionsApi] Failed to read promotion usages:", error);
    return {};
  }
}
