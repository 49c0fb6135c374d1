import { recordDate } from "../shell/recordFields";
// The stock screens' arithmetic and file texts: pure, so the screens only draw what these give.
import { format } from "date-fns";
import { csvField } from "../format/csv";
import { parseNumberText } from "../ui";
import type { StockReceipt, Supplier } from "./inventoryRecords";
import type { SupplierPayment } from "./supplierPayments";

/** A number typed as text; empty or unreadable reads 0. */
export function typedNumber(text: string): number {
  return parseNumberText(text) ?? 0;
}

export const PRICE_FLAG = 0.15;

/** How far a unit cost strays from the last one paid; flagged above 15 %, exactly 15 % not. */
export function priceCheck(
  unitCost: number,
  lastCost: number,
): { flagged: boolean; pct: number; above: boolean } | null {
  if (!(unitCost > 0) || !(lastCost > 0)) return null;
  const deviation = (unitCost - lastCost) / lastCost;
  return {
    flagged: Math.abs(deviation) > PRICE_FLAG + 1e-12,
    pct: Math.round(Math.abs(deviation) * 100),
    above: deviation > 0,
  };
}

export interface ImportLine {
  name: string;
  unit: string;
  minStock: number;
  openingCost: number;
  openingStock: number;
}

/** "Name, Unit, Min, Cost, Opening Qty" per line; rows without a name are dropped. */
export function parseImport(text: string): ImportLine[] {
  const read = (part: string | undefined) => {
    const n = parseNumberText(part ?? "");
    return n === null || !Number.isFinite(n) ? 0 : n;
  };
  return text
    .split(/\r?\n/)
    .map((l) => l.trim())
    .filter(Boolean)
    .map((line) => {
      const [name = "", unit = "", min, cost, qty] = line.split(",").map((p) => p.trim());
      return { name, unit, minStock: read(min), openingCost: read(cost), openingStock: read(qty) };
    })
    .filter((row) => row.name);
}

export interface ReportColumn {
  key: string;
  label: string;
  align?: "start" | "end";
  money?: boolean;
  numeric?: boolean;
}
export interface ReportTable {
  columns: ReportColumn[];
  rows: Record<string, string | number>[];
}

/** Numbers stay as they are; typed text gets the spreadsheet formula guard. */
function cell(value: string | number | undefined): string {
  if (typeof value === "number") return `"${String(value)}"`;
  return csvField(value ?? "");
}

/** Header labels, then one line per row; LF between lines, none at the end, no BOM. */
export function reportCsv(table: ReportTable): string {
  const lines = [table.columns.map((c) => cell(c.label)).join(",")];
  for (const row of table.rows) lines.push(table.columns.map((c) => cell(row[c.key])).join(","));
  return lines.join("\n");
}

/** File names keep what every file system takes: the rest becomes "_". */
export function safeFileName(name: string): string {
  // eslint-disable-next-line no-control-regex
  return name.replace(/[/\\:*?"<>|\u0000-\u001f\u007f]/g, "_");
}

export function reportFileName(reportId: string, now: Date = new Date()): string {
  return safeFileName(`inventory-${reportId}-${format(now, "yyyyMMdd")}.csv`);
}

export function statementFileName(supplierName: string): string {
  const name = supplierName.trim().replace(/\s+/g, "_");
  return safeFileName(`supplier_${name || "statement"}.csv`);
}

/** Text put into the HTML statement. */
export function escapeHtml(text: string): string {
  return text
    .replace(/&/g, "&amp;")
    .replace(/</g, "&lt;")
    .replace(/>/g, "&gt;")
    .replace(/"/g, "&quot;")
    .replace(/'/g, "&#39;");
}

/** Every supplier's balance at once, from receipts and payment rows read once. */
export function supplierBalances(
  suppliers: readonly Pick<Supplier, "id" | "openingBalance">[],
  receipts: readonly { supplier_id?: string; total_value?: number }[],
  payments: readonly { supplier_id?: string; amount?: number }[],
): Map<string, number> {
  const net = new Map<string, number>();
  for (const r of receipts)
    if (r.supplier_id)
      net.set(r.supplier_id, (net.get(r.supplier_id) ?? 0) + Number(r.total_value ?? 0));
  for (const p of payments)
    if (p.supplier_id)
      net.set(p.supplier_id, (net.get(p.supplier_id) ?? 0) - Number(p.amount ?? 0));
  return new Map(suppliers.map((s) => [s.id, s.openingBalance + (net.get(s.id) ?? 0)]));
}

export type LedgerKind = "receipt" | "payment" | "return" | "credit";
export interface LedgerEntry {
  id: string;
  kind: LedgerKind;
  date: string;
  debit: number;
  credit: number;
  cancelled: boolean;
  reference: string;
  note: string;
  userId: string;
  registerId: string;
  method: string;
  balance: number;
  receipt?: StockReceipt;
  payment?: SupplierPayment;
}

/** Oldest first with the running balance from the opening balance; receipts before payments. */
export function buildLedger(
  openingBalance: number,
  receipts: readonly StockReceipt[],
  payments: readonly SupplierPayment[],
): LedgerEntry[] {
  const entries: Omit<LedgerEntry, "balance">[] = [
    ...receipts.map((r) => ({
      id: r.id,
      kind: "receipt" as const,
      date: r.date || r.created,
      debit: r.status === "cancelled" ? 0 : r.totalValue,
      credit: 0,
      cancelled: r.status === "cancelled",
      reference: r.reference,
      note: r.note,
      userId: r.userId,
      registerId: r.registerId,
      method: r.paymentMethod,
      receipt: r,
    })),
    ...payments.map((p) => ({
      id: p.id,
      kind: p.type,
      date: p.date || p.created,
      debit: 0,
      credit: p.status === "cancelled" ? 0 : p.amount,
      cancelled: p.status === "cancelled",
      reference: p.reference,
      note: p.note,
      userId: p.userId,
      registerId: p.registerId,
      method: p.method,
      payment: p,
    })),
  ];
  const order = (e: { kind: LedgerKind }) => (e.kind === "receipt" ? 0 : 1);
  entries.sort((a, b) => (a.date === b.date ? order(a) - order(b) : a.date < b.date ? -1 : 1));
  let balance = openingBalance;
  return entries.map((e) => {
    balance += e.debit - e.credit;
    return { ...e, balance };
  });
}

/** The statement's CSV: always English headers, oldest first. */
export function statementCsv(
  entries: readonly LedgerEntry[],
  names: {
    user: (id: string) => string;
    register: (id: string) => string;
    kind: (e: LedgerEntry) => string;
    method: (m: string) => string;
  },
): string {
  const money = (n: number) => (n ? `"${n.toFixed(2)}"` : '""');
  const lines = [
    ["Date", "Type", "Reference", "User", "Register", "Method", "Debit", "Credit", "Balance"]
      .map((h) => csvField(h))
      .join(","),
  ];
  for (const e of entries) {
    const date = e.date ? format(recordDate(e.date)!, "yyyy-MM-dd HH:mm") : "";
    lines.push(
      [
        csvField(date),
        csvField(names.kind(e) + (e.cancelled ? " (cancelled)" : "")),
        csvField(e.reference),
        csvField(names.user(e.userId)),
        csvField(names.register(e.registerId)),
        csvField(e.method ? names.method(e.method) : ""),
        money(e.debit),
        money(e.credit),
        `"${e.balance.toFixed(2)}"`,
      ].join(","),
    );
  }
  return lines.join("\n");
}
