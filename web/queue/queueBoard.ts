// The queue board's rules: which orders show where, when one is announced, how big its number is.
import { isRecent } from "../kds/kdsBoard";
import { getDisplayOrderNumber } from "../pos/orderNumbers";
import type { Order } from "../pos/orderTypes";

export type QueueOrder = Pick<
  Order,
  "id" | "orderNumber" | "status" | "timestamp" | "queueNumber" | "queueCalledAt" | "callCount"
>;

const PREPARING = ["sent_to_kitchen", "in_preparation"];
const calledMs = (o: QueueOrder) =>
  o.queueCalledAt ? new Date(o.queueCalledAt).getTime() || 0 : 0;

/** Changes with every call of an order: the ready stamp and each Call Again. */
export const callKey = (o: QueueOrder) => `${calledMs(o)}|${o.callCount || 0}`;

export const tileNumber = (o: QueueOrder) => o.queueNumber || getDisplayOrderNumber(o);

export function preparingOrders<T extends QueueOrder>(orders: readonly T[], now: number): T[] {
  return orders.filter((o) => PREPARING.includes(o.status) && isRecent(o.timestamp, now));
}

/** Ready orders, newest call first; with a delay above 0 each leaves that many seconds after its call. */
export function readyOrders<T extends QueueOrder>(
  orders: readonly T[],
  now: number,
  autoRemoveSeconds: number,
): T[] {
  return orders
    .filter(
      (o) =>
        o.status === "ready" &&
        isRecent(o.timestamp, now) &&
        !(autoRemoveSeconds > 0 && o.queueCalledAt && now - calledMs(o) > autoRemoveSeconds * 1000),
    )
    .sort((a, b) => calledMs(b) - calledMs(a));
}

/** The number's size in pixels: the base, or less so that a long number fits the tile's width. */
export function tileFontPx(baseRem: number, characters: number, tileWidth: number, remPx = 16) {
  const percent = Number((145 / Math.max(1, characters)).toFixed(2));
  return Math.min(baseRem * remPx, (tileWidth * percent) / 100);
}

/**
 * Keeps the last call key seen per order. An order is announced when an event brings it ready
 * with a queue number and a key not seen before. Orders the list shows ready from a call made
 * before the board opened are taken as known without a sound; a later call is left to its event,
 * which may reach the board after the list already holds it.
 */
export class CallKeys {
  private keys = new Map<string, string>();

  constructor(private readonly openedAt: number) {}

  /** Whether this event's order is to be announced. */
  onEvent(order: QueueOrder): boolean {
    if (order.status !== "ready") {
      this.keys.delete(order.id);
      return false;
    }
    if (!order.queueNumber) return false;
    const key = callKey(order);
    if (this.keys.get(order.id) === key) return false;
    this.keys.set(order.id, key);
    return true;
  }

  onList(orders: readonly QueueOrder[]): void {
    for (const o of orders)
      if (o.status === "ready" && !this.keys.has(o.id) && calledMs(o) <= this.openedAt)
        this.keys.set(o.id, callKey(o));
  }
}
