// The floor plan's view of each table, apart from the screen: cards, time, colours, placement.
import type { Order } from "../pos/orders/orderTypes";
import type { PosTable, TableStatus } from "../pos/state/tablesApi";

/** What the table's actions (a dialog on a phone, a side panel beside the floor) are given. */
export interface TableCardActions {
  card: TableCard | null;
  onClose(): void;
  onMove(card: TableCard, orderId: string): void;
}

export interface TableCard {
  id: string;
  label: string;
  seats: number;
  floorId: string;
  x: number;
  y: number;
  status: "occupied" | "available";
  guestName?: string;
  orderId?: string;
  orderCount: number;
  isShared: boolean;
  orderNumber?: string;
  waiterId?: string | null;
  guestCount?: number;
  currentTotal?: number;
  timeElapsed?: string;
  activeOrderTimestampMs?: number;
  lastActivityMs?: number;
  activeOrderItemCount?: number;
  elapsedMin?: number | null;
  suppressOverdue?: boolean;
}

export interface TimeSettings {
  tracking: boolean;
  sharing: boolean;
  limit: number;
  ignoreActive: boolean;
}

export const PLAN_WIDTH = 1500;
export const PLAN_HEIGHT = 1000;
const MAX_X = 1000;
const MAX_Y = 600;
export const CLICK_DISTANCE = 5;
const ACTIVITY_GRACE_MS = 300_000;
export const SERVED_STATUSES = ["pending", "sent_to_kitchen", "in_preparation", "ready"];

/** Time tracking is in force only while sharing is off. */
export const trackingInForce = (s: TimeSettings) => s.tracking && !s.sharing;

/** "1h 15m" from an hour on, "59m" below. */
export function elapsedText(minutes: number): string {
  const m = Math.max(0, Math.floor(minutes));
  return m >= 60 ? `${Math.floor(m / 60)}h ${m % 60}m` : `${m}m`;
}

const minutesSince = (ms: number, now: number) => Math.floor((now - ms) / 60_000);

/** The orders store's order being served at a table, if any. */
export function activeTableOrder(orders: readonly Order[], tableId: string): Order | undefined {
  return orders.find(
    (o) => (o.table?.id === tableId || o.tableId === tableId) && SERVED_STATUSES.includes(o.status),
  );
}

/** The floor's cards before time and filters. */
export function floorCards(
  tables: readonly PosTable[],
  floorId: string | undefined,
  statusOf: (id: string) => TableStatus,
  pendingOrders: readonly Order[],
  unsaved: Readonly<Record<string, { x: number; y: number }>>,
  now: number,
): TableCard[] {
  // Open orders by table, in the store's order, so each card reads only its own.
  const byTable = new Map<string, Order[]>();
  for (const o of pendingOrders) {
    if (!o.tableId) continue;
    const list = byTable.get(o.tableId);
    if (list) list.push(o);
    else byTable.set(o.tableId, [o]);
  }
  return tables
    .filter((t) => floorId !== undefined && t.floorId === floorId)
    .map((t) => {
      const open = byTable.get(t.id) ?? [];
      const first = open[0];
      const guests = open.reduce((sum, o) => sum + (o.guests || 0), 0);
      const word = statusOf(t.id);
      const card: TableCard = {
        id: t.id,
        label: t.label,
        seats: t.seats,
        floorId: t.floorId,
        x: unsaved[t.id]?.x ?? t.x,
        y: unsaved[t.id]?.y ?? t.y,
        status: word === "available" ? "available" : "occupied",
        guestName: t.guestName,
        orderId: t.orderId,
        orderCount: open.length,
        isShared: open.length > 1,
        orderNumber: first?.orderNumber,
        waiterId: first?.waiterId,
        guestCount: guests > 0 ? guests : undefined,
        currentTotal: open.length
          ? open.reduce((sum, o) => sum + (o.total || 0), 0)
          : t.currentTotal,
        timeElapsed: first
          ? elapsedText(minutesSince(first.timestamp.getTime(), now))
          : t.timeElapsed,
      };
      if (first) {
        card.activeOrderTimestampMs = first.timestamp.getTime();
        card.lastActivityMs = (first.updated ?? first.timestamp).getTime();
        card.activeOrderItemCount = first.items.length;
      }
      return card;
    });
}

/** Minutes an occupied card has been held: its first open order, else the served order. */
export function occupiedMinutes(
  card: TableCard,
  orders: readonly Order[],
  now: number,
): number | null {
  if (card.status !== "occupied") return null;
  if (card.activeOrderTimestampMs !== undefined)
    return minutesSince(card.activeOrderTimestampMs, now);
  const active = activeTableOrder(orders, card.id);
  return active ? minutesSince(active.timestamp.getTime(), now) : null;
}

export function withTime(
  card: TableCard,
  orders: readonly Order[],
  s: TimeSettings,
  now: number,
): TableCard {
  const inForce = trackingInForce(s);
  return {
    ...card,
    elapsedMin: inForce ? occupiedMinutes(card, orders, now) : null,
    suppressOverdue:
      s.ignoreActive &&
      (card.activeOrderItemCount ?? 0) > 0 &&
      card.lastActivityMs !== undefined &&
      now - card.lastActivityMs < ACTIVITY_GRACE_MS,
  };
}

export type TimeColour = "overdue" | "warning" | "ontime" | "plain";

export function cardColour(card: TableCard, limit: number): TimeColour {
  if (card.status !== "occupied" || card.elapsedMin == null || card.suppressOverdue) return "plain";
  const ratio = limit > 0 ? card.elapsedMin / limit : 0;
  return ratio >= 1 ? "overdue" : ratio >= 0.8 ? "warning" : "ontime";
}

export function badgeColour(card: TableCard, limit: number): Exclude<TimeColour, "plain"> {
  const ratio = limit > 0 && card.elapsedMin != null ? card.elapsedMin / limit : 0;
  if (card.suppressOverdue) return "ontime";
  return ratio >= 1 ? "overdue" : ratio >= 0.8 ? "warning" : "ontime";
}

/** Whether a card counts as overdue (never suppressed here). */
export function isOverdue(
  card: TableCard,
  orders: readonly Order[],
  limit: number,
  now: number,
): boolean {
  const minutes = occupiedMinutes(card, orders, now);
  return minutes !== null && minutes >= limit;
}

export interface CardFilters {
  search: string;
  status: "all" | "available" | "occupied";
  waiterId: string;
  overdueOnly: boolean;
}

export function filterCards(
  cards: readonly TableCard[],
  f: CardFilters,
  overdue: (card: TableCard) => boolean,
): TableCard[] {
  const needle = f.search.toLowerCase();
  return cards.filter(
    (c) =>
      (!needle ||
        c.label.toLowerCase().includes(needle) ||
        (c.guestName ?? "").toLowerCase().includes(needle)) &&
      (f.status === "all" || c.status === f.status) &&
      (f.waiterId === "all" || c.waiterId === f.waiterId) &&
      (!f.overdueOnly || overdue(c)),
  );
}

/** Keeps the previous object of a card whose fields are all equal, and the previous list. */
export function reuseCards(
  previous: readonly TableCard[],
  next: TableCard[],
): readonly TableCard[] {
  const byId = new Map(previous.map((c) => [c.id, c]));
  const kept = next.map((card) => {
    const before = byId.get(card.id);
    return before && shallowEqual(before, card) ? before : card;
  });
  return kept.length === previous.length && kept.every((c, i) => c === previous[i])
    ? previous
    : kept;
}

function shallowEqual(a: object, b: object): boolean {
  const ka = Object.keys(a);
  if (ka.length !== Object.keys(b).length) return false;
  return ka.every((k) => (a as Record<string, unknown>)[k] === (b as Record<string, unknown>)[k]);
}

/** The first free place for a new table: rows of 150 px from (50, 50), 120 px apart. */
export function placeNewTable(cards: readonly { x: number; y: number }[]): {
  x: number;
  y: number;
} {
  let x = 50;
  let y = 50;
  const taken = () => cards.some((c) => Math.abs(c.x - x) < 120 && Math.abs(c.y - y) < 120);
  while (taken() && y <= 800) {
    x += 150;
    if (x > 1100) {
      x = 100;
      y += 150;
    }
  }
  return { x, y };
}

export const clampPosition = (x: number, y: number) => ({
  x: Math.min(MAX_X, Math.max(0, x)),
  y: Math.min(MAX_Y, Math.max(0, y)),
});

/** A release less than 5 px from the press is a click. */
export const isClick = (dx: number, dy: number) => Math.hypot(dx, dy) < CLICK_DISTANCE;

export function fitZoom(canvasWidth: number): number {
  const w = canvasWidth - 48;
  return w < 1200 ? w / 1200 : 1;
}

/**
 * The occupied tables the opening clean-up asks the server to free: every "dine-in" table but the
 * one this till is filling. The server frees only those no order keeps at that moment.
 */
export function cleanupCandidates(
  statuses: Readonly<Record<string, TableStatus>>,
  tillTable: string | null,
  tillBusy: boolean,
): string[] {
  return Object.entries(statuses)
    .filter(([id, word]) => word === "dine-in" && !(id === tillTable && tillBusy))
    .map(([id]) => id);
}

/** Persons typed in a form: a whole number of at least 1 ("abc" and "0" give 1). */
export function personsOf(text: string): number {
  const n = Math.floor(Number(text));
  return Number.isFinite(n) && n >= 1 ? n : 1;
}
