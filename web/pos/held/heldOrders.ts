// Which tab of the held orders an open order belongs to, its status badge, and what Pay All
// would settle. Pure: the dialog draws what these answer.
import { routeErrorCode } from "../../shell/errorMessage";
import type { Translate } from "../../i18n/translation";
import { toMajor, toMinor } from "../core/minorUnits";
import type { Order } from "../orders/orderTypes";
import { computeHeldOrderTotal } from "../state/usePosStore";

export const HELD_KINDS = ["dine-in", "takeaway", "delivery", "kiosk", "online", "empty"] as const;
export type HeldKind = (typeof HELD_KINDS)[number];

export type HeldOrder = Pick<
  Order,
  "id" | "items" | "orderType" | "sourceType" | "total" | "discount" | "tax"
> &
  Partial<Order>;

const hasDriver = (order: HeldOrder) => Boolean(order.livreurId || order.livreurName);

/**
 * The tab an open order is listed under; null for one that belongs to none (a delivery already
 * handed to a driver, an unknown type), which is neither listed nor counted.
 */
export function heldOrderKind(order: HeldOrder): HeldKind | null {
  if (!Array.isArray(order.items) || order.items.length === 0) return "empty";
  if (order.sourceType === "KIOSK") return "kiosk";
  if (order.sourceType === "ONLINE")
    return order.orderType === "delivery" && hasDriver(order) ? null : "online";
  if (order.orderType === "delivery") return hasDriver(order) ? null : "delivery";
  if (order.orderType === "dine-in" || order.orderType === "takeaway") return order.orderType;
  return null;
}

/**
 * An empty order the server's delete takes: no line, nothing paid, and not closed (held, or
 * emptied after the kitchen had it). Kept in step with the delete routes.
 */
export function deletableEmpty(order: HeldOrder): boolean {
  return (
    heldOrderKind(order) === "empty" &&
    !order.amountPaid &&
    (order.paymentStatus ?? "unpaid") === "unpaid" &&
    !["completed", "cancelled", "refunded"].includes(order.status ?? "")
  );
}

/** The held orders of every tab: the open orders but the till's own. */
export function heldOrdersOf<T extends HeldOrder>(
  pending: readonly T[],
  liveOrderId: string | null,
): Record<HeldKind, T[]> {
  const out = Object.fromEntries(HELD_KINDS.map((k) => [k, [] as T[]])) as Record<HeldKind, T[]>;
  for (const order of pending) {
    if (order.id === liveOrderId) continue;
    const kind = heldOrderKind(order);
    if (kind) out[kind].push(order);
  }
  return out;
}

/** The cart header's badge: held orders listed in some tab. */
export function heldBadgeCount(pending: readonly HeldOrder[], liveOrderId: string | null): number {
  let count = 0;
  for (const order of pending) if (order.id !== liveOrderId && heldOrderKind(order)) count += 1;
  return count;
}

export const STATUS_BADGES: Record<string, [key: string, english: string]> = {
  sent_to_kitchen: ["status.sent", "Sent"],
  in_preparation: ["status.preparing", "Preparing"],
  preparing: ["status.preparing", "Preparing"],
  cooking: ["status.preparing", "Preparing"],
  ready: ["status.ready", "Ready"],
  out_for_delivery: ["status.out_for_delivery", "Out for Delivery"],
  served: ["status.served", "Served"],
  completed: ["status.completed", "Completed"],
  cancelled: ["status.cancelled", "Cancelled"],
  refunded: ["status.refunded", "Refunded"],
};

export function statusBadgeOf(status: string | undefined): [key: string, english: string] {
  return STATUS_BADGES[status ?? ""] ?? ["status.pending", "Pending"];
}

/** The pager's number while one is handed to the guest, else null. */
export function heldPagerOf(order: Pick<Order, "pagerStatus" | "pagerNumber">): string | null {
  const number = (order.pagerNumber ?? "").trim();
  return order.pagerStatus === "assigned" && number ? number : null;
}

/** Adds held totals in cents, so forty orders of 0.10 make 4.00. */
export function sumHeld(orders: readonly HeldOrder[]): number {
  return toMajor(orders.reduce((sum, o) => sum + toMinor(computeHeldOrderTotal(o)), 0));
}

/** What Pay All Now settles: listed orders with lines that are not paid. */
export function payAllCandidates<T extends HeldOrder>(byKind: Record<HeldKind, T[]>): T[] {
  return HELD_KINDS.filter((k) => k !== "empty")
    .flatMap((k) => byKind[k])
    .filter((o) => o.items.length > 0 && o.paymentStatus !== "paid");
}

export interface PayAllSummary {
  count: number;
  total: number;
  /** Dine-in, takeaway and delivery by order type; kiosk by source. */
  kinds: Record<"dine-in" | "takeaway" | "delivery" | "kiosk", { count: number; total: number }>;
}

export function payAllSummary(orders: readonly HeldOrder[]): PayAllSummary {
  const group = (pick: (o: HeldOrder) => boolean) => {
    const chosen = orders.filter(pick);
    return { count: chosen.length, total: sumHeld(chosen) };
  };
  return {
    count: orders.length,
    total: sumHeld(orders),
    kinds: {
      "dine-in": group((o) => o.orderType === "dine-in"),
      takeaway: group((o) => o.orderType === "takeaway"),
      delivery: group((o) => o.orderType === "delivery"),
      kiosk: group((o) => o.sourceType === "KIOSK"),
    },
  };
}

/** Why "Delete & Free" did not delete: an order sent, paid or changed meanwhile is not empty. */
export function deleteRefusal(error: unknown, t: Translate): string {
  const code = routeErrorCode(error);
  if (code === "not_empty")
    return t(
      "delete_free_refused",
      "This order was sent to the kitchen, paid or changed, so it cannot be deleted. Restore it to close it.",
    );
  if (code === "order_not_found") return t("delete_free_gone", "This order no longer exists.");
  return t("delete_free_failed", "Could not delete the order. Check the connection and try again.");
}
