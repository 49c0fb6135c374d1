import type { RecordModel } from "pocketbase";
import { createdBound, filterSafe, num, recordDate, text } from "../../shell/recordFields";
import { routeErrorCode } from "../../shell/errorMessage";
import { pb } from "../../shell/pb";

export const LOYALTY_ROUTES = {
  authorizeRedeem: "/api/loyalty/authorize-redeem",
  releaseRedeem: "/api/loyalty/release-redeem",
  adjust: "/api/loyalty/adjust",
  rebuild: "/api/loyalty/rebuild",
} as const;

export interface LoyaltyTransaction {
  id: string;
  customerId: string;
  orderId: string;
  type: string;
  sourceType: string;
  orderSource: string;
  points: number;
  remainingPoints: number;
  value: number;
  balanceBefore: number;
  balanceAfter: number;
  settingsVersion: number;
  reason: string;
  userName: string;
  created: Date | undefined;
}

export function toLoyaltyTransaction(r: RecordModel): LoyaltyTransaction {
  return {
    id: r.id,
    customerId: text(r.customer_id),
    orderId: text(r.order_id),
    type: text(r.type),
    sourceType: text(r.source_type),
    orderSource: text(r.order_source),
    points: num(r.points),
    remainingPoints: num(r.remaining_points),
    value: num(r.value),
    balanceBefore: num(r.balance_before),
    balanceAfter: num(r.balance_after),
    settingsVersion: num(r.settings_version),
    reason: text(r.reason),
    userName: text(r.user_name),
    created: recordDate(r.created),
  };
}

/** The refusal code of a loyalty route (`insufficient_points`, `below_min`, ...). */
export const loyaltyErrorCode = routeErrorCode;

const post = (route: string, body: Record<string, unknown>) =>
  pb.send(route, { method: "POST", body, requestKey: null });

export interface TransactionQuery {
  from?: Date;
  to?: Date;
  types?: string[];
  page?: number;
  perPage?: number;
}

export function loyaltyTransactionFilter(customerId: string, q: TransactionQuery = {}): string {
  const out = [pb.filter("customer_id = {:id}", { id: filterSafe(customerId) })];
  if (q.from) out.push(pb.filter("created >= {:v}", { v: createdBound(q.from) }));
  if (q.to) out.push(pb.filter("created <= {:v}", { v: createdBound(q.to) }));
  const types = (q.types ?? []).map(filterSafe).filter(Boolean);
  if (types.length > 0) {
    out.push(`(${types.map((type) => pb.filter("type = {:t}", { t: type })).join(" || ")})`);
  }
  return out.join(" && ");
}

export const loyaltyApi = {
  /** Holds points of the customer for the order; answers what is held and its money value. */
  async authorizeRedeem(customerId: string, orderId: string, points: number) {
    const answer = await post(LOYALTY_ROUTES.authorizeRedeem, { customerId, orderId, points });
    return { points: num(answer?.points), value: num(answer?.value) };
  },

  /** Gives a hold back; a failure never stops the cart. */
  async releaseRedeem(orderId: string): Promise<void> {
    try {
      await post(LOYALTY_ROUTES.releaseRedeem, { orderId });
    } catch (error) {
      console.warn("[loyaltyApi] releaseRedeem failed (non-fatal):", error);
    }
  },

  async adjust(customerId: string, points: number, reason: string, pin?: string): Promise<void> {
    await post(LOYALTY_ROUTES.adjust, { customerId, points, reason, ...(pin ? { pin } : {}) });
  },

  async rebuild(customerId: string): Promise<void> {
    await post(LOYALTY_ROUTES.rebuild, { customerId });
  },

  async customerSummary(customerId: string) {
    const r = await pb.collection("customers").getOne(customerId, {
      fields:
        "loyalty_points,loyalty_lifetime_earned,loyalty_lifetime_redeemed,loyalty_lifetime_expired,loyalty_tier",
      requestKey: null,
    });
    return {
      points: num(r.loyalty_points),
      lifetimeEarned: num(r.loyalty_lifetime_earned),
      lifetimeRedeemed: num(r.loyalty_lifetime_redeemed),
      lifetimeExpired: num(r.loyalty_lifetime_expired),
      tier: text(r.loyalty_tier),
    };
  },

  async customerTransactions(customerId: string, q: TransactionQuery = {}) {
    const result = await pb
      .collection("loyalty_transactions")
      .getList(q.page ?? 1, q.perPage ?? 25, {
        filter: loyaltyTransactionFilter(customerId, q),
        sort: "-created,id",
        requestKey: null,
      });
    return {
      items: result.items.map(toLoyaltyTransaction),
      totalItems: result.totalItems,
      totalPages: result.totalPages,
      page: result.page,
    };
  },
};
