// The queue board's rules: which orders show where, when one is announced, how big its number is.
import { isRecent } from "../kds/kdsBoard";
import { getDisplayOrderNumber } from "../pos/orders/orderNumbers";
import type { Order } from "../pos/orders/orderTypes";

export type QueueOrder = Pick<
  Order,
  "id" | "orderNumber" | "status" | "timestamp" | "queueNumber" | "queueCalledAt" | "callCount"
> &
  Partial<Pick<Order, "completedAt">>;

const PREPARING = ["sent_to_kitchen", "in_preparation"];
const calledMs = (o: QueueOrder) =>
  o.queueCalledAt ? new Date(o.queueCalledAt).getTime() || 0 : 0;

export const tileNumber = (o: QueueOrder) => o.queueNumber || getDisplayOrderNumber(o);

export function preparingOrders<T extends QueueOrder>(orders: readonly T[], now: number): T[] {
  return orders.filter((o) => PREPARING.includes(o.status) && isRecent(o.timestamp, now));
}

const completedMs = (o: QueueOrder) => (o.completedAt ? new Date(o.completedAt).getTime() || 0 : 0);

/**
 * Ready orders, newest call first: each stays until it is handed over. A handed-over order
 * stays as long as the delay after its hand-over (with a delay above 0), so the guest who walks
 * up still sees the number.
 */
export function readyOrders<T extends QueueOrder>(
  orders: readonly T[],
  now: number,
  autoRemoveSeconds: number,
): T[] {
  return orders
    .filter(
      (o) =>
        isRecent(o.timestamp, now) &&
        (o.status === "ready" ||
          (o.status === "completed" &&
            autoRemoveSeconds > 0 &&
            completedMs(o) > 0 &&
            now - completedMs(o) <= autoRemoveSeconds * 1000 &&
            calledMs(o) > 0)),
    )
    .sort((a, b) => calledMs(b) - calledMs(a));
}

/** The number's size in pixels: the base, or less so that a long number fits the tile's width. */
export function tileFontPx(baseRem: number, characters: number, tileWidth: number, remPx = 16) {
  const percent = Number((145 / Math.max(1, characters)).toFixed(2));
  return Math.min(baseRem * remPx, (tileWidth * percent) / 100);
}

/** What changes with every call of an order: the ready stamp and each Call Again. */
interface Call {
  at: number;
  count: number;
}

const callOf = (o: QueueOrder): Call => ({
  at: calledMs(o),
  count: o.callCount || 0,
});

/** A later stamp or a higher count: an older copy of the order from a slow reload is not a call. */
const isLater = (call: Call, kept: Call) =>
  call.at > kept.at || (call.at === kept.at && call.count > kept.count);

/**
 * Keeps the last call seen per order and tells which orders to announce, from the orders list
 * alone: a realtime event missed while the connection was down still reaches the list through
 * the reload that follows, and must still be announced. Orders the list shows ready from a call
 * made before the board opened are taken as known without a sound; another status forgets the
 * order's call, so its next ready is announced again.
 */
export class CallKeys {
  private calls = new Map<string, Call>();

  constructor(private readonly openedAt: number) {}

  /** The ready orders with a queue number whose call is new since the last list. */
  onList<T extends QueueOrder>(orders: readonly T[]): T[] {
    const due: T[] = [];
    for (const o of orders) {
      if (o.status !== "ready") {
        this.calls.delete(o.id);
        continue;
      }
      const call = callOf(o);
      const kept = this.calls.get(o.id);
      if (kept ? !isLater(call, kept) : call.at <= this.openedAt) {
        if (!kept) this.calls.set(o.id, call);
        continue;
      }
      this.calls.set(o.id, call);
      if (o.queueNumber) due.push(o);
    }
    return due;
  }
}
