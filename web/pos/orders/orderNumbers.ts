import { pb } from "../../shell/pb";
import type { OrderSource } from "./orderConstants";
import { normalizeSource } from "./orderMapping";

/** The data server hands out the next number of the day for a source in one transaction. */
export const ALLOCATE_NUMBER_ROUTE = "/api/orders/allocate-number";

const two = (n: number) => String(n).padStart(2, "0");

/** The local calendar date as YYMMDD. */
export function todayStamp(date: Date = new Date()): string {
  return two(date.getFullYear() % 100) + two(date.getMonth() + 1) + two(date.getDate());
}

export function sourcePrefix(source: string | null | undefined): string {
  if (source === "KIOSK") return "K";
  if (source === "ONLINE") return "N";
  return "";
}

export function formatOrderNumber(
  source: string | null | undefined,
  sequence: number,
  date: Date = new Date(),
): string {
  return `${todayStamp(date)}#${sourcePrefix(source)}${String(sequence).padStart(4, "0")}`;
}

/**
 * The next order number of this terminal's day for the source. The terminal's stamp goes with
 * the request so that the number carries the till's calendar date; the sequence, counter and
 * uniqueness are the data server's.
 */
export async function generateOrderNumber(
  source: OrderSource | string,
  now: Date = new Date(),
): Promise<string> {
  const answer = await pb.send(ALLOCATE_NUMBER_ROUTE, {
    method: "POST",
    body: { source: normalizeSource(source), stamp: todayStamp(now) },
    requestKey: null,
  });
  const number = typeof answer?.orderNumber === "string" ? answer.orderNumber : "";
  if (!number) throw new Error("[order-counter] the data server answered no order number");
  return number;
}

export function getDisplayOrderNumber(
  order: { orderNumber?: string; kioskOrderNumber?: string; id?: string } | null | undefined,
): string {
  if (!order) return "";
  return order.orderNumber || order.kioskOrderNumber || (order.id ? order.id.slice(-4) : "");
}

const OFFLINE_PREFIX = "OFFLINE ";

/**
 * What a till prints for an order that has no number yet (the data server was away when it
 * was sent to the kitchen): made from the id the order is created with, so its ticket, its
 * cards and the order itself carry the same reference once it lands.
 */
export function offlineReference(orderId: string): string {
  return OFFLINE_PREFIX + orderId.slice(-4).toUpperCase();
}

export const isOfflineReference = (value: string | null | undefined): boolean =>
  typeof value === "string" && value.startsWith(OFFLINE_PREFIX);

/**
 * A kitchen card's order as the kitchen reads it: the order's number of the day once it has
 * one, with the reference its ticket printed beside it when that was an offline one. Never the
 * card's own record id.
 */
export function cardOrderNumber(
  card: { orderId?: string; orderNumber?: string },
  order?: { orderNumber?: string; offlineRef?: string } | null,
): { number: string; reference: string } {
  const printed = card.orderNumber ?? "";
  const offline = isOfflineReference(printed);
  const reference = order?.offlineRef || (offline ? printed : "");
  const number = order?.orderNumber || (offline ? "" : printed);
  if (number) return { number, reference };
  return {
    number: reference || (card.orderId ? offlineReference(card.orderId) : ""),
    reference: "",
  };
}

/** The same as one text: "0042 (OFFLINE K3F9)". */
export function cardOrderText(...args: Parameters<typeof cardOrderNumber>): string {
  const { number, reference } = cardOrderNumber(...args);
  return reference ? `${number} (${reference})` : number;
}
