import { endOfDay, startOfDay } from "date-fns";
import { toMajor, toMinor } from "../../pos/core/minorUnits";

/** One row of an account: an order, an order with payments against it, or a payment. */
export interface StatementRow {
  id: string;
  date: Date;
  type: "order" | "merged" | "payment";
  description: string;
  amount: number;
  /** For a merged row, the part of the order already paid. */
  totalPaid: number;
  status: "cancelled" | "completed";
  /** Running balance after the row. */
  balance?: number;
}

export interface LedgerTotals {
  totalOrders: number;
  totalPaid: number;
  balance: number;
}

export interface StatementPeriod {
  from: Date;
  to: Date;
}

export interface StatementView {
  rows: StatementRow[];
  openingBalance?: number;
  period?: StatementPeriod;
  totals: { charges: number; payments: number; balance: number };
}

export interface DateRangeInput {
  from?: Date | null;
  to?: Date | null;
}

const amountOf = (value: unknown) =>
  typeof value === "number" && Number.isFinite(value) ? value : 0;

/** What the row charges the account. */
export function debitOf(row: StatementRow): number {
  if (row.status === "cancelled" || row.type === "payment") return 0;
  return amountOf(row.amount);
}

/** What the row pays into the account. */
export function creditOf(row: StatementRow): number {
  if (row.status === "cancelled") return 0;
  if (row.type === "payment") return amountOf(row.amount);
  if (row.type === "merged") return amountOf(row.totalPaid);
  return 0;
}

const sumMinor = (rows: StatementRow[], of: (row: StatementRow) => number) =>
  rows.reduce((sum, row) => sum + toMinor(of(row)), 0);

/** The rows of a date range with the balance carried in; the whole account without a range. */
export function buildStatementView(
  rows: readonly StatementRow[],
  ledger: LedgerTotals,
  range?: DateRangeInput | null,
): StatementView {
  if (!range?.from) {
    return {
      rows: [...rows],
      totals: { charges: ledger.totalOrders, payments: ledger.totalPaid, balance: ledger.balance },
    };
  }
  const from = startOfDay(range.from);
  const to = endOfDay(range.to ?? range.from);
  let opening = 0;
  const inRange: StatementRow[] = [];
  for (const row of rows) {
    const time = row.date.getTime();
    if (time < from.getTime()) {
      if (typeof row.balance === "number") opening = row.balance;
    } else if (time <= to.getTime()) inRange.push(row);
  }
  const charges = sumMinor(inRange, debitOf);
  const payments = sumMinor(inRange, creditOf);
  return {
    rows: inRange,
    openingBalance: opening,
    period: { from, to },
    totals: {
      charges: toMajor(charges),
      payments: toMajor(payments),
      balance: toMajor(toMinor(opening) + charges - payments),
    },
  };
}
