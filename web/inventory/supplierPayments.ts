// The money side of buying: balances and paid amounts are computed on every read; paying,
// voiding and correcting receipts are data-server routes, each one transaction with its cash row.
import type { RecordModel } from "pocketbase";
import { num, recordDate, text } from "../shell/recordFields";
import { pb } from "../shell/pb";
import { readAll, stockReceiptsApi, suppliersApi, type ReceiptChanges } from "./inventoryApi";
import {
  standingOf,
  type EntryStanding,
  type StockReceipt,
  type Supplier,
} from "./inventoryRecords";

export const EPSILON = 0.000000001;

export interface SupplierPayment extends EntryStanding {
  id: string;
  supplierId: string;
  amount: number;
  type: "payment" | "return" | "credit";
  method: string;
  registerId: string;
  reference: string;
  note: string;
  date: string;
  userId: string;
}
export interface PaymentAllocation {
  id: string;
  paymentId: string;
  receiptId: string;
  amount: number;
  created: string;
  updated: string;
}

export function paymentOf(r: RecordModel): SupplierPayment {
  const type = text(r.type);
  return {
    id: r.id,
    supplierId: text(r.supplier_id),
    amount: num(r.amount),
    type: type === "return" || type === "credit" ? type : "payment",
    method: text(r.method) || "cash",
    registerId: text(r.register_id),
    reference: text(r.reference),
    note: text(r.note),
    date: text(r.date),
    userId: text(r.user_id),
    ...standingOf(r),
  };
}

const allocationOf = (r: RecordModel): PaymentAllocation => ({
  id: r.id,
  paymentId: text(r.payment_id),
  receiptId: text(r.receipt_id),
  amount: num(r.amount),
  created: text(r.created),
  updated: text(r.updated),
});

/** Amounts as typed, taken to cents: half a cent up, so 12.345 pays 12.35 and not 12.34. */
export function toCents(x: number): number {
  return Math.floor(Math.round(x * 1000) / 10 + 0.5) / 100;
}

export interface AllocationInput {
  receiptId: string;
  amount: number;
}

export interface PaymentInput {
  supplierId: string;
  amount: number;
  type?: "payment" | "return" | "credit";
  method?: string;
  registerId?: string;
  reference?: string;
  note?: string;
  date?: string;
  allocations?: AllocationInput[];
}

const byIds = (field: string, ids: readonly string[]) =>
  ids.map((id, i) => pb.filter(`${field} = {:v${i}}`, { [`v${i}`]: id })).join(" || ");

const chunks = <T>(items: readonly T[], size: number): T[][] =>
  Array.from({ length: Math.ceil(items.length / size) }, (_, i) =>
    items.slice(i * size, i * size + size),
  );

export const supplierPaymentsApi = {
  getBySupplier: async (supplierId: string) =>
    (
      await readAll("supplier_payments", {
        sort: "-date",
        filter: pb.filter("supplier_id = {:id}", { id: supplierId }),
      })
    ).map(paymentOf),
  getByRange: async (from: string, to: string) =>
    (
      await readAll("supplier_payments", {
        sort: "-date",
        filter: pb.filter("date >= {:from} && date <= {:to}", {
          from: new Date(from).toISOString().replace("T", " "),
          to: new Date(to).toISOString().replace("T", " "),
        }),
      })
    ).map(paymentOf),
  getById: async (id: string) => paymentOf(await pb.collection("supplier_payments").getOne(id)),
  getAllocationsByReceipt: async (receiptId: string) =>
    (
      await readAll("supplier_payment_allocations", {
        filter: pb.filter("receipt_id = {:id}", { id: receiptId }),
      })
    ).map(allocationOf),
};

/** Opening balance + receipts not cancelled − payment rows not cancelled; positive is owed. */
export function balanceOf(
  supplier: Pick<Supplier, "openingBalance"> | null,
  receipts: readonly Pick<StockReceipt, "status" | "totalValue">[],
  payments: readonly Pick<SupplierPayment, "status" | "amount">[],
): number {
  let balance = supplier?.openingBalance ?? 0;
  for (const r of receipts) if (r.status !== "cancelled") balance += r.totalValue;
  for (const p of payments) if (p.status !== "cancelled") balance -= p.amount;
  return balance;
}

export async function calculateSupplierBalance(supplierId: string): Promise<number> {
  const [supplier, receipts, payments] = await Promise.all([
    suppliersApi.getById(supplierId).catch(() => null),
    stockReceiptsApi.getBySupplier(supplierId),
    supplierPaymentsApi.getBySupplier(supplierId),
  ]);
  return balanceOf(supplier, receipts, payments);
}

export async function getReceiptsPaidMap(
  receiptIds: readonly string[],
): Promise<Map<string, number>> {
  const ids = [...new Set(receiptIds.filter(Boolean))];
  const paid = new Map(ids.map((id) => [id, 0]));
  const allocations: PaymentAllocation[] = [];
  for (const batch of chunks(ids, 25))
    allocations.push(
      ...(
        await readAll("supplier_payment_allocations", { filter: byIds("receipt_id", batch) })
      ).map(allocationOf),
    );
  if (!allocations.length) return paid;
  const active = new Set<string>();
  for (const batch of chunks([...new Set(allocations.map((a) => a.paymentId))], 25))
    for (const p of await readAll("supplier_payments", { filter: byIds("id", batch) }))
      if (text(p.status) !== "cancelled") active.add(p.id);
  for (const a of allocations)
    if (active.has(a.paymentId)) paid.set(a.receiptId, (paid.get(a.receiptId) ?? 0) + a.amount);
  return paid;
}

export type PaymentStatus = "paid" | "partial" | "unpaid" | "cancelled" | "overdue";

export function paymentStatusOf(
  receipt: Pick<StockReceipt, "status" | "totalValue" | "dueDate">,
  paid: number,
  now: Date = new Date(),
): PaymentStatus {
  if (receipt.status === "cancelled") return "cancelled";
  const status = paid <= 0 ? "unpaid" : paid + EPSILON >= receipt.totalValue ? "paid" : "partial";
  const due = recordDate(receipt.dueDate);
  return status !== "paid" && due && due.getTime() < now.getTime() ? "overdue" : status;
}

export interface OpenPurchase {
  id: string;
  open: number;
}

/** The amount applied to the open purchases oldest first; what is left is credit on account. */
export function applyToOpen(
  amount: number,
  open: readonly OpenPurchase[],
): { applied: AllocationInput[]; onAccount: number } {
  let left = Math.max(0, amount);
  const applied = open.map((p) => {
    const share = left > EPSILON ? Math.min(left, p.open) : 0;
    left -= share;
    return { receiptId: p.id, amount: share };
  });
  return { applied, onAccount: Math.max(0, left) };
}

export async function recordSupplierPayment(input: PaymentInput): Promise<SupplierPayment> {
  const answer = await pb.send("/api/suppliers/payments/record", {
    method: "POST",
    body: {
      ...input,
      allocations: (input.allocations ?? []).filter((a) => a.receiptId && a.amount > EPSILON),
    },
  });
  return paymentOf(answer.payment);
}

/** Voiding twice puts the money back once. */
export async function voidSupplierPayment(id: string): Promise<void> {
  await pb.send("/api/suppliers/payments/void", { method: "POST", body: { id } });
}

/** Moves stock by the change per ingredient and trims the allocations, in one transaction. */
export const editReceipt = (id: string, patch: ReceiptChanges) =>
  stockReceiptsApi.update(id, patch);
export const cancelReceipt = (id: string) => stockReceiptsApi.cancel(id);
