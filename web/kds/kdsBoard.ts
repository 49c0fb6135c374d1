// What the kitchen display, pickup board and queue board show: pure rules over cards and orders.
import type { Order } from "../pos/orders/orderTypes";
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

export type Urgency = "normal" | "amber" | "red";

// A card's times, read once per card object: the store replaces a card when it changes, so a
// cached value is never stale, and a tick over hundreds of cards parses no dates.
interface CardTimes {
  /** When it was sent, NaN when unreadable. */
  sent: number;
  /** Until when a removed line still fades (plus a second), -Infinity when none does. */
  fadeEnd: number;
}
const cardTimes = new WeakMap<KitchenDispatch, CardTimes>();

function timesOf(card: KitchenDispatch): CardTimes {
  let times = cardTimes.get(card);
  if (times) return times;
  let fadeEnd = Number.NEGATIVE_INFINITY;
  for (const line of card.items) {
    if (!line.removed || !line.removedAt) continue;
    const at = new Date(line.removedAt).getTime();
    if (!Number.isNaN(at)) fadeEnd = Math.max(fadeEnd, at + REMOVED_LINE_FADE_MS + 1000);
  }
  times = { sent: card.timestamp ? card.timestamp.getTime() : NaN, fadeEnd };
  cardTimes.set(card, times);
  return times;
}

/** When the card was sent, in ms; NaN when unreadable. */
export const sentAt = (card: KitchenDispatch): number => timesOf(card).sent;

function wholeSeconds(sent: number, now: number): number {
  return Math.max(0, Math.floor((now - sent) / 1000));
}

/** "m:ss" since `sent` (ms), "0:00" when unreadable. */
export function elapsedText(sent: number, now: number): string {
  if (Number.isNaN(sent)) return "0:00";
  const seconds = wholeSeconds(sent, now);
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, "0")}`;
}

/** How late a card sent at `sent` (ms) is. */
export function urgencyAt(sent: number, now: number): Urgency {
  if (Number.isNaN(sent)) return "normal";
  const minutes = Math.floor(wholeSeconds(sent, now) / 60);
  return minutes >= RED_FROM_MINUTES ? "red" : minutes >= AMBER_FROM_MINUTES ? "amber" : "normal";
}

/** "m:ss" since the card was sent, and how late that is. */
export function elapsedOf(
  timestamp: Date | undefined,
  now: number,
): { text: string; urgency: Urgency } {
  const sent = timestamp ? timestamp.getTime() : NaN;
  return { text: elapsedText(sent, now), urgency: urgencyAt(sent, now) };
}

const liveStationLine = (line: DispatchLine, station: string) =>
  !line.removed && line.stationId === station;

export interface BoardColumns {
  fresh: KitchenDispatch[];
  preparing: KitchenDispatch[];
  recall: KitchenDispatch[];
}

/**
 * The board's cards for one station, sorted once: a tick changes only which cards are past the
 * age limit, never their order.
 */
export interface BoardIndex {
  fresh: KitchenDispatch[];
  preparing: KitchenDispatch[];
  /** Newest first. */
  ready: KitchenDispatch[];
  /** The cards with a readable time, by when they pass the age limit, soonest first. */
  expiring: { at: number; card: KitchenDispatch }[];
}

/** `station` is "all" or a station id. */
export function boardIndex(cards: readonly KitchenDispatch[], station: string): BoardIndex {
  const keyed = cards
    .filter(
      (c) => !c.archived && (station === "all" || c.items.some((l) => liveStationLine(l, station))),
    )
    .map((card) => ({ card, sent: sentAt(card) }));
  const oldestFirst = (status: string) =>
    keyed
      .filter((k) => k.card.status === status)
      .sort((a, b) => (Number.isNaN(a.sent) ? 0 : a.sent) - (Number.isNaN(b.sent) ? 0 : b.sent))
      .map((k) => k.card);
  return {
    fresh: oldestFirst("new"),
    preparing: oldestFirst("preparing"),
    ready: oldestFirst("ready").reverse(),
    expiring: keyed
      .filter((k) => !Number.isNaN(k.sent))
      .map((k) => ({ at: k.sent + BOARD_AGE_LIMIT_MS, card: k.card }))
      .sort((a, b) => a.at - b.at),
  };
}

/** How many of the index's cards are past the age limit at `now`. */
export function expiredCount(index: BoardIndex, now: number): number {
  let low = 0;
  let high = index.expiring.length;
  while (low < high) {
    const mid = (low + high) >> 1;
    if (index.expiring[mid]!.at <= now) low = mid + 1;
    else high = mid;
  }
  return low;
}

/** The three lists once the `expired` cards that passed the age limit first are gone. */
export function columnsOf(index: BoardIndex, expired: number): BoardColumns {
  const gone = new Set(index.expiring.slice(0, expired).map((e) => e.card));
  const shown = (list: KitchenDispatch[]) =>
    gone.size === 0 ? list : list.filter((c) => !gone.has(c));
  return {
    fresh: shown(index.fresh),
    preparing: shown(index.preparing),
    recall: shown(index.ready).slice(0, RECALL_LIST_SIZE),
  };
}

/** The board's three lists at `now`; `station` is "all" or a station id. */
export function boardColumns(
  cards: readonly KitchenDispatch[],
  station: string,
  now: number,
): BoardColumns {
  const index = boardIndex(cards, station);
  return columnsOf(index, expiredCount(index, now));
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
  return now < timesOf(card).fadeEnd ? now : Number.POSITIVE_INFINITY;
}

/** Whether the card has a removed line with a time, so the clock can matter to its lines. */
export const mayFade = (card: KitchenDispatch): boolean => Number.isFinite(timesOf(card).fadeEnd);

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
