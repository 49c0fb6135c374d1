// What the pickup board lists and says: pure rules over the orders store's list.
import { sentCountOf } from "../orders/orderEdit";
import { isRecent, paymentLabel } from "../kds/kdsBoard";
import { getDisplayOrderNumber } from "../pos/orders/orderNumbers";
import type { Order } from "../pos/orders/orderTypes";
import { formatAmount } from "../format/currency";
import { owedOf } from "../orders/owed";

export type PickupOrder = Pick<
  Order,
  | "id"
  | "orderNumber"
  | "status"
  | "timestamp"
  | "queueNumber"
  | "customerName"
  | "paymentStatus"
  | "isTermPayment"
  | "total"
  | "tip"
  | "amountPaid"
>;

/** The board's own money form: two decimals, a space, the symbol. */
export const boardAmount = (amount: number, symbol: string) =>
  formatAmount(amount, 2, { symbol, position: "after", space: true });

/** What the guest still owes at the counter: total and tip, less what was paid. */
export const remainingOf = (o: Pick<Order, "total" | "tip" | "amountPaid">) => owedOf(o);

const isPaid = (o: Pick<Order, "paymentStatus">) => o.paymentStatus === "paid";

/** Ready orders under 12 hours matching the search, in the store's order. */
export function readyOrders<T extends PickupOrder>(
  orders: readonly T[],
  search: string,
  now: number,
): T[] {
  const text = search.trim().toLowerCase();
  return orders.filter(
    (o) =>
      o.status === "ready" &&
      isRecent(o.timestamp, now) &&
      (!text ||
        (o.queueNumber ?? "").toLowerCase().includes(text) ||
        (o.orderNumber ?? "").toLowerCase().includes(text) ||
        (o.customerName ?? "").toLowerCase().includes(text)),
  );
}

/** A scanned receipt: an exact number, id or queue number of any ready order, however old. */
export function findScanned<T extends PickupOrder>(
  orders: readonly T[],
  scanned: string,
): T | undefined {
  return orders.find(
    (o) =>
      o.status === "ready" &&
      (o.orderNumber === scanned || o.id === scanned || o.queueNumber === scanned),
  );
}

export const noMatchText = (scanned: string) =>
  `Could not find a 'Ready' order matching: "${scanned}"`;

export const needsUnpaidQuestion = (o: Pick<Order, "paymentStatus">) => !isPaid(o);

export function unpaidQuestion(o: PickupOrder, symbol: string): string {
  const remaining = remainingOf(o);
  const balance = remaining > 0 ? ` Remaining balance: ${boardAmount(remaining, symbol)}.` : "";
  return `Order #${getDisplayOrderNumber(o)} is ${paymentLabel(o)}.${balance} Hand off anyway?`;
}

const plural = (n: number, word: string) => `${n} ${word}${n === 1 ? "" : "s"}`;

export function handoffAllWarning(orders: readonly PickupOrder[], symbol: string): string {
  const unpaid = orders.filter((o) => !isPaid(o));
  let text = `All ${plural(orders.length, "ready order")} will be marked Completed and cleared from the station.`;
  if (unpaid.length > 0) {
    const outstanding = unpaid.reduce((sum, o) => sum + remainingOf(o), 0);
    text += ` ${unpaid.length} not fully paid`;
    if (outstanding > 0) text += ` (${boardAmount(outstanding, symbol)} outstanding)`;
    text += ".";
  }
  return text;
}

export function handoffAllOutcome(done: number, failed: number) {
  return {
    title: `Handed Off ${plural(done, "Order")}`,
    description:
      failed === 0 ? "All ready orders marked as completed." : `${failed} could not be completed.`,
    destructive: failed > 0,
  };
}

/** The lines as far as the kitchen received them: the units sent; a line with none is left out. */
export function receivedLines<T extends Record<string, unknown>>(items: readonly T[]): T[] {
  return items
    .map((line) => ({ line, sent: sentCountOf(line) }))
    .filter(({ sent }) => sent > 0)
    .map(({ line, sent }) => (line.isWeight ? line : { ...line, quantity: sent }));
}
