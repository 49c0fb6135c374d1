// A report printed as an order whose items are the report's lines: the ESC/POS builder and the
// PDF pipeline both take this one shape.
import { format } from "date-fns";
import { Z_MASK } from "../printing/zReport";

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
export function reportTitle(order: ReportTicketOrder, zTitle: string): string {
  if (order.reportTitle) return order.reportTitle;
  if (order.orderType && order.orderType !== "report") return order.orderType;
  return order.orderNumber || zTitle || "REPORT";
}
