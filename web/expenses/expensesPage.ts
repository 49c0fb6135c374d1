// What the expenses screen computes: its default filter, the quick ranges, the form's time and
// checks, and the CSV export.
import { endOfDay, format, startOfMonth } from "date-fns";
import { csvRow } from "../format/csv";
import { activePreset, datePresets, type PresetKey } from "../format/dateRanges";
import type { Expense, ExpenseFilter } from "./expensesApi";
import { readNumberEntry } from "../ui/numberEntry";

export const QUICK_RANGES: readonly PresetKey[] = [
  "today",
  "yesterday",
  "last_7_days",
  "this_month",
  "last_month",
];

/** The current month up to the end of today, every select at "all". */
export function defaultExpenseFilter(now = new Date()): ExpenseFilter {
  return {
    from: startOfMonth(now),
    to: endOfDay(now),
    categoryId: "all",
    sourceId: "all",
    createdBy: "all",
    attachment: "all",
    search: "",
  };
}

export function quickRange(key: PresetKey, now = new Date()) {
  return datePresets(now).find((p) => p.key === key)!.range;
}

/** The quick range whose first and last days are the chosen range's, if one is. */
export function activeQuickRange(filter: ExpenseFilter, now = new Date()): PresetKey | null {
  const key = activePreset({ from: filter.from ?? undefined, to: filter.to ?? undefined }, now);
  return key && QUICK_RANGES.includes(key) ? key : null;
}

/** How many of category, register, author and attachment are narrowed. */
export function narrowedSelects(filter: ExpenseFilter): number {
  return [filter.categoryId, filter.sourceId, filter.createdBy, filter.attachment].filter(
    (v) => v && v !== "all",
  ).length;
}

export interface ExpenseFormValues {
  id?: string;
  description: string;
  amount: string;
  time: string;
  date: Date;
  categoryId: string;
  sourceId: string;
  note: string;
  receiptFile: File | null;
  hasReceipt: boolean;
  removeReceipt: boolean;
  createdBy?: string;
  recipient?: string;
}

export const EXPENSE_AMOUNT = { decimals: 2, positive: true } as const;

/** The amount when it is a number above 0, read strictly, else null: nothing is saved. */
export function formAmount(values: ExpenseFormValues): number | null {
  const reading = readNumberEntry(values.amount, EXPENSE_AMOUNT);
  return reading.ok ? reading.value : null;
}

export function canSave(values: ExpenseFormValues): boolean {
  return (
    !!values.description.trim() &&
    !!values.amount.trim() &&
    !!values.categoryId &&
    !!values.sourceId
  );
}

/** The chosen day at the chosen time of day ("00:00" when empty), local time. */
export function expenseTime(date: Date, time: string): Date {
  const [h, m] = (time || "00:00").split(":").map((n) => Number(n) || 0);
  const at = new Date(date);
  at.setHours(h, m, 0, 0);
  return at;
}

export function emptyForm(now = new Date(), firstRegister = ""): ExpenseFormValues {
  return {
    description: "",
    amount: "",
    time: format(now, "HH:mm"),
    date: now,
    categoryId: "",
    sourceId: firstRegister,
    note: "",
    receiptFile: null,
    hasReceipt: false,
    removeReceipt: false,
  };
}

/** The form filled from an expense; `keepId` false makes a duplicate. */
export function formFrom(expense: Expense, keepId: boolean): ExpenseFormValues {
  const date = expense.date ? new Date(expense.date) : new Date();
  return {
    id: keepId ? expense.id : undefined,
    description: expense.description,
    amount: String(expense.amount),
    time: format(date, "HH:mm"),
    date,
    categoryId: expense.categoryId,
    sourceId: expense.sourceId,
    note: expense.note,
    receiptFile: null,
    hasReceipt: keepId && !!expense.receipt,
    removeReceipt: false,
    createdBy: keepId ? expense.createdBy : undefined,
    recipient: keepId ? expense.reference : "",
  };
}

const HEADER = [
  "Date",
  "Description",
  "Category",
  "Amount",
  "Register",
  "Method",
  "Employee",
  "Note",
];

/** The export's text: byte-order mark, header, one line per expense, CRLF line ends. */
export function expensesCsv(
  expenses: readonly Expense[],
  categoryName: (id: string) => string,
  registerName: (id: string) => string,
): string {
  const lines = [csvRow(HEADER)];
  for (const e of expenses) {
    const date = e.date ? format(new Date(e.date), "yyyy-MM-dd HH:mm") : "";
    lines.push(
      csvRow([
        date,
        e.description,
        categoryName(e.categoryId),
        e.amount,
        registerName(e.sourceId),
        e.paymentMethod,
        e.createdBy,
        e.note,
      ]),
    );
  }
  return "\uFEFF" + lines.join("\r\n");
}

export const expensesCsvName = (now = new Date()) => `expenses_${format(now, "yyyyMMdd_HHmm")}.csv`;
