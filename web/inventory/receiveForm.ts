// The receive form's rules apart from its screen: which lines are saved, the request, the draft
// kept in the browser storage, the due date from the supplier's terms and the receive itself.
import { addDays, format } from "date-fns";
import { statusOf } from "../shell/recordFields";
import { parseNumberText } from "../ui";
import { stockReceiptsApi, type ReceiveBody } from "./inventoryApi";
import { dayStart } from "./pageParts";

export const DRAFT_KEY = "quenzo_receive_draft";
export const PREFS_KEY = "quenzo_receive_prefs";

export interface FormLine {
  key: string;
  ingredientId: string;
  qty: string;
  unitCost: string;
}
export interface ReceiveForm {
  supplierId: string;
  date: string;
  dueDate: string;
  reference: string;
  refDirty: boolean;
  supplierRef: string;
  note: string;
  lines: FormLine[];
  idempotencyKey: string;
}

let lineCounter = 0;
export const lineKey = () => `l-${Date.now()}-${lineCounter++}`;

/** One key per draft: every retry of it, also after a reload, carries the same key. */
export function newIdempotencyKey(): string {
  if (typeof crypto !== "undefined" && typeof crypto.randomUUID === "function")
    return crypto.randomUUID();
  return `rk-${Date.now()}-${Math.random().toString(36).slice(2)}`;
}

export const today = () => format(new Date(), "yyyy-MM-dd");

export function emptyForm(): ReceiveForm {
  return {
    supplierId: "",
    date: today(),
    dueDate: "",
    reference: "",
    refDirty: false,
    supplierRef: "",
    note: "",
    lines: [],
    idempotencyKey: newIdempotencyKey(),
  };
}

const amount = (text: string) => parseNumberText(text) ?? 0;

export function linesToSave(lines: readonly FormLine[]) {
  return lines
    .filter((l) => l.ingredientId && amount(l.qty) > 0)
    .map((l) => ({
      ingredientId: l.ingredientId,
      qty: amount(l.qty),
      unitCost: amount(l.unitCost),
    }));
}

export const lineTotal = (l: Pick<FormLine, "qty" | "unitCost">) =>
  amount(l.qty) * amount(l.unitCost);

/**
 * A calendar day as the terminal's local midnight, the instant a receipt's date is stored as:
 * the same bound the date filters start a day with, so a receipt lands in its own day.
 */
export const dayInstant = (day: string) => (day ? dayStart(new Date(`${day}T12:00:00`)) : "");
/**
 * A stored date back to the calendar day it was saved for. Older receipts were stored at
 * midnight UTC: that instant names its UTC day.
 */
export function dayOf(stored: string): string {
  if (!stored) return "";
  const instant = new Date(stored.replace(" ", "T"));
  if (Number.isNaN(instant.getTime())) return stored.slice(0, 10);
  if (/T00:00:00(\.0+)?Z$/.test(stored.replace(" ", "T"))) return stored.slice(0, 10);
  return format(instant, "yyyy-MM-dd");
}

/**
 * The due date a form opened with a remembered supplier is given once the suppliers are known,
 * as picking that supplier gives it; none when the form already has one or names no supplier.
 */
export function remembered(
  form: Pick<ReceiveForm, "supplierId" | "date" | "dueDate">,
  suppliers: readonly { id: string; paymentDueDays?: number }[],
): string | null {
  if (!form.supplierId || form.dueDate) return null;
  const supplier = suppliers.find((s) => s.id === form.supplierId);
  if (!supplier) return null;
  return dueDateFor(form.date, supplier.paymentDueDays ?? 0) || null;
}

export function dueDateFor(day: string, dueDays: number): string {
  if (!day || !(dueDays > 0)) return "";
  return format(addDays(new Date(`${day}T12:00:00`), dueDays), "yyyy-MM-dd");
}

export function buildBody(
  form: ReceiveForm,
  checkout: { paidAmount: number; method: string; registerId: string },
): ReceiveBody {
  return {
    idempotencyKey: form.idempotencyKey,
    receipt: {
      supplierId: form.supplierId,
      date: dayInstant(form.date),
      reference: form.reference,
      supplierRef: form.supplierRef,
      note: form.note,
      paymentMethod: checkout.method,
      registerId: checkout.registerId,
      dueDate: dayInstant(form.dueDate),
      items: linesToSave(form.lines),
    },
    payment:
      checkout.paidAmount > 0 && form.supplierId
        ? { amount: checkout.paidAmount, method: checkout.method, registerId: checkout.registerId }
        : null,
  };
}

export interface Received {
  receiptId: string;
  /**
   * Set when the save's answer was lost and the draft's key had already saved a receipt: the
   * draft changed since, and the receipt holds it as it was first sent (its number given).
   */
  earlier?: { reference: string };
}

const keyReused = (error: unknown) =>
  statusOf(error) === 409 &&
  (error as { response?: { data?: { code?: string } } }).response?.data?.code ===
    "idempotency_key_reused";

/**
 * The receipt, its stock and the supplier's payment in one data-server transaction. There is
 * no two-step path: the pages never write stock movements themselves. After a lost answer, or a
 * retry refused for a changed draft, the key tells whether the first save landed, and that
 * receipt is the answer instead of an error that leaves the draft stuck.
 */
export async function receive(body: ReceiveBody): Promise<Received> {
  try {
    return { receiptId: (await stockReceiptsApi.receiveAtomic(body)).receiptId };
  } catch (error) {
    const lost = statusOf(error) === 0;
    if (!lost && !keyReused(error)) throw error;
    const first = await stockReceiptsApi.landed(body.idempotencyKey).catch(() => null);
    if (!first?.landed || !first.receiptId) throw error;
    return lost
      ? { receiptId: first.receiptId }
      : { receiptId: first.receiptId, earlier: { reference: first.reference ?? "" } };
  }
}

/** A stored draft worth restoring: a line with an ingredient, a supplier reference or a note. */
export function readDraft(raw: string | null): ReceiveForm | null {
  if (!raw) return null;
  try {
    const d = JSON.parse(raw) as Partial<ReceiveForm>;
    if (!Array.isArray(d.lines)) return null;
    const lines = d.lines.map((l) => ({
      key: lineKey(),
      ingredientId: String(l.ingredientId ?? ""),
      qty: String(l.qty ?? ""),
      unitCost: String(l.unitCost ?? ""),
    }));
    if (!lines.some((l) => l.ingredientId) && !d.supplierRef && !d.note) return null;
    const base = emptyForm();
    const typedRef = d.refDirty === true && !!d.reference;
    return {
      ...base,
      supplierId: d.supplierId ?? "",
      date: d.date || base.date,
      dueDate: d.dueDate ?? "",
      supplierRef: d.supplierRef ?? "",
      note: d.note ?? "",
      lines,
      reference: typedRef ? d.reference! : "",
      refDirty: typedRef,
      idempotencyKey: d.idempotencyKey || base.idempotencyKey,
    };
  } catch {
    return null;
  }
}

export const isEmptyDraft = (f: ReceiveForm) => !f.lines.length && !f.supplierRef && !f.note;
