import type { RecordModel } from "pocketbase";
import { endOfDay, endOfMonth, startOfDay, startOfMonth } from "date-fns";
import { filterSafe, num, recordDate, text } from "../shell/recordFields";
import { pb } from "../shell/pb";
import { safeUnsubscribe } from "../shell/sync/safeUnsubscribe";

export const EXPENSES_SUMMARY_ROUTE = "/api/expenses/summary";
export const EXPENSES_CREATORS_ROUTE = "/api/expenses/creators";
export const EXPENSES_PAGE_SIZE = 50;
export const EXPENSES_EXPORT_PAGE_SIZE = 200;
const RANGE_PAGE_SIZE = 500;

export interface Expense {
  id: string;
  categoryId: string;
  /** Always empty here: the store and the page resolve names. */
  categoryName: string;
  amount: number;
  description: string;
  date: string;
  paymentMethod: string;
  reference: string;
  note: string;
  sourceId: string;
  createdBy: string;
  receipt: string;
  receiptUrl: string;
  receiptThumbUrl: string;
  receiptIsPdf: boolean;
  isEdited: boolean;
  lastEditedAt: string;
  lastEditedBy: string;
  createdAt: Date | undefined;
  updatedAt: Date | undefined;
}

export interface ExpenseCategory {
  id: string;
  name: string;
  description: string;
  isActive: boolean;
  created: string;
  updated: string;
}

export interface ExpenseInput {
  description?: string;
  amount?: number;
  date?: Date | string;
  categoryId?: string;
  paymentMethod?: string;
  reference?: string;
  notes?: string;
  note?: string;
  sourceId?: string;
  createdBy?: string;
  lastEditedBy?: string;
  receiptFile?: File | Blob | null;
  removeReceipt?: boolean;
  /** The member agreed that a cash expense takes its register below zero. */
  confirmNegative?: boolean;
}

/** The list's, the export's and the summary's filter; "all" means no condition. */
export interface ExpenseFilter {
  from?: Date | null;
  to?: Date | null;
  categoryId?: string;
  sourceId?: string;
  createdBy?: string;
  attachment?: "all" | "with" | "without";
  search?: string;
}

export interface ExpensesPage {
  items: Expense[];
  page: number;
  perPage: number;
  totalItems: number;
  totalPages: number;
}

export interface ExpensesSummary {
  total: number;
  count: number;
  average: number;
  today: number;
  month: number;
  largestCategory: { categoryId: string; total: number };
}

export interface RangeExpense {
  id: string;
  amount: number;
  date: Date | undefined;
  paymentMethod: string;
  categoryId: string;
}

export function expenseFromRecord(r: RecordModel): Expense {
  const receipt = text(r.receipt);
  const record = { ...r, collectionName: r.collectionName || "expenses" };
  return {
    id: r.id,
    categoryId: text(r.category),
    categoryName: "",
    amount: num(r.amount),
    description: text(r.description),
    date: text(r.date),
    paymentMethod: text(r.payment_method),
    reference: text(r.reference),
    note: text(r.note),
    sourceId: text(r.source_id),
    createdBy: text(r.created_by),
    receipt,
    receiptUrl: receipt ? pb.files.getURL(record, receipt) : "",
    receiptThumbUrl: receipt ? pb.files.getURL(record, receipt, { thumb: "100x100" }) : "",
    receiptIsPdf: receipt.toLowerCase().endsWith(".pdf"),
    isEdited: r.is_edited === true,
    lastEditedAt: text(r.last_edited_at),
    lastEditedBy: text(r.last_edited_by),
    createdAt: recordDate(r.created),
    updatedAt: recordDate(r.updated),
  };
}

export function categoryFromRecord(r: RecordModel): ExpenseCategory {
  return {
    id: r.id,
    name: text(r.name),
    description: text(r.description),
    isActive: r.is_active !== false,
    created: text(r.created),
    updated: text(r.updated),
  };
}

const chosen = (value: string | undefined) => (value && value !== "all" ? value : "");
const quoted = (value: string) => `"${filterSafe(value)}"`;

/** The data-server filter of the list and the export. */
export function expenseFilterText(f: ExpenseFilter): string {
  const parts: string[] = [];
  if (f.from) parts.push(`date >= ${quoted(startOfDay(f.from).toISOString())}`);
  if (f.to) parts.push(`date <= ${quoted(endOfDay(f.to).toISOString())}`);
  if (chosen(f.categoryId)) parts.push(`category = ${quoted(chosen(f.categoryId))}`);
  if (chosen(f.sourceId)) parts.push(`source_id = ${quoted(chosen(f.sourceId))}`);
  if (chosen(f.createdBy)) parts.push(`created_by = ${quoted(chosen(f.createdBy))}`);
  if (f.attachment === "with") parts.push(`receipt != ""`);
  if (f.attachment === "without") parts.push(`receipt = ""`);
  const search = (f.search ?? "").trim();
  if (search) parts.push(`description ~ ${quoted(search)}`);
  return parts.join(" && ");
}

/** The summary route's body: the filter, plus today's and this month's bounds. */
export function summaryBody(f: ExpenseFilter, now = new Date()) {
  return {
    from: f.from ? startOfDay(f.from).toISOString() : "",
    to: f.to ? endOfDay(f.to).toISOString() : "",
    categoryId: chosen(f.categoryId),
    sourceId: chosen(f.sourceId),
    createdBy: chosen(f.createdBy),
    attachment: chosen(f.attachment),
    search: (f.search ?? "").trim(),
    todayFrom: startOfDay(now).toISOString(),
    todayTo: endOfDay(now).toISOString(),
    monthFrom: startOfMonth(now).toISOString(),
    monthTo: endOfMonth(now).toISOString(),
  };
}

/** JSON, or a multipart form when a receipt goes with it or is removed. */
export function expenseBody(input: ExpenseInput): Record<string, unknown> | FormData {
  const date = input.date instanceof Date ? input.date.toISOString() : (input.date ?? "");
  const fields: Record<string, unknown> = {
    description: input.description ?? "",
    amount: input.amount ?? 0,
    date,
    category: input.categoryId ?? "",
    payment_method: input.paymentMethod ?? "",
    reference: input.reference ?? "",
    note: input.notes ?? input.note ?? "",
    source_id: input.sourceId ?? "",
  };
  if (input.createdBy !== undefined) fields.created_by = input.createdBy;
  if (input.lastEditedBy !== undefined) fields.last_edited_by = input.lastEditedBy;
  if (input.confirmNegative) fields.negative_confirmed = true;
  if (!input.receiptFile && !input.removeReceipt) return fields;
  const form = new FormData();
  for (const [key, value] of Object.entries(fields)) form.append(key, String(value ?? ""));
  if (input.receiptFile) {
    const name = input.receiptFile instanceof File ? input.receiptFile.name : "receipt";
    form.append("receipt", input.receiptFile, name);
  } else form.append("receipt", "");
  return form;
}

const expenses = () => pb.collection("expenses");
const categories = () => pb.collection("expense_categories");

export const expensesApi = {
  async getAll(): Promise<Expense[]> {
    const records = await expenses().getFullList({ sort: "-date", requestKey: null });
    return records.map(expenseFromRecord);
  },

  /** Every expense dated in the range, newest first, with only what the reports read. */
  async getByRange(start: Date, end: Date): Promise<RangeExpense[]> {
    const filter = `date >= ${quoted(start.toISOString())} && date <= ${quoted(end.toISOString())}`;
    const out: RangeExpense[] = [];
    for (let page = 1; ; page++) {
      const answer = await expenses().getList(page, RANGE_PAGE_SIZE, {
        filter,
        sort: "-date,-id",
        fields: "id,amount,date,payment_method,category",
        skipTotal: true,
        requestKey: null,
      });
      for (const r of answer.items)
        out.push({
          id: r.id,
          amount: num(r.amount),
          date: recordDate(r.date),
          paymentMethod: text(r.payment_method),
          categoryId: text(r.category),
        });
      if (answer.items.length < RANGE_PAGE_SIZE) return out;
    }
  },

  async getExpensesPage(
    filter: ExpenseFilter,
    page = 1,
    perPage = EXPENSES_PAGE_SIZE,
    sort = "-date",
  ): Promise<ExpensesPage> {
    const answer = await expenses().getList(page, perPage, {
      filter: expenseFilterText(filter),
      sort: `${sort},-id`,
      requestKey: null,
    });
    return {
      items: answer.items.map(expenseFromRecord),
      page: answer.page,
      perPage: answer.perPage,
      totalItems: answer.totalItems,
      totalPages: answer.totalPages,
    };
  },

  async getExpensesSummary(filter: ExpenseFilter): Promise<ExpensesSummary> {
    const answer = await pb.send<Record<string, unknown>>(EXPENSES_SUMMARY_ROUTE, {
      method: "POST",
      body: summaryBody(filter),
      requestKey: null,
    });
    const largest = (answer?.largestCategory ?? {}) as Record<string, unknown>;
    return {
      total: num(answer?.total),
      count: num(answer?.count),
      average: num(answer?.average),
      today: num(answer?.today),
      month: num(answer?.month),
      largestCategory: { categoryId: text(largest.categoryId), total: num(largest.total) },
    };
  },

  async exportExpenses(
    filter: ExpenseFilter,
    sort = "-date",
    onProgress?: (loaded: number, total: number) => void,
  ): Promise<Expense[]> {
    const all: Expense[] = [];
    for (let page = 1; ; page++) {
      const answer = await expensesApi.getExpensesPage(
        filter,
        page,
        EXPENSES_EXPORT_PAGE_SIZE,
        sort,
      );
      all.push(...answer.items);
      onProgress?.(all.length, answer.totalItems);
      if (answer.items.length === 0 || page >= answer.totalPages) return all;
    }
  },

  async getExpenseCreators(): Promise<string[]> {
    const answer = await pb.send<{ creators?: unknown }>(EXPENSES_CREATORS_ROUTE, {
      method: "GET",
      requestKey: null,
    });
    return Array.isArray(answer?.creators)
      ? answer.creators.filter((c): c is string => typeof c === "string")
      : [];
  },

  async create(input: ExpenseInput): Promise<Expense> {
    return expenseFromRecord(await expenses().create(expenseBody(input), { requestKey: null }));
  },

  async update(id: string, input: ExpenseInput): Promise<Expense> {
    return expenseFromRecord(await expenses().update(id, expenseBody(input), { requestKey: null }));
  },

  async delete(id: string): Promise<void> {
    await expenses().delete(id, { requestKey: null });
  },

  /** Every change of an expense, from any terminal; resolves to a stop that never fails. */
  async subscribeToExpenses(callback: () => void): Promise<() => void> {
    return safeUnsubscribe(await expenses().subscribe("*", () => callback()));
  },

  async getAllCategories(): Promise<ExpenseCategory[]> {
    const records = await categories().getFullList({ sort: "name", requestKey: null });
    return records.map(categoryFromRecord);
  },

  async createCategory(input: { name: string; description?: string }): Promise<ExpenseCategory> {
    const record = await categories().create(
      { name: input.name, description: input.description ?? "", is_active: true },
      { requestKey: null },
    );
    return categoryFromRecord(record);
  },

  async updateCategory(
    id: string,
    input: { name: string; description?: string; isActive: boolean },
  ): Promise<ExpenseCategory> {
    const record = await categories().update(
      id,
      { name: input.name, description: input.description ?? "", is_active: input.isActive },
      { requestKey: null },
    );
    return categoryFromRecord(record);
  },

  async deleteCategory(id: string): Promise<void> {
    await categories().delete(id, { requestKey: null });
  },

  /** The server-written history of one expense, oldest first (at most 200 rows). */
  async getAuditLog(expenseId: string): Promise<ExpenseAuditRecord[]> {
    const page = await pb.collection("expense_audit_logs").getList(1, 200, {
      filter: `expense_id = ${quoted(expenseId)}`,
      sort: "created,id",
      requestKey: null,
    });
    return page.items.map((r) => ({
      id: r.id,
      expenseId: text(r.expense_id),
      actionType: text(r.action_type),
      actorName: text(r.actor_name),
      summary: text(r.summary),
      created: text(r.created),
      before: objectOrNull(r.before),
      snapshot: objectOrNull(r.snapshot),
    }));
  },
};

export interface ExpenseAuditRecord {
  id: string;
  expenseId: string;
  actionType: string;
  actorName: string;
  summary: string;
  created: string;
  before: Record<string, unknown> | null;
  snapshot: Record<string, unknown> | null;
}

function objectOrNull(value: unknown): Record<string, unknown> | null {
  return value && typeof value === "object" && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : null;
}
