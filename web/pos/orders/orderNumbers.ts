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
