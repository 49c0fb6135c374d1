// What the two waiter pages show, computed apart from the screens.
import type { Order } from "../pos/orders/orderTypes";
import type { Waiter } from "./waitersApi";

export interface Period {
  from?: Date;
  to?: Date;
}

export const ORDERS_PER_PAGE = 10;

// Orders still being served; the kitchen's in-between states are not counted.
const ACTIVE_STATUSES = new Set(["pending", "preparing", "ready"]);

/** The management page's search: the name ignoring case, or the code as typed. */
export function waiterMatches(waiter: Waiter, text: string): boolean {
  if (!text) return true;
  return waiter.name.toLowerCase().includes(text.toLowerCase()) || waiter.code.includes(text);
}

const startOfDay = (d: Date) => new Date(d.getFullYear(), d.getMonth(), d.getDate());
const endOfDay = (d: Date) => new Date(d.getFullYear(), d.getMonth(), d.getDate(), 23, 59, 59, 999);

/** Today, from its first to its last moment, in the terminal's time. */
export function todayPeriod(now = new Date()): Period {
  return { from: startOfDay(now), to: endOfDay(now) };
}

/** The waiter's orders within the period's days (a missing bound does not limit), newest first. */
export function waiterOrders(orders: readonly Order[], waiterId: string, period: Period): Order[] {
  const from = period.from ? startOfDay(period.from).getTime() : -Infinity;
  const to = period.to ? endOfDay(period.to).getTime() : Infinity;
  return orders
    .filter((o) => {
      if (o.waiterId !== waiterId) return false;
      const at = o.timestamp.getTime();
      return at >= from && at <= to;
    })
    .sort((a, b) => b.timestamp.getTime() - a.timestamp.getTime());
}

export interface WaiterFigures {
  orders: number;
  sales: number;
  tips: number;
  minutes: number;
  averageTicket: number;
  active: number;
}

export function waiterFigures(orders: readonly Order[]): WaiterFigures {
  let sales = 0;
  let tips = 0;
  let minutes = 0;
  let active = 0;
  for (const o of orders) {
    sales += o.total || 0;
    tips += o.tip || 0;
    minutes += o.expected_duration || 0;
    if (ACTIVE_STATUSES.has(o.status)) active += 1;
  }
  return {
    orders: orders.length,
    sales,
    tips,
    minutes,
    averageTicket: orders.length ? sales / orders.length : 0,
    active,
  };
}

/** An order shows when its number, customer ("Walk-in" without one) or table holds the text. */
export function orderMatches(order: Order, text: string, walkIn: string): boolean {
  if (!text) return true;
  const needle = text.toLowerCase();
  return [order.orderNumber, order.customerName || walkIn, order.tableName || ""].some((field) =>
    field.toLowerCase().includes(needle),
  );
}

export type StatusBadge = "completed" | "pending" | "cancelled";

/** The badge of the orders table: anything other than on-account or cancelled reads completed. */
export function statusBadge(status: string): StatusBadge {
  return status === "pending" || status === "cancelled" ? status : "completed";
}

export function pageOf<T>(rows: readonly T[], page: number): T[] {
  return rows.slice((page - 1) * ORDERS_PER_PAGE, page * ORDERS_PER_PAGE);
}

export const pageCount = (rows: number) => Math.max(1, Math.ceil(rows / ORDERS_PER_PAGE));
