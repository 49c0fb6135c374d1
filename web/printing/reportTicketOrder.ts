// A report printed as an order whose items are the report's lines: the ESC/POS builder and the
// PDF pipeline both take this one shape.
import { format } from "date-fns";
import { moneyText, type TicketCurrency } from "./ticketFigures";
import { Z_MASK } from "./zReport";

export type ReportLine = {
  name: string;
  /** A number, or "" for none. */
  quantity: number | string;
  basePrice: number | null;
  totalPrice: number | null;
  note?: string;
  isNote?: boolean;
  isSpecial?: boolean;
};

export type ReportTicketOrder = {
  id: string;
  orderNumber?: string;
  orderType: string;
  reportTitle?: string;
  status: "completed";
  timestamp: Date;
  cashierName: string;
  customerName?: string;
  subtotal?: number;
  tax?: number;
  discount?: number;
  total?: number;
  hideTotals?: boolean;
  items: ReportLine[];
};

export const header = (name: string): ReportLine => ({
  name,
  quantity: "",
  basePrice: null,
  totalPrice: null,
});
export const valueLine = (name: string, value: number): ReportLine => ({
  name,
  quantity: "",
  basePrice: null,
  totalPrice: value,
});
export const noteLine = (name: string, note: string): ReportLine => ({
  name,
  quantity: "",
  basePrice: null,
  totalPrice: null,
  note,
});
export const countLine = (name: string, count: number): ReportLine => ({
  name,
  quantity: count,
  basePrice: null,
  totalPrice: null,
});
/** A value line, or the mask in its place without the right. */
export const maskedLine = (name: string, value: number, allowed: boolean): ReportLine =>
  allowed ? valueLine(name, value) : { ...noteLine(name, Z_MASK) };
/** Two blanks indent a label on the ticket. */
export const indented = (label: string) => `  ${label}`;

/** "dd/MM/yyyy HH:mm", empty for an invalid instant. */
export function reportDate(value: Date | string | null | undefined): string {
  const d = value instanceof Date ? value : new Date(value ?? "");
  return Number.isNaN(d.getTime()) ? "" : format(d, "dd/MM/yyyy HH:mm");
}

export function isHeader(line: ReportLine): boolean {
  return line.name.trim().startsWith("---");
}

/** The printout's title, by the first of its fields that names one. */
export function reportTitle(
  order: Pick<ReportTicketOrder, "reportTitle" | "orderType" | "orderNumber">,
  zTitle: string,
): string {
  if (order.reportTitle) return order.reportTitle;
  if (order.orderType && order.orderType !== "report") return order.orderType;
  return order.orderNumber || zTitle || "REPORT";
}

/** The glyphs between a line's detail parts: plain ASCII for the printer's code page. */
export type DetailStyle = { times: string; join: string };
export const ESCPOS_DETAIL: DetailStyle = { times: "x", join: "   -   " };
export const PICTURE_DETAIL: DetailStyle = { times: "\u00d7", join: "   \u00b7   " };

const numeric = (q: ReportLine["quantity"]): q is number =>
  typeof q === "number" && Number.isFinite(q);
const present = (v: number | null | undefined): v is number => v !== null && v !== undefined;

/**
 * What a line shows at the right (money, else its note, else its count) and the detail below
 * it: quantity times unit price, and the note when it is not already the value.
 */
export function reportLineTexts(
  line: ReportLine,
  currency: TicketCurrency,
  style: DetailStyle,
): { value: string; detail: string } {
  const q = line.quantity;
  const note = line.note ?? "";
  let value = "";
  if (present(line.totalPrice)) value = moneyText(line.totalPrice, currency);
  else if (note) value = note;
  else if (numeric(q)) value = String(q);
  const parts: string[] = [];
  if (numeric(q) && present(line.basePrice))
    parts.push(`${q} ${style.times} ${moneyText(line.basePrice, currency)}`);
  else if (numeric(q) && present(line.totalPrice)) parts.push(`${style.times} ${q}`);
  if (note && note !== value) parts.push(note);
  return { value, detail: parts.join(style.join) };
}
