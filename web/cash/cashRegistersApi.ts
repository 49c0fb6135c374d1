import type { RecordModel, RecordSubscription } from "pocketbase";
import { filterSafe, num, text } from "../shell/recordFields";
import { pb } from "../shell/pb";
import { safeUnsubscribe } from "../shell/sync/safeUnsubscribe";
import { movementFilterText, summaryBody, type MovementFilter } from "./movementFilter";

export const TX_SUMMARY_ROUTE = "/api/cash/tx-summary";
export const ORDER_MOVEMENTS_REMOVE_ROUTE = "/api/cash/order-movements/remove";
export const ORDER_MOVEMENTS_FOLLOW_ROUTE = "/api/cash/order-movements/follow-total";
export const CACHED_MOVEMENTS = 500;
export const MOVEMENTS_PAGE_SIZE = 50;
export const EXPORT_PAGE_SIZE = 200;

/** A `cash_registers` record as the pages read it. */
export interface CashRegisterRecord {
  id: string;
  name: string;
  description: string;
  initialBalance: number;
  currentBalance: number;
  totalIn: number;
  totalOut: number;
  isActive: boolean;
  accept: string[];
  createdAt: string;
  updatedAt: string;
}

/** A `cash_transactions` record as the pages read it. */
export interface CashMovement {
  id: string;
  registerId: string;
  type: string;
  operationType: string;
  amount: number;
  description: string;
  category: string;
  notes: string;
  relatedOrderId: string;
  relatedInvoiceRef: string;
  relatedPaymentId: string;
  relatedExpenseId: string;
  /** The tender's method; "" on a movement that is no tender. */
  paymentMethod: string;
  isSystemGenerated: boolean;
  transferRegisterId: string;
  transferTransactionId: string;
  sessionId: string;
  createdBy: string;
  createdAt: string;
  updatedAt: string;
  validated: true;
}

/** What a writer gives for a movement; the rest takes the written defaults. */
export interface MovementWrite {
  registerId: string;
  type?: string;
  operationType?: string;
  amount?: number;
  description?: string;
  category?: string;
  notes?: string;
  reason?: string;
  relatedOrderId?: string;
  relatedInvoiceRef?: string;
  relatedPaymentId?: string;
  relatedExpenseId?: string;
  paymentMethod?: string;
  isSystemGenerated?: boolean;
  transferRegisterId?: string;
  transferTransactionId?: string;
  createdBy?: string;
  createdAt?: string | Date;
  /** The member was asked and agreed that this takes the register below zero. */
  confirmNegative?: boolean;
}

/** A movement as the sales report and analytics read a time range. */
export interface RangeRow {
  registerId: string;
  type: string;
  operationType: string;
  amount: number;
  paymentMethod: string;
  relatedOrderId: string;
  description: string;
  createdBy: string;
  created: string;
}

export interface MovementsPage {
  items: CashMovement[];
  page: number;
  perPage: number;
  totalItems: number;
  totalPages: number;
}

export interface MovementsSummary {
  totalIn: number;
  totalOut: number;
  net: number;
  count: number;
  balanceAtTop: number;
  /** The drawer's cash in and out: what moved its cash balance; card and app money apart. */
  cashIn: number;
  cashOut: number;
  takings: { cash: number; card: number; ewallet: number };
}

/** Register fields a page may change; balances and totals move only on the data server. */
export interface RegisterChanges {
  name?: string;
  description?: string;
  isActive?: boolean;
  accept?: string[];
}

export interface NewRegister {
  name: string;
  description?: string;
  initialBalance?: number;
  accept?: string[];
}

export type MovementAction = "create" | "update" | "delete";

const PAYMENT_METHODS = ["cash", "card", "ewallet"];

/** A list stays; "cash, card" splits at the commas; one word is a list of one; else empty. */
export function normalizeAccept(value: unknown): string[] {
  if (Array.isArray(value)) return value as string[];
  if (typeof value !== "string") return [];
  const trimmed = value.trim();
  if (!trimmed) return [];
  if (!trimmed.includes(",")) return [trimmed];
  return trimmed
    .split(",")
    .map((part) => part.trim())
    .filter(Boolean);
}

export function registerFromRecord(r: RecordModel): CashRegisterRecord {
  return {
    id: r.id,
    name: text(r.name),
    description: text(r.description),
    initialBalance: num(r.initial_balance),
    currentBalance: num(r.current_balance),
    totalIn: num(r.total_in),
    totalOut: num(r.total_out),
    isActive: r.is_active !== false,
    accept: normalizeAccept(r.accept),
    createdAt: text(r.created),
    updatedAt: text(r.updated),
  };
}

export function movementFromRecord(r: RecordModel): CashMovement {
  const systemGenerated = r.is_system_generated ?? r.isSystemGenerated;
  return {
    id: r.id,
    registerId: text(r.register_id),
    type: text(r.type),
    operationType: text(r.operation_type) || text(r.operationType) || "sale",
    amount: num(r.amount),
    description: text(r.description),
    category: text(r.category) || text(r.reference),
    notes: text(r.notes),
    relatedOrderId: text(r.related_order_id),
    relatedInvoiceRef: text(r.related_invoice_ref),
    relatedPaymentId: text(r.related_payment_id),
    relatedExpenseId: text(r.related_expense_id),
    paymentMethod: text(r.payment_method),
    isSystemGenerated: systemGenerated === true,
    transferRegisterId: text(r.transfer_register_id),
    transferTransactionId: text(r.transfer_tx_id),
    sessionId: text(r.session_id),
    createdBy: text(r.created_by) || "system",
    createdAt: text(r.created),
    updatedAt: text(r.updated),
    validated: true,
  };
}

export function rangeRowFromRecord(r: RecordModel): RangeRow {
  return {
    registerId: text(r.register_id),
    type: text(r.type),
    operationType: text(r.operation_type),
    amount: num(r.amount),
    paymentMethod: text(r.payment_method),
    relatedOrderId: text(r.related_order_id),
    description: text(r.description),
    createdBy: text(r.created_by) || text(r.createdBy),
    created: text(r.created),
  };
}

/** Only the three tenders a register tells apart are stored; any other method is empty. */
export function storedPaymentMethod(method: unknown): string {
  return typeof method === "string" && PAYMENT_METHODS.includes(method) ? method : "";
}

const isoTime = (value: string | Date | undefined) =>
  value instanceof Date ? value.toISOString() : value || new Date().toISOString();

/** The record of a new movement, with the defaults of every field the writer left out. */
export function movementCreateFields(m: MovementWrite): Record<string, unknown> {
  const time = isoTime(m.createdAt);
  return {
    register_id: m.registerId,
    type: m.type ?? "",
    operation_type: m.operationType || "sale",
    amount: m.amount ?? 0,
    description: m.description ?? "",
    category: m.category ?? "",
    notes: m.notes ?? "",
    reason: m.reason ?? "",
    related_order_id: m.relatedOrderId ?? "",
    related_invoice_ref: m.relatedInvoiceRef ?? "",
    related_payment_id: m.relatedPaymentId ?? "",
    related_expense_id: m.relatedExpenseId ?? "",
    payment_method: storedPaymentMethod(m.paymentMethod),
    is_system_generated: m.isSystemGenerated ?? false,
    transfer_register_id: m.transferRegisterId ?? "",
    transfer_tx_id: m.transferTransactionId ?? "",
    session_id: "",
    created_by: m.createdBy || "system",
    created: time,
    timestamp: time,
    createdAt: time,
    ...(m.confirmNegative ? { negative_confirmed: true } : {}),
  };
}

const UPDATE_FIELDS: [keyof MovementWrite, string][] = [
  ["registerId", "register_id"],
  ["type", "type"],
  ["operationType", "operation_type"],
  ["amount", "amount"],
  ["description", "description"],
  ["category", "category"],
  ["notes", "notes"],
  ["reason", "reason"],
  ["relatedOrderId", "related_order_id"],
  ["relatedInvoiceRef", "related_invoice_ref"],
  ["relatedPaymentId", "related_payment_id"],
  ["relatedExpenseId", "related_expense_id"],
  ["isSystemGenerated", "is_system_generated"],
  ["transferRegisterId", "transfer_register_id"],
  ["transferTransactionId", "transfer_tx_id"],
];

/** Only the fields given are written; the time only when the movement carries one. */
export function movementUpdateFields(m: Partial<MovementWrite>): Record<string, unknown> {
  const fields: Record<string, unknown> = {};
  for (const [property, field] of UPDATE_FIELDS)
    if (m[property] !== undefined) fields[field] = m[property];
  if (m.createdAt) fields.created = isoTime(m.createdAt);
  if (m.confirmNegative) fields.negative_confirmed = true;
  return fields;
}

const registers = () => pb.collection("cash_registers");
const movements = () => pb.collection("cash_transactions");
const quoted = (value: string) => `"${filterSafe(value)}"`;

/** The first movement matching `filter`, or null when there is none. */
async function firstMovement(filter: string): Promise<CashMovement | null> {
  const page = await movements().getList(1, 1, {
    filter,
    sort: "-created,-id",
    skipTotal: true,
    requestKey: null,
  });
  return page.items[0] ? movementFromRecord(page.items[0]) : null;
}

export const cashRegistersApi = {
  async getAll(): Promise<CashRegisterRecord[]> {
    const records = await registers().getFullList({ sort: "name", requestKey: null });
    return records.map(registerFromRecord);
  },

  /** One register as the data server holds it now: how a page reads back a moved balance. */
  async getById(id: string): Promise<CashRegisterRecord> {
    return registerFromRecord(await registers().getOne(id, { requestKey: null }));
  },

  async create(input: NewRegister): Promise<CashRegisterRecord> {
    // The data server opens the balance at the initial balance; no page writes a balance.
    const record = await registers().create(
      {
        name: input.name,
        description: input.description ?? "",
        initial_balance: input.initialBalance ?? 0,
        is_active: true,
        accept: input.accept ?? "other",
      },
      { requestKey: null },
    );
    return registerFromRecord(record);
  },

  async update(id: string, changes: RegisterChanges): Promise<void> {
    const fields: Record<string, unknown> = {};
    if (changes.name !== undefined) fields.name = changes.name;
    if (changes.description !== undefined) fields.description = changes.description;
    if (changes.isActive !== undefined) fields.is_active = changes.isActive;
    if (changes.accept !== undefined) fields.accept = changes.accept;
    await registers().update(id, fields, { requestKey: null });
  },

  async delete(id: string): Promise<void> {
    await registers().delete(id, { requestKey: null });
  },

  async getAllTransactions(): Promise<CashMovement[]> {
    const page = await movements().getList(1, CACHED_MOVEMENTS, {
      sort: "-created,-id",
      skipTotal: true,
      requestKey: null,
    });
    return page.items.map(movementFromRecord);
  },

  /** One movement by its id, or null when the data server holds none. */
  async findTransaction(id: string): Promise<CashMovement | null> {
    return firstMovement(`id = ${quoted(id)}`);
  },

  /** The movement mirroring a payment or an expense, or null when there is none. */
  async findTransactionByRelatedId(relatedId: string): Promise<CashMovement | null> {
    const id = quoted(relatedId);
    return firstMovement(`related_payment_id = ${id} || related_expense_id = ${id}`);
  },

  /** The movement of one transfer, or null when there is none. */
  async findTransfer(transferTransactionId: string): Promise<CashMovement | null> {
    return firstMovement(`transfer_tx_id = ${quoted(transferTransactionId)}`);
  },

  async getTransactionsByOrderId(orderId: string): Promise<CashMovement[]> {
    const records = await movements().getFullList({
      filter: `related_order_id = ${quoted(orderId)}`,
      sort: "-created,-id",
      requestKey: null,
    });
    return records.map(movementFromRecord);
  },

  async getTransactionsInRange(from: string, to: string): Promise<RangeRow[]> {
    const records = await movements().getFullList({
      filter: `created >= ${quoted(from)} && created <= ${quoted(to)}`,
      sort: "-created,-id",
      requestKey: null,
    });
    return records.map(rangeRowFromRecord);
  },

  async getTransactionsPage(
    filter: MovementFilter,
    page = 1,
    perPage = MOVEMENTS_PAGE_SIZE,
    sort = "-created",
  ): Promise<MovementsPage> {
    const answer = await movements().getList(page, perPage, {
      filter: movementFilterText(filter),
      sort: `${sort},-id`,
      requestKey: null,
    });
    return {
      items: answer.items.map(movementFromRecord),
      page: answer.page,
      perPage: answer.perPage,
      totalItems: answer.totalItems,
      totalPages: answer.totalPages,
    };
  },

  async getTransactionsSummary(filter: MovementFilter): Promise<MovementsSummary> {
    const answer = await pb.send<Record<string, unknown>>(TX_SUMMARY_ROUTE, {
      method: "POST",
      body: summaryBody(filter),
      requestKey: null,
    });
    return {
      totalIn: num(answer?.totalIn),
      totalOut: num(answer?.totalOut),
      net: num(answer?.net),
      count: num(answer?.count),
      balanceAtTop: num(answer?.balanceAtTop),
      cashIn: num(answer?.cashIn),
      cashOut: num(answer?.cashOut),
      takings: {
        cash: num((answer?.takings as Record<string, unknown> | undefined)?.cash),
        card: num((answer?.takings as Record<string, unknown> | undefined)?.card),
        ewallet: num((answer?.takings as Record<string, unknown> | undefined)?.ewallet),
      },
    };
  },

  async exportTransactions(
    filter: MovementFilter,
    sort = "-created",
    onProgress?: (loaded: number, total: number) => void,
  ): Promise<CashMovement[]> {
    const all: CashMovement[] = [];
    for (let page = 1; ; page++) {
      const answer = await cashRegistersApi.getTransactionsPage(
        filter,
        page,
        EXPORT_PAGE_SIZE,
        sort,
      );
      all.push(...answer.items);
      onProgress?.(all.length, answer.totalItems);
      if (answer.items.length === 0 || page >= answer.totalPages) return all;
    }
  },

  async createTransaction(movement: MovementWrite): Promise<CashMovement> {
    const record = await movements().create(movementCreateFields(movement), { requestKey: null });
    return movementFromRecord(record);
  },

  async updateTransaction(id: string, movement: Partial<MovementWrite>): Promise<CashMovement> {
    const record = await movements().update(id, movementUpdateFields(movement), {
      requestKey: null,
    });
    return movementFromRecord(record);
  },

  async deleteTransaction(id: string): Promise<void> {
    await movements().delete(id, { requestKey: null });
  },

  /**
   * Removes a cancelled order's movements and reverses them on their registers, in one data
   * server transaction.
   */
  async removeOrderMovements(orderId: string): Promise<void> {
    await pb.send(ORDER_MOVEMENTS_REMOVE_ROUTE, {
      method: "POST",
      body: { orderId },
      requestKey: null,
    });
  },

  /**
   * After an order's edit its movements add up to its new total: the data server gives the
   * oldest one the total less the others. An order without movements is left as it is.
   */
  async updateTransactionByRelatedOrderId(orderId: string, amount: number): Promise<void> {
    try {
      await pb.send(ORDER_MOVEMENTS_FOLLOW_ROUTE, {
        method: "POST",
        body: { orderId, total: amount },
        requestKey: null,
      });
    } catch (error) {
      console.warn(
        "[CashRegisterAPI] Could not find/update transaction for order:",
        orderId,
        error,
      );
    }
  },

  async subscribeToTransactions(
    callback: (action: MovementAction, movement: CashMovement) => void,
  ): Promise<() => void> {
    const stop = await movements().subscribe("*", (e: RecordSubscription<RecordModel>) =>
      callback(e.action as MovementAction, movementFromRecord(e.record)),
    );
    return safeUnsubscribe(stop);
  },
};
