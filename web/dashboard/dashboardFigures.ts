// What the dashboard counts from the orders and reservations the stores hold.
import { isSameDay } from "date-fns";

export interface DashboardOrder {
  id: string;
  orderNumber?: string;
  timestamp: Date | string;
  status: string;
  total?: number;
  guests?: number;
  items?: { name?: string; quantity?: number; image?: string }[];
}

export interface DashboardReservation {
  status?: string;
  /** "YYYY-MM-DD" */
  date?: string;
  partySize?: number;
}

const ACTIVE = new Set(["pending", "preparing", "cooking", "ready", "served"]);
const SEATED = new Set(["preparing", "cooking", "ready", "served"]);
const EXPECTED = new Set(["pending", "assigned"]);

const n = (v: unknown) => (typeof v === "number" && Number.isFinite(v) ? v : 0);
const localDay = (d: Date) =>
  `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;

export const activeOrders = (orders: readonly DashboardOrder[]) =>
  orders.filter((o) => ACTIVE.has(o.status)).length;

export function totalPersons(
  orders: readonly DashboardOrder[],
  reservations: readonly DashboardReservation[],
  now: Date,
): number {
  const today = localDay(now);
  let persons = 0;
  for (const o of orders) if (SEATED.has(o.status)) persons += n(o.guests);
  for (const r of reservations)
    if (EXPECTED.has(r.status ?? "pending") && r.date?.slice(0, 10) === today)
      persons += n(r.partySize);
  return persons;
}

/** The five most ordered dishes of every order held, cancelled ones too. */
export function popularDishes(orders: readonly DashboardOrder[]) {
  const dishes = new Map<string, { name: string; count: number; image: string }>();
  for (const o of orders)
    for (const item of o.items ?? []) {
      if (!item.name) continue;
      const dish = dishes.get(item.name) ?? { name: item.name, count: 0, image: item.image || "" };
      dish.count += n(item.quantity) || 1;
      dishes.set(item.name, dish);
    }
  return [...dishes.values()]
    .map((d) => ({ ...d, image: d.image || "/placeholder.svg" }))
    .sort((a, b) => b.count - a.count)
    .slice(0, 5);
}

/** Today's orders but the cancelled ones, once each, oldest first. */
export function todaysOrders(orders: readonly DashboardOrder[], now: Date): DashboardOrder[] {
  const seen = new Set<string>();
  const out: DashboardOrder[] = [];
  for (const o of orders) {
    const at = o.timestamp instanceof Date ? o.timestamp : new Date(o.timestamp);
    if (Number.isNaN(at.getTime()) || !isSameDay(at, now) || o.status === "cancelled") continue;
    if (seen.has(o.id)) continue;
    seen.add(o.id);
    out.push(o);
  }
  return out.reverse();
}
