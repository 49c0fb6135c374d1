// What the delivery board lists and counts, apart from the screen.
import { ORDER_SOURCES, type OrderSource } from "../pos/orders/orderConstants";
import type { Order } from "../pos/orders/orderTypes";
import { owedOf } from "../orders/owed";

export type DriverFilter = null | "unassigned" | string;
export type StatusFilter = "active" | "all" | "cancelled";
export type SourceFilter = "all" | OrderSource;

export interface BoardFilters {
  driver: DriverFilter;
  status: StatusFilter;
  source: SourceFilter;
}

export const START_FILTERS: BoardFilters = { driver: null, status: "active", source: "all" };

/**
 * Delivery orders still to collect, newest first as the store holds them. Refunded ones stay
 * off: their money went back and there is nothing to collect.
 */
export function boardList(orders: readonly Order[]): Order[] {
  return orders.filter(
    (o) =>
      o.orderType === "delivery" && o.paymentStatus !== "paid" && o.paymentStatus !== "refunded",
  );
}

const cancelled = (o: Order) => o.status === "cancelled";
export const driverKey = (o: Order) => o.livreurId || "unassigned";
export const sourceOf = (o: Order): OrderSource => o.sourceType || "POS";

export function shownOrders(list: readonly Order[], f: BoardFilters): Order[] {
  return list.filter(
    (o) =>
      (f.driver === null || driverKey(o) === f.driver) &&
      (f.status === "all" || (f.status === "cancelled") === cancelled(o)) &&
      (f.source === "all" || sourceOf(o) === f.source),
  );
}

const sumTotals = (orders: readonly Order[]) =>
  orders.filter((o) => !cancelled(o)).reduce((sum, o) => sum + (o.total || 0), 0);

export interface BoardFigures {
  shownTotal: number;
  shownCount: number;
  allTotal: number;
  assigned: number;
  unassigned: number;
}

export function boardFigures(list: readonly Order[], shown: readonly Order[]): BoardFigures {
  const live = list.filter((o) => !cancelled(o));
  return {
    shownTotal: sumTotals(shown),
    shownCount: shown.filter((o) => !cancelled(o)).length,
    allTotal: sumTotals(list),
    assigned: live.filter((o) => o.livreurId).length,
    unassigned: live.filter((o) => !o.livreurId).length,
  };
}

/** The drivers that carry at least one listed order, by id. */
export function driversOnBoard(list: readonly Order[]): Set<string> {
  return new Set(list.filter((o) => o.livreurId).map((o) => o.livreurId as string));
}

/** Source chips: those that occur or are chosen, each with its count of live orders. */
export function sourceChips(list: readonly Order[], chosen: SourceFilter) {
  return ORDER_SOURCES.filter((s) => s === chosen || list.some((o) => sourceOf(o) === s)).map(
    (source) => ({
      source,
      count: list.filter((o) => !cancelled(o) && sourceOf(o) === source).length,
    }),
  );
}

export type PrimaryAction = "assign" | "out_for_delivery" | "complete" | null;

export function primaryAction(o: Order): PrimaryAction {
  if (o.status === "cancelled" || o.status === "completed") return null;
  if (!o.livreurId) return "assign";
  return o.status === "ready" ? "out_for_delivery" : "complete";
}

/** What the driver still owes for the order: its total and tip, less what was paid. */
export const amountDue = (o: Order) => owedOf(o);

/** A phone WhatsApp can reach: 8 to 15 digits, without "+" or a leading 0. */
export function phoneWarning(phone: string): boolean {
  if (!phone) return false;
  return phone.startsWith("+") || phone.startsWith("0") || !/^\d{8,15}$/.test(phone);
}

/** The out-for-delivery report to the online-ordering service, blanks left out. */
export function outForDeliveryBody(o: Order, driverName: string, driverPhone: string) {
  return {
    status: "out_for_delivery",
    note: null,
    pos_order_id: o.id,
    ...(driverName ? { delivery_man_name: driverName } : {}),
    ...(driverPhone ? { delivery_man_phone: driverPhone } : {}),
  };
}
