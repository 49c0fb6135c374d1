// Texts every ticket layout derives from an order the same way: quantities, labels, add-on
// figures, order-type words, the tax percentage, the user line and the customer address.
import { fmtDate } from "../format/dateLocale";
import { formatDateIn, formatTimeIn } from "../format/formatters";
import type { PrintableOrder, PrintItem, PrintSelection } from "./printedOrder";

/** A text as it is, any other value as its string, nothing as "". */
export const asText = (value: unknown): string =>
  typeof value === "string" ? value : value == null ? "" : String(value);

const finite = (value: unknown): number => {
  const n = Number(value);
  return Number.isFinite(n) ? n : 0;
};

export function isWeightLine(item: PrintItem): boolean {
  return Boolean(item.isWeight || item.isWeightBased || item.is_weight) || finite(item.weight) > 0;
}

const weightText = (item: PrintItem): string =>
  `${item.weight ?? 0}${item.weightUnit || item.weight_unit || "kg"}`;

/** "0.5kg" for a weight line, else the quantity. */
export function quantityText(item: PrintItem): string {
  return isWeightLine(item) ? weightText(item) : asText(item.quantity);
}

/** The Latin layouts' label: the name, the weight in brackets, a takeaway mark. */
export function itemLabel(item: PrintItem): string {
  let label = asText(item.name);
  if (isWeightLine(item) && item.weight) label += ` (${weightText(item)})`;
  if (item.isTakeaway) label += " (Takeaway)";
  return label;
}

export function selectionName(selection: PrintSelection | null | undefined): string {
  if (selection == null) return "";
  return typeof selection === "string" ? selection : asText(selection.name);
}

export function variantName(item: PrintItem): string {
  return selectionName(item.selectedVariant);
}

export function addonsOf(item: PrintItem): PrintSelection[] {
  return Array.isArray(item.selectedAddons) ? item.selectedAddons : [];
}

export function addonPrice(addon: PrintSelection): number {
  return typeof addon === "object" && addon !== null ? finite(addon.price) : 0;
}

/** An add-on's figure on its own line: its price for every unit of the line. */
export function addonLineTotal(item: PrintItem, addon: PrintSelection): number {
  return addonPrice(addon) * finite(item.quantity);
}

/**
 * The line's figure without its add-ons, which print on lines of their own: a stored line total
 * holds them, so the price column adds up to the line total and never to more.
 */
export function ownLineTotal(item: PrintItem): number {
  if (item.totalPrice == null) return finite(item.quantity) * finite(item.basePrice);
  const addons = addonsOf(item).reduce((sum, addon) => sum + addonLineTotal(item, addon), 0);
  return Math.round((finite(item.totalPrice) - addons) * 100) / 100;
}

const ARABIC_TYPES: Record<string, string> = {
  "dine-in": "تناول في المكان",
  takeaway: "طلب خارجي",
  delivery: "توصيل",
};

export function arabicOrderType(type: string | null | undefined): string {
  if (!type) return "";
  return ARABIC_TYPES[type] ?? type;
}

export function latinOrderType(type: string | null | undefined): string {
  if (!type) return "Walk-in";
  return type.charAt(0).toUpperCase() + type.slice(1);
}

const ARABIC_METHODS: Record<string, string> = {
  cash: "نقدي",
  card: "بطاقة",
  credit: "آجل",
  mobile: "محفظة إلكترونية",
  ewallet: "محفظة إلكترونية",
};

export function arabicPaymentMethod(method: string | null | undefined): string {
  if (!method) return "نقدي";
  return ARABIC_METHODS[method] ?? method;
}

/**
 * The tax as a whole percentage of the subtotal, rounded up. The quotient is first rounded to
 * six decimals, so floating-point noise (7 / 100 · 100 = 7.000000000000001) does not add one.
 */
export function taxPercent(tax: unknown, subtotal: unknown): number {
  const base = finite(subtotal) || 1;
  const exact = (finite(tax) / base) * 100;
  return Math.ceil(Math.round(exact * 1e6) / 1e6);
}

export function tableNameOf(order: PrintableOrder): string {
  return asText(order.tableName) || asText(order.table?.name);
}

/** "User: …", then "Table: …" and "Guests: …" when the order has them. */
export function userTexts(order: PrintableOrder, fallbackName = "Unknown"): string[] {
  const user = asText(order.cashierName) || asText(order.waiterName) || fallbackName;
  const texts = [`User: ${user}`];
  const table = tableNameOf(order);
  if (table) texts.push(`Table: ${table}`);
  if (order.guests) texts.push(`Guests: ${order.guests}`);
  return texts;
}

interface AddressRecord {
  street?: string;
  city?: string;
  postalCode?: string;
  country?: string;
}

/** A text address as it is; a record's parts joined (the Arabic layouts: street and city). */
export function customerAddress(address: unknown, arabic = false): string {
  if (typeof address === "string") return address;
  if (!address || typeof address !== "object") return "";
  const { street, city, postalCode, country } = address as AddressRecord;
  const parts = arabic ? [street, city] : [street, city, postalCode, country];
  return parts
    .map(asText)
    .filter(Boolean)
    .join(arabic ? "، " : ", ");
}

/** The kitchen's delivery address: place joined with ", ", then " — " and the notes. */
export function kitchenDeliveryAddress(order: PrintableOrder, separator = ", "): string {
  const place = [order.deliveryAddress, order.deliveryZone, order.deliveryCity]
    .map(asText)
    .filter(Boolean)
    .join(separator);
  const notes = asText(order.deliveryNotes);
  return place && notes ? `${place} — ${notes}` : place;
}

function toDate(value: unknown): Date | null {
  if (value == null || value === "") return null;
  const date = value instanceof Date ? value : new Date(value as string | number);
  return Number.isNaN(date.getTime()) ? null : date;
}

/** The date and time as the interface language writes them (US English when none is given). */
export function localDateTime(value: unknown, language = "en"): string {
  const date = toDate(value);
  if (!date) return "";
  const day = formatDateIn(language, date, { year: "numeric", month: "2-digit", day: "2-digit" });
  const time = formatTimeIn(language, date, {
    hour: "2-digit",
    minute: "2-digit",
    second: "2-digit",
  });
  return `${day}, ${time}`;
}

/** Western digits whatever the interface language: the printer reads them left to right. */
export function fixedDateTime(value: unknown, pattern: string): string {
  const date = toDate(value);
  return date ? fmtDate(date, pattern, "en") : "";
}

/** Pieces of exactly `width` characters, the last shorter. */
export function chunkText(value: string, width: number): string[] {
  const w = Math.max(1, Math.floor(width));
  const pieces: string[] = [];
  for (let i = 0; i < value.length; i += w) pieces.push(value.slice(i, i + w));
  return pieces;
}
