// What the order desk's quick view says of each order line: pure, so the desk draws and the
// tests read the same thing.
import { numberOrZero, roundHalfUp, toMajor, toMinor } from "../pos/core/minorUnits";
import type { OrderLine } from "../pos/orders/orderTypes";

export interface QuickViewAddon {
  name: string;
  price: number;
  /** How often the same add-on, at the same price, is on the line. */
  count: number;
}

export interface QuickViewLine {
  quantity: number;
  name: string;
  /** "{weight} {unit}" for a weighed line, else null. */
  weight: string | null;
  variant: { name: string; price: number } | null;
  addons: QuickViewAddon[];
  note: string;
  amount: number;
}

interface Option {
  name?: unknown;
  price?: unknown;
}

const text = (v: unknown) => (typeof v === "string" ? v : "");

function variantOf(line: OrderLine): QuickViewLine["variant"] {
  const chosen = (line.selectedVariant ?? line.variant) as Option | string | null | undefined;
  if (!chosen) return null;
  if (typeof chosen === "string") return { name: chosen, price: 0 };
  const name = text(chosen.name);
  return name ? { name, price: numberOrZero(chosen.price) } : null;
}

function addonsOf(line: OrderLine): QuickViewAddon[] {
  const list = (line.selectedAddons ?? line.addons ?? []) as Option[];
  const groups: QuickViewAddon[] = [];
  for (const addon of Array.isArray(list) ? list : []) {
    const name = text(addon?.name);
    const price = numberOrZero(addon?.price);
    const same = groups.find((g) => g.name === name && toMinor(g.price) === toMinor(price));
    if (same) same.count += 1;
    else groups.push({ name, price, count: 1 });
  }
  return groups;
}

export function quickViewLine(line: OrderLine): QuickViewLine {
  const quantity = numberOrZero(line.quantity ?? 1) || 1;
  const addons = addonsOf(line);
  const weight = numberOrZero(line.weight);
  const addonMinor = addons.reduce((sum, a) => sum + toMinor(a.price) * a.count, 0);
  const amount =
    typeof line.totalPrice === "number" && Number.isFinite(line.totalPrice)
      ? line.totalPrice
      : toMajor(roundHalfUp((toMinor(line.basePrice) + addonMinor) * quantity));
  return {
    quantity,
    name: text(line.name) || text(line.productName),
    weight: line.isWeight && weight > 0 ? `${weight} ${text(line.weightUnit) || "kg"}` : null,
    variant: variantOf(line),
    addons,
    note: text(line.note),
    amount,
  };
}
