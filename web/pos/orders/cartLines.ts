// The till's cart lines: their totals, what of them went to the kitchen, and how lines read
// back from a stored order are put right. Pure, so the store and the checkout share one rule.
import { numberOrZero, roundHalfUp, toMajor, toMinor } from "../core/minorUnits";

export interface CartAddon {
  id: string;
  name: string;
  price?: number;
}

export interface CartVariant {
  id: string;
  name: string;
  price: number;
}

export interface CartLine {
  cartId: string;
  id: string;
  name: string;
  categoryId?: string;
  costPrice?: number;
  quantity: number;
  basePrice: number;
  totalPrice: number;
  selectedVariant?: CartVariant;
  selectedAddons: CartAddon[];
  kitchenStatus: "pending" | "sent";
  sentQuantity?: number;
  allergens?: unknown;
  cookingTime?: unknown;
  ingredients?: unknown;
  image?: string;
  kitchenPrinterId?: string;
  kitchenStationId?: string;
  note?: string;
  isWeight?: boolean;
  weight?: number;
  weightUnit?: string;
  isTakeaway?: boolean;
  expanded?: boolean;
  [field: string]: unknown;
}

/** The states in which the kitchen has the order; a payment or a load never steps back from them. */
export const KITCHEN_STATES: readonly string[] = [
  "sent_to_kitchen",
  "in_preparation",
  "preparing",
  "cooking",
  "ready",
  "served",
];

export const isKitchenState = (status: string | null | undefined): boolean =>
  KITCHEN_STATES.includes(status ?? "");

type PricedLine = Pick<CartLine, "quantity" | "basePrice" | "isWeight" | "weight"> & {
  selectedAddons?: CartAddon[] | null;
};

export function addonSum(addons: CartAddon[] | null | undefined): number {
  const minor = (addons ?? []).reduce((sum, a) => sum + toMinor(a?.price), 0);
  return toMajor(minor);
}

/** Quantity × (unit + add-ons); a weighed line's unit is its weight at the base price. */
export function lineTotal(line: PricedLine): number {
  const quantity = numberOrZero(line.quantity);
  const addons = toMinor(addonSum(line.selectedAddons));
  const weight = numberOrZero(line.weight);
  const unit =
    line.isWeight && weight > 0
      ? roundHalfUp(toMinor(line.basePrice) * weight)
      : toMinor(line.basePrice);
  return toMajor(roundHalfUp(quantity * (unit + addons)));
}

export function sentQuantityOf(
  line: Pick<CartLine, "quantity" | "kitchenStatus" | "sentQuantity">,
) {
  if (typeof line.sentQuantity === "number" && Number.isFinite(line.sentQuantity))
    return line.sentQuantity;
  return line.kitchenStatus === "sent" ? numberOrZero(line.quantity) : 0;
}

/** Lines of a held, loaded or restored order, with their totals and kitchen fields put right. */
export function normalizeLines(lines: unknown): CartLine[] {
  if (!Array.isArray(lines)) return [];
  return lines
    .filter((l): l is CartLine => Boolean(l) && typeof l === "object")
    .map((line) => ({
      ...line,
      selectedAddons: Array.isArray(line.selectedAddons) ? line.selectedAddons : [],
      totalPrice: lineTotal(line),
      kitchenStatus: line.kitchenStatus === "sent" ? "sent" : "pending",
      sentQuantity: sentQuantityOf(line),
    }));
}

export function hasSentLine(lines: readonly CartLine[]): boolean {
  return lines.some((l) => numberOrZero(l.sentQuantity) > 0 || l.kitchenStatus === "sent");
}

/** A kitchen state stays; lines the kitchen already has make the order sent; else it stays. */
export function loadedOrderStatus(
  stored: string | null | undefined,
  lines: readonly CartLine[],
): string | null {
  if (isKitchenState(stored)) return stored ?? null;
  if (hasSentLine(lines)) return "sent_to_kitchen";
  return stored ?? null;
}

const addonKey = (addons: CartAddon[] | null | undefined) =>
  (addons ?? [])
    .map((a) => a.id)
    .sort()
    .join("\u0000");

/** Lines merge on product, variant, the set of add-ons and the unit price; the note does not count. */
export function sameMergeKey(
  line: CartLine,
  productId: string,
  variantId: string | undefined,
  addons: CartAddon[],
  basePrice: number,
): boolean {
  return (
    line.id === productId &&
    (line.selectedVariant?.id ?? undefined) === variantId &&
    addonKey(line.selectedAddons) === addonKey(addons) &&
    toMinor(line.basePrice) === toMinor(basePrice)
  );
}

/** After a quantity change: sent units never exceed the quantity, and all sent means "sent". */
export function withQuantity(line: CartLine, quantity: number): CartLine {
  const sent = Math.min(sentQuantityOf(line), quantity);
  const next = { ...line, quantity, sentQuantity: sent };
  return {
    ...next,
    kitchenStatus: sent === quantity ? "sent" : "pending",
    totalPrice: lineTotal(next),
  };
}

export type LineChanges = Partial<
  Pick<
    CartLine,
    | "quantity"
    | "basePrice"
    | "note"
    | "isTakeaway"
    | "selectedAddons"
    | "selectedVariant"
    | "weight"
  >
>;

/** Whether the edit changes what the kitchen makes, so the whole line must go again. */
export function changesContent(line: CartLine, changes: LineChanges): boolean {
  const has = (key: keyof LineChanges) => Object.hasOwn(changes, key);
  return (
    (has("note") && (changes.note ?? "") !== (line.note ?? "")) ||
    (has("selectedAddons") && addonKey(changes.selectedAddons) !== addonKey(line.selectedAddons)) ||
    (has("selectedVariant") && changes.selectedVariant?.id !== line.selectedVariant?.id) ||
    (has("weight") && changes.weight !== line.weight) ||
    (has("basePrice") && toMinor(changes.basePrice) !== toMinor(line.basePrice)) ||
    (has("isTakeaway") && Boolean(changes.isTakeaway) !== Boolean(line.isTakeaway))
  );
}

/** What the kitchen makes of a line, as a change: `changesContent` against it finds an edit. */
export function contentOf(line: CartLine): LineChanges {
  return {
    note: line.note,
    selectedAddons: line.selectedAddons,
    selectedVariant: line.selectedVariant,
    weight: line.weight,
    basePrice: line.basePrice,
    isTakeaway: line.isTakeaway,
  };
}

export function editedLine(line: CartLine, changes: LineChanges): CartLine {
  let next: CartLine;
  if (changesContent(line, changes)) {
    next = { ...line, ...changes, sentQuantity: 0, kitchenStatus: "pending" };
  } else if (changes.quantity !== undefined) {
    next = { ...withQuantity(line, changes.quantity), ...changes };
  } else {
    next = { ...line, ...changes };
  }
  const repriced = ["quantity", "basePrice", "selectedAddons", "weight"].some((k) =>
    Object.hasOwn(changes, k),
  );
  return repriced ? { ...next, totalPrice: lineTotal(next) } : next;
}

/** The line cut down to some of its units, priced pro rata: a kitchen ticket's line. */
export function unitsOf(line: CartLine, units: number): CartLine {
  const unit = line.quantity > 0 ? line.totalPrice / line.quantity : 0;
  return { ...line, quantity: units, totalPrice: toMajor(toMinor(unit * units)) };
}

/** Lines of a kitchen ticket for the units not sent yet. */
export function unsentTicketLines(lines: readonly CartLine[]): CartLine[] {
  return lines
    .map((line) => ({ line, unsent: numberOrZero(line.quantity) - sentQuantityOf(line) }))
    .filter(({ unsent }) => unsent > 0)
    .map(({ line, unsent }) => unitsOf(line, unsent));
}

/**
 * The lines once the kitchen received some of their units (each received line's quantity the
 * units it took). A line changed meanwhile in what the kitchen makes stays pending as it is; a
 * line raised meanwhile keeps the rest pending. The same array when nothing changes.
 */
export function withReceived<L extends CartLine>(lines: L[], received: readonly CartLine[]): L[] {
  const byId = new Map(received.map((l) => [l.cartId, l]));
  let changed = false;
  const next = lines.map((l) => {
    const got = byId.get(l.cartId);
    if (!got || changesContent(l, contentOf(got))) return l;
    const sent = Math.min(numberOrZero(l.quantity), sentQuantityOf(l) + got.quantity);
    if (sent === sentQuantityOf(l) && l.sentQuantity === sent) return l;
    changed = true;
    const kitchenStatus: CartLine["kitchenStatus"] = sent >= l.quantity ? "sent" : "pending";
    return { ...l, sentQuantity: sent, kitchenStatus, ...(l.isNew ? { isNew: false } : {}) };
  });
  return changed ? next : lines;
}
