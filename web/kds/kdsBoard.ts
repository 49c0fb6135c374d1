// What the kitchen display, pickup board and queue board show: pure rules over cards and orders.
import type { Order } from "../pos/orderTypes";
import type { DispatchLine, KitchenDispatch } from "./kitchenDispatch";

/** Cards and orders older than this leave every board. */
export const BOARD_AGE_LIMIT_MS = 43_200_000;
export const AMBER_FROM_MINUTES = 7;
export const RED_FROM_MINUTES = 15;
export const REMOVED_LINE_FADE_MS = 4500;
export const RECALL_LIST_SIZE = 15;

/** A missing or unreadable time counts as recent. */
export function isRecent(when: Date | string | undefined | null, now: number): boolean {
  if (!when) return true;
  const ms = new Date(when).getTime();
  return Number.isNaN(ms) || now - ms < BOARD_AGE_LIMIT_MS;
}

const timeOf = (when: Date | string | undefined | null): number => {
  const ms = when ? new Date(when).getTime() : NaN;
  return Number.isNaN(ms) ? 0 : ms;
};

export type Urgency = "normal" | "amber" | "red";

/** "m:ss" since the card was sent, and how late that is. */
export function elapsedOf(
  timestamp: Date | undefined,
  now: number,
): { text: string; urgency: Urgency } {
  const ms = timestamp ? timestamp.getTime() : NaN;
  if (Number.isNaN(ms)) return { text: "0:00", urgency: "normal" };
  const seconds = Math.max(0, Math.floor((now - ms) / 1000));
  const minutes = Math.floor(seconds / 60);
  const text = `${minutes}:${String(seconds % 60).padStart(2, "0")}`;
  const urgency =
    minutes >= RED_FROM_MINUTES ? "red" : minutes >= AMBER_FROM_MINUTES ? "amber" : "normal";
  return { text, urgency };
}

const liveStationLine = (line: DispatchLine, station: string) =>
  !line.removed && line.stationId === station;

export interface BoardColumns {
  fresh: KitchenDispatch[];
  preparing: KitchenDispatch[];
  recall: KitchenDispatch[];
}

/** The board's three lists; `station` is "all" or a station id. */
export function boardColumns(
  cards: readonly KitchenDispatch[],
  station: string,
  now: number,
): BoardColumns {
  const shown = cards.filter(
    (c) =>
      !c.archived &&
      isRecent(c.timestamp, now) &&
      (station === "all" || c.items.some((l) => liveStationLine(l, station))),
  );
  const oldestFirst = (status: string) =>
    shown
      .filter((c) => c.status === status)
      .sort((a, b) => timeOf(a.timestamp) - timeOf(b.timestamp));
  return {
    fresh: oldestFirst("new"),
    preparing: oldestFirst("preparing"),
    recall: oldestFirst("ready").reverse().slice(0, RECALL_LIST_SIZE),
  };
}

/** The lines a card shows: the selected station's, a removed one only while it fades. */
export function shownLines(
  card: KitchenDispatch,
  station: string,
  now: number,
): { line: DispatchLine; opacity: number }[] {
  const out: { line: DispatchLine; opacity: number }[] = [];
  for (const line of card.items) {
    if (station !== "all" && line.stationId !== station) continue;
    if (!line.removed) {
      out.push({ line, opacity: 1 });
      continue;
    }
    const at = line.removedAt ? new Date(line.removedAt).getTime() : NaN;
    if (Number.isNaN(at)) {
      out.push({ line, opacity: 1 });
      continue;
    }
    const age = now - at;
    if (age < REMOVED_LINE_FADE_MS)
      out.push({ line, opacity: Math.max(0.15, 1 - age / REMOVED_LINE_FADE_MS) });
  }
  return out;
}

/**
 * `now` while the card has a removed line still fading; afterwards a time past every fade, which
 * stays the same from tick to tick so the card's lines need no redrawing.
 */
export function fadingAt(card: KitchenDispatch, now: number): number {
  const fading = card.items.some((l) => {
    if (!l.removed || !l.removedAt) return false;
    const age = now - new Date(l.removedAt).getTime();
    return age < REMOVED_LINE_FADE_MS + 1000;
  });
  return fading ? now : Number.POSITIVE_INFINITY;
}

type PaidOrder = Pick<Order, "paymentStatus" | "isTermPayment">;

export type PaymentLabel = "PAID" | "PARTIAL" | "CREDIT" | "UNPAID";

/** An unknown order counts as unpaid. */
export function paymentLabel(order: PaidOrder | undefined): PaymentLabel {
  if (order?.paymentStatus === "paid") return "PAID";
  if (order?.paymentStatus === "partial") return "PARTIAL";
  return order?.isTermPayment ? "CREDIT" : "UNPAID";
}

const nameOf = (value: { name?: string } | string | null | undefined): string =>
  typeof value === "string" ? value : (value?.name ?? "");

/** "2x" or, for a weighed line, "0.5kg". */
export function quantityText(line: {
  quantity?: number;
  isWeight?: boolean;
  weight?: number;
  weightUnit?: string;
}): string {
  if (line.isWeight && line.weight) return `${line.weight}${line.weightUnit ?? ""}`;
  return `${line.quantity ?? 1}x`;
}

export const variantName = (line: DispatchLine): string => nameOf(line.selectedVariant);
export const addonNames = (line: DispatchLine): string[] =>
  (line.selectedAddons ?? []).map(nameOf).filter(Boolean);

/** The recall list's one-line summary of a card's live lines. */
export function lineSummary(card: KitchenDispatch): string {
  return card.items
    .filter((l) => !l.removed)
    .map((l) => `${l.isWeight && l.weight ? l.weight : (l.quantity ?? 1)}x ${l.name ?? ""}`)
    .join(", ");
}

/** The dictionary key of an order type: `dine-in` looks up `dine_in`. */
export const orderTypeKey = (type: string | undefined): string => (type ?? "").replace(/-/g, "_");
