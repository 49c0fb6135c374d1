// The kiosk menu's grid and window, and the product dialog's line price.
import { visibleSupplementsFor } from "../pos/state/visibleSupplements";

export const WINDOW_STEP = 48;

export function gridColumns(itemsPerRow: unknown): number {
  const n = Math.round(Number(itemsPerRow));
  if (!Number.isFinite(n) || n === 0) return 3;
  return Math.min(6, Math.max(2, n));
}

export function gridGap(gap: unknown): number {
  const n = Number(gap);
  return Number.isFinite(n) && n > 0 ? Math.min(64, n) : 24;
}

/** The next rendering window: 48 more, never past the products there are. */
export function nextWindow(shown: number, total: number): number {
  return Math.min(total, shown + WINDOW_STEP);
}

export function linePrice(
  unit: number,
  supplements: number,
  quantity: number,
  weight: number | null,
): number {
  return weight !== null ? unit * weight + supplements : (unit + supplements) * quantity;
}

export interface OfferedSupplement {
  id: string;
  name: string;
  price: number;
}

/** The catalogue supplements the product names, then its own add-ons (an add-on wins by id). */
export function offeredSupplements(
  catalogue: readonly { id: string; name: string; price: number }[],
  product: { supplementIds?: readonly string[]; addons?: readonly OfferedSupplement[] },
): OfferedSupplement[] {
  const byId = new Map<string, OfferedSupplement>();
  for (const s of visibleSupplementsFor(catalogue, product))
    byId.set(s.id, { id: s.id, name: s.name, price: Number(s.price) || 0 });
  for (const a of product.addons ?? [])
    byId.set(a.id, { id: a.id, name: a.name, price: Number(a.price) || 0 });
  return [...byId.values()];
}
