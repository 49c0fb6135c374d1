// How an order's cards decide its status, and how units taken off the till are struck on them.
import type { DispatchLine, KitchenDispatch, KitchenDispatchStatus } from "./kitchenDispatch";

/** Orders past the kitchen: their cards no longer move their status. */
export const ROLL_UP_FINAL_STATUSES = ["out_for_delivery", "served", "completed", "cancelled"];

export type RolledUpStatus = "ready" | "in_preparation" | "sent_to_kitchen";

/** The order status that a non-empty set of its cards (none archived) stands for. */
export function rollUpTarget(statuses: KitchenDispatchStatus[]): RolledUpStatus {
  if (statuses.every((s) => s === "ready" || s === "completed")) return "ready";
  if (statuses.some((s) => s === "preparing" || s === "ready")) return "in_preparation";
  return "sent_to_kitchen";
}

export const holdsLiveLine = (card: KitchenDispatch, cartId: string): boolean =>
  !card.archived && card.items.some((line) => line.cartId === cartId && !line.removed);

export interface StruckCard {
  id: string;
  items: DispatchLine[];
  archived: boolean;
}

const units = (value: unknown): number =>
  typeof value === "number" && Number.isFinite(value) ? value : 0;

/**
 * Strikes `quantity` units of a cart line (every unit when absent) from the cards, newest card
 * first, with one budget and one removal time for the whole call. Answers the cards that
 * changed; a card left with no line standing is archived.
 */
export function strikeOut(
  cards: KitchenDispatch[],
  cartId: string,
  quantity: number | undefined,
  removedAt: string,
): StruckCard[] {
  const candidates = cards
    .filter((card) => holdsLiveLine(card, cartId))
    .sort((a, b) => b.timestamp.getTime() - a.timestamp.getTime());
  let budget = quantity ?? Infinity;
  const changed: StruckCard[] = [];
  for (const card of candidates) {
    if (budget <= 0) break;
    let touched = false;
    const items = card.items.map((line) => {
      if (budget <= 0 || line.cartId !== cartId || line.removed) return line;
      touched = true;
      const q = units(line.quantity);
      if (budget >= q) {
        budget -= q;
        return { ...line, removed: true, removedAt };
      }
      const left = q - budget;
      budget = 0;
      return { ...line, quantity: left };
    });
    if (touched) changed.push({ id: card.id, items, archived: items.every((l) => l.removed) });
  }
  return changed;
}
