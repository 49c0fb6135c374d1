// What the order desk computes: its filter record, sort text, page numbers, footer range,
// status badges, the CSV export and the batch confirmation code. No React, no network.
import { format } from "date-fns";
import { csvField } from "../format/csv";
import type { OrderFilters, OrderListRow } from "../pos/orders/orderTypes";
import { METHOD_TERM } from "../pos/orders/orderConstants";

export const PAGE_SIZES = [25, 50, 100] as const;
export const SEARCH_QUIET_MS = 350;
export const REALTIME_QUIET_MS = 600;

export const SORT_FIELDS = [
  { value: "timestamp", key: "orders.sort.date", fallback: "Date Created" },
  { value: "order_number", key: "orders.sort.order_number", fallback: "Order Number" },
  { value: "total", key: "orders.sort.total", fallback: "Total Amount" },
  { value: "status", key: "orders.sort.status", fallback: "Order Status" },
  { value: "payment_status", key: "orders.sort.payment_status", fallback: "Payment Status" },
  { value: "customer_name", key: "orders.sort.customer", fallback: "Customer Name" },
  { value: "waiter_name", key: "orders.sort.waiter", fallback: "Waiter" },
  { value: "table_name", key: "orders.sort.table", fallback: "Table" },
] as const;

export const STATUS_TABS = [
  "all",
  "pending",
  "preparing",
  "ready",
  "served",
  "completed",
  "cancelled",
  "refunded",
  "on_account",
  "tables",
] as const;

/** The page's choices, as they stand; `from`/`to` are local days. */
export interface DeskState {
  from: Date;
  to?: Date;
  status: string;
  paymentStatus: string;
  source: string;
  waiterId: string;
  livreurId: string;
  search: string;
  method: string;
  tableId: string;
  edited: string;
}

export function defaultDeskState(now: Date, params?: URLSearchParams): DeskState {
  return {
    from: now,
    to: now,
    status: "all",
    paymentStatus: "all",
    source: params?.get("source") || "all",
    waiterId: "all",
    livreurId: "all",
    search: "",
    method: params?.get("payment_method") || "all",
    tableId: params?.get("tableId") || "all",
    edited: "all",
  };
}

/** The filter the list, counts and export share; a range without end is its first day. */
export function deskFilter(s: DeskState): OrderFilters {
  return {
    from: s.from,
    to: s.to ?? s.from,
    status: s.status,
    paymentStatus: s.paymentStatus,
    source: s.source,
    waiterId: s.waiterId,
    livreurId: s.livreurId,
    search: s.search.trim(),
    method: s.method,
    tableId: s.tableId,
    edited: s.edited,
  };
}

/** Whether the Filters button carries its mark. */
export function advancedActive(s: DeskState, orderType: string): boolean {
  return [
    s.paymentStatus,
    s.source,
    orderType,
    s.waiterId,
    s.livreurId,
    s.method,
    s.tableId,
    s.edited,
  ].some((v) => v !== "all");
}

/** The address's query: exactly the non-`all` source, method and table. */
export function addressQuery(s: Pick<DeskState, "source" | "method" | "tableId">): string {
  const params = new URLSearchParams();
  if (s.source !== "all") params.set("source", s.source);
  if (s.method !== "all") params.set("payment_method", s.method);
  if (s.tableId !== "all") params.set("tableId", s.tableId);
  const text = params.toString();
  return text ? `?${text}` : "";
}

/** Ties go by the record id, newest first, whatever the direction. */
export function sortText(field: string, descending: boolean): string {
  return `${descending ? "-" : ""}${field},-id`;
}

export type PageItem = number | "…";

export function pageNumbers(current: number, last: number): PageItem[] {
  if (last <= 7) return Array.from({ length: last }, (_, i) => i + 1);
  const out: PageItem[] = [1];
  if (current > 3) out.push("…");
  for (let p = Math.max(2, current - 1); p <= Math.min(last - 1, current + 1); p++) out.push(p);
  if (current < last - 2) out.push("…");
  out.push(last);
  return out;
}

export function showingRange(page: number, size: number, total: number) {
  return { start: total === 0 ? 0 : (page - 1) * size + 1, end: Math.min(page * size, total) };
}

export type Tone =
  "yellow" | "blue" | "amber" | "orange" | "teal" | "sky" | "green" | "red" | "slate" | "indigo";

const STATUS_LOOK: Record<string, { key: string; fallback: string; tone: Tone }> = {
  pending: { key: "status.pending", fallback: "Pending", tone: "yellow" },
  sent_to_kitchen: { key: "status.sent", fallback: "Sent", tone: "blue" },
  in_preparation: { key: "status.preparing", fallback: "Preparing", tone: "amber" },
  preparing: { key: "status.preparing", fallback: "Preparing", tone: "amber" },
  cooking: { key: "status.cooking", fallback: "Cooking", tone: "orange" },
  ready: { key: "status.ready", fallback: "Ready", tone: "teal" },
  served: { key: "status.served", fallback: "Served", tone: "sky" },
  out_for_delivery: { key: "status.out_for_delivery", fallback: "Out for Delivery", tone: "blue" },
  completed: { key: "status.completed", fallback: "Completed", tone: "green" },
  cancelled: { key: "status.cancelled", fallback: "Cancelled", tone: "red" },
  refunded: { key: "status.refunded", fallback: "Refunded", tone: "slate" },
};

/** The "Edited" badge's hover text: the fixed text, then when and by whom, as far as known. */
export function editedTooltip(
  base: string,
  row: Pick<OrderListRow, "lastEditedAt" | "lastEditedBy">,
  when: (at: Date) => string,
): string {
  const parts = [base];
  if (row.lastEditedAt) parts.push(when(row.lastEditedAt));
  if (row.lastEditedBy) parts.push(row.lastEditedBy);
  return parts.join(" · ");
}

/** The row's status badge: on account for an unpaid term sale, else by status (else pending). */
export function statusBadge(row: Pick<OrderListRow, "status" | "paymentStatus" | "paymentMethod">) {
  if (row.paymentMethod === METHOD_TERM && row.paymentStatus !== "paid")
    return { key: "orders.tabs.on_account", fallback: "On account", tone: "indigo" as Tone };
  return STATUS_LOOK[row.status] ?? STATUS_LOOK.pending;
}

export interface CsvTexts {
  walkIn: string;
  deletedTable: string;
  formatDate: (d: Date) => string;
  formatTime: (d: Date) => string;
}

const CSV_HEADER =
  "Order,Customer,Table,Waiter,Driver,Date,Time,Total,Status,Payment,Method,Source";

/** The export: a plain header, every value quoted, lines joined by LF, none at the end. */
export function ordersCsv(rows: readonly OrderListRow[], texts: CsvTexts): string {
  const lines = rows.map((r) =>
    [
      r.orderNumber,
      r.customerName || texts.walkIn,
      r.tableName || (r.tableId ? texts.deletedTable : ""),
      r.waiterName,
      r.livreurName,
      r.timestamp ? texts.formatDate(r.timestamp) : "",
      r.timestamp ? texts.formatTime(r.timestamp) : "",
      r.total,
      r.status,
      r.paymentStatus,
      r.paymentMethod ?? "",
      r.sourceType,
    ]
      .map(csvField)
      .join(","),
  );
  return [CSV_HEADER, ...lines].join("\n");
}

export const ordersCsvName = (now: Date) => `orders-${format(now, "yyyyMMdd")}.csv`;

/** A fresh four-digit code the user types back, 1000 to 9999. */
export function batchCode(random: () => number = Math.random): string {
  return String(1000 + Math.floor(random() * 9000));
}

const REFUND_ERRORS: Record<string, [string, string]> = {
  invalid_pin: ["orders.modal.refund_err_pin", "Incorrect security PIN."],
  pin_not_set: [
    "orders.modal.refund_err_no_pin",
    "No security PIN is set for your account. Set one to issue refunds.",
  ],
  forbidden: ["orders.modal.refund_err_forbidden", "You don't have permission to refund orders."],
  not_refundable: ["orders.modal.refund_err_not_refundable", "This order can't be refunded."],
};

export function refundErrorText(code: string): [string, string] {
  return (
    REFUND_ERRORS[code] ?? [
      "orders.modal.refund_err_generic",
      "Refund failed. No changes were made.",
    ]
  );
}

/** PIN entry keeps digits only, at most eight. */
export const pinDigits = (text: string) => text.replace(/\D/g, "").slice(0, 8);
