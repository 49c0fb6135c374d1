// The delivery order dialog's edits of its working copy, apart from the screen.
import { owedOf } from "../orders/owed";
import type { Order } from "../pos/orders/orderTypes";
import type { ProductOption } from "../catalogue/productsApi";
import type { Product } from "../catalogue/catalogueForms";

export interface EditAddon {
  id: string;
  name: string;
  price: number;
}

/** A line as the dialog edits it; other fields the line carries pass through untouched. */
export interface EditLine {
  cartId?: string;
  id?: string;
  name?: string;
  quantity?: number;
  basePrice?: number;
  totalPrice?: number;
  selectedVariant?: { name?: string; price?: number } | null;
  selectedAddons?: EditAddon[];
  note?: string;
  [field: string]: unknown;
}

export const numberOr0 = (value: unknown) => {
  const n = typeof value === "number" ? value : Number(value);
  return Number.isFinite(n) ? n : 0;
};

/** An amount as its field shows it: NaN, a text the field refuses, stays NaN so it is kept. */
export const entryOf = (value: unknown) => (Number.isNaN(value) ? NaN : numberOr0(value));

/** Whether a line's price, the discount or the tip holds a refused text (NaN): no save then. */
export const holdsRefusedEntry = (order: Pick<Order, "discount" | "tip" | "items">) =>
  Number.isNaN(order.discount) ||
  Number.isNaN(order.tip) ||
  (order.items as EditLine[]).some((line) => Number.isNaN(line.basePrice));

const addonsSum = (line: EditLine) =>
  (line.selectedAddons ?? []).reduce((sum, a) => sum + numberOr0(a.price), 0);

export const lineTotal = (line: EditLine) =>
  numberOr0(line.quantity) * (numberOr0(line.basePrice) + addonsSum(line));

/** Merges the change; a new quantity or unit price prices the line again with its add-ons. */
export function changeLine(line: EditLine, change: Partial<EditLine>): EditLine {
  const next = { ...line, ...change };
  if (next.quantity !== undefined && next.quantity < 1) next.quantity = 1;
  if ("quantity" in change || "basePrice" in change) next.totalPrice = lineTotal(next);
  return next;
}

export function removeAddon(line: EditLine, index: number): EditLine {
  const next = {
    ...line,
    selectedAddons: (line.selectedAddons ?? []).filter((_, i) => i !== index),
  };
  return { ...next, totalPrice: lineTotal(next) };
}

export function addAddon(line: EditLine, supplement: EditAddon, now = Date.now()): EditLine {
  const addon = {
    id: `supp-${supplement.id}-${now}`,
    name: supplement.name,
    price: supplement.price,
  };
  const next = { ...line, selectedAddons: [...(line.selectedAddons ?? []), addon] };
  return { ...next, totalPrice: lineTotal(next) };
}

export function newLine(
  product: Pick<
    Product,
    "id" | "name" | "categoryId" | "image" | "kitchenPrinterId" | "price" | "addons"
  >,
  addonIds: string[],
  variant: ProductOption | null,
  now = Date.now(),
  random = Math.random,
): EditLine {
  const basePrice = variant ? numberOr0(variant.price) : numberOr0(product.price);
  const selectedAddons = product.addons
    .filter((a) => addonIds.includes(a.id))
    .map((a) => ({ id: a.id, name: a.name, price: numberOr0(a.price) }));
  const line: EditLine = {
    cartId: `edit-${now}-${random().toString(36).slice(2, 11)}`,
    id: product.id,
    name: product.name,
    categoryId: product.categoryId,
    image: product.image,
    kitchenPrinterId: product.kitchenPrinterId,
    quantity: 1,
    basePrice,
    selectedAddons,
    isNew: true,
  };
  if (variant) line.selectedVariant = variant;
  return { ...line, totalPrice: lineTotal(line) };
}

/** The copy's money after an edit: the total is before the tip, the stored tax kept. */
export function withTotals(order: Order): Order {
  const subtotal = (order.items as EditLine[]).reduce((sum, l) => sum + numberOr0(l.totalPrice), 0);
  return {
    ...order,
    subtotal,
    total: subtotal - numberOr0(order.discount) + numberOr0(order.tax),
  };
}

export const sameOrder = (a: Order, b: Order) => JSON.stringify(a) === JSON.stringify(b);

/** The payment badge: paid, partial or unpaid (on account for a term order) with what remains. */
export function paymentBadge(order: Order): {
  key: "refunded" | "paid" | "partial" | "on_account" | "unpaid";
  remaining: number;
} {
  const remaining = owedOf(order);
  if (order.paymentStatus === "refunded") return { key: "refunded", remaining };
  const paid = numberOr0(order.amountPaid);
  if (paid > 0) return { key: remaining === 0 ? "paid" : "partial", remaining };
  return { key: order.isTermPayment ? "on_account" : "unpaid", remaining };
}
