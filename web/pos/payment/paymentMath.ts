// The payment dialog's arithmetic and entry rules, apart from the screen: what is due, paid,
// remaining and owed, which registers take a method, how the amount field reacts to keys, and
// which tender a confirmation forms.

import { pressKey, type KeypadKey } from "../../ui/keypadEntry";
import { entryProblem, readNumberEntry, type NumberReading } from "../../ui/numberEntry";
import { roundMajor } from "../core/minorUnits";

export type PaymentMethodId = "cash" | "card" | "ewallet";
export type PaymentMode = "immediate" | "term";

export interface Tender {
  method: string;
  amount: number;
  registerId: string;
}

export interface PaymentCustomer {
  id: string;
  name: string;
  currentBalance?: number;
  creditLimit?: number;
  enableCredit?: boolean;
  isUnlimitedCredit?: boolean;
}

export interface PaymentRegister {
  id: string;
  name: string;
  accept?: readonly string[] | string;
}

/** Finalize accepts a shortfall up to this much. */
export const FINALIZE_TOLERANCE = 0.01;
export const TIP_PRESETS = [0, 10, 20] as const;
export type TipPreset = (typeof TIP_PRESETS)[number] | "custom";
const QUICK_CASH = [10, 50, 100];
const DUE_DAYS = 30;

/** Money sums and differences, rounded to the cent after each step. */
export const addMoney = (a: number, b: number) => Math.round((a + b) * 100) / 100;
export const subMoney = (a: number, b: number) => Math.round((a - b) * 100) / 100;

export const amountText = (value: number) => value.toFixed(2);

/**
 * An amount as typed: 0 when empty or when it is no amount ("1o.3S" is not 1.3), which keeps the
 * confirmation shut while the field says why (`amountProblem`).
 */
export function enteredAmount(text: string): number {
  const reading = readNumberEntry(text, { decimals: 2 });
  return reading.ok ? reading.value : 0;
}

/** Why a typed amount, tip or part payment is refused; null when empty or readable. */
export const amountProblem = (text: string): NumberReading | null =>
  entryProblem(text, { decimals: 2 });

export const sumTenders = (tenders: readonly Pick<Tender, "amount">[]) =>
  tenders.reduce((sum, t) => addMoney(sum, t.amount), 0);

export interface PaymentInputs {
  total: number;
  tip: number;
  tenders: readonly Tender[];
  amountText: string;
  mode: PaymentMode;
  termAmountText: string;
  customerBalance: number;
}

export interface PaymentFigures {
  tendered: number;
  due: number;
  entered: number;
  remaining: number;
  change: number;
  termAmount: number;
  /** What the customer's account takes: negative when they overpay. */
  unpaidRest: number;
  newBalance: number;
  /** What the pole display shows as paid. */
  paid: number;
}

export function paymentFigures(input: PaymentInputs): PaymentFigures {
  const tendered = sumTenders(input.tenders);
  const due = addMoney(input.total, input.tip);
  const entered = enteredAmount(input.amountText);
  const remaining = Math.max(0, subMoney(due, tendered));
  const change = Math.max(0, subMoney(entered, remaining));
  const termAmount = enteredAmount(input.termAmountText);
  const paid = addMoney(tendered, input.mode === "term" ? termAmount : entered);
  const unpaidRest = subMoney(due, paid);
  return {
    tendered,
    due,
    entered,
    remaining,
    change,
    termAmount,
    unpaidRest,
    newBalance: addMoney(input.customerBalance, unpaidRest),
    paid,
  };
}

/** Registers whose accepted methods hold `method`; a text list is searched as text. */
export function eligibleRegisters<R extends PaymentRegister>(
  registers: readonly R[],
  method: string,
): R[] {
  return registers.filter((r) =>
    typeof r.accept === "string" ? r.accept.includes(method) : (r.accept ?? []).includes(method),
  );
}

/** The chosen register once the eligible ones change: kept when still eligible. */
export function keptRegister(chosen: string, eligible: readonly PaymentRegister[]): string {
  if (eligible.length === 0) return "";
  return eligible.some((r) => r.id === chosen) ? chosen : eligible[0].id;
}

export interface AmountEntry {
  text: string;
  /** The next key replaces the text. */
  fresh: boolean;
}

/** The amount field after a keypad key. */
export function pressAmountKey(entry: AmountEntry, key: KeypadKey): AmountEntry {
  if (key === "backspace") return { text: entry.text.slice(0, -1), fresh: false };
  if (key === "clear") return { text: "", fresh: false };
  if (entry.fresh) return { text: key === "decimal" ? "0." : key, fresh: false };
  return { text: pressKey(entry.text, key, { kind: "amount" }), fresh: false };
}

/** The cash values above the remaining offered beside "Exact". */
export const quickCashAmounts = (remaining: number) =>
  QUICK_CASH.filter((value) => value > remaining).slice(0, 3);

export const tipOfPercent = (total: number, percent: number) => (total * percent) / 100;

/**
 * The tender an immediate confirmation forms, and whether it finalizes. Without a customer the
 * excess over the remaining is change: the tender stops at the remaining, unless it is cash for a
 * caller whose server route gives the change itself (`cashHandedOver`), which then gets what was
 * handed over. With a customer it stays on the tender, and so on the account.
 */
export function immediateTender(
  figures: Pick<PaymentFigures, "entered" | "remaining" | "tendered" | "due">,
  method: string,
  registerId: string,
  withCustomer: boolean,
  cashHandedOver = false,
): { tender: Tender; finalizes: boolean } {
  const whole = withCustomer || (cashHandedOver && method === "cash");
  const amount = whole ? figures.entered : Math.min(figures.entered, figures.remaining);
  const tender = { method, amount: roundMajor(amount), registerId };
  return {
    tender,
    finalizes:
      addMoney(figures.tendered, tender.amount) >= subMoney(figures.due, FINALIZE_TOLERANCE),
  };
}

export function confirmLabelKey(figures: Pick<PaymentFigures, "entered" | "remaining">) {
  return figures.entered >= subMoney(figures.remaining, FINALIZE_TOLERANCE)
    ? "finalize"
    : "add_payment";
}

/** Whether the customer may pay later at all. */
export const hasCredit = (c: PaymentCustomer) =>
  c.isUnlimitedCredit === true || (c.enableCredit === true && (c.creditLimit ?? 0) !== 0);

/** Credit left before this sale; null with unlimited credit. */
export const availableCredit = (c: PaymentCustomer, balance: number): number | null =>
  c.isUnlimitedCredit ? null : subMoney(c.creditLimit ?? 0, balance);

/** Whether the sale on account would pass the customer's limit. */
export const overLimit = (c: PaymentCustomer, newBalance: number) =>
  !c.isUnlimitedCredit && subMoney(c.creditLimit ?? 0, newBalance) < 0;

const isoDay = (d: Date) => d.toISOString().slice(0, 10);

/** Today plus 30 days, as the UTC day of that instant. */
export const defaultDueDate = (now = new Date()) =>
  isoDay(new Date(now.getTime() + DUE_DAYS * 24 * 3600 * 1000));

/** A "YYYY-MM-DD" text as midnight UTC of that day. */
export const dueDateOf = (text: string) => new Date(`${text}T00:00:00.000Z`);

/** A "YYYY-MM-DD" text as that local calendar day, for the date picker. */
export function calendarDay(text: string): Date | undefined {
  const [y, m, d] = text.split("-").map(Number);
  return y && m && d ? new Date(y, m - 1, d) : undefined;
}

/** A picked calendar day as its local "YYYY-MM-DD". */
export function localDay(date: Date): string {
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

export interface PaymentOpening {
  total: number;
  initialPayments?: readonly Tender[];
  initialTip?: number;
  initialIsTerm?: boolean;
  initialDueDate?: string;
}

export interface OpenedPayment {
  mode: PaymentMode;
  method: string;
  termMethod: string;
  amount: AmountEntry;
  tip: number;
  tipText: string;
  tipPreset: TipPreset;
  customTipShown: boolean;
  tenders: Tender[];
  dueDate: string;
  termAmountText: string;
}

/** The dialog's state each time it opens (or its total or registers change while open). */
export function openingState(props: PaymentOpening, now = new Date()): OpenedPayment {
  const state: OpenedPayment = {
    mode: "immediate",
    method: "cash",
    termMethod: "cash",
    amount: { text: amountText(props.total), fresh: true },
    tip: 0,
    tipText: "",
    tipPreset: 0,
    customTipShown: false,
    tenders: [],
    dueDate: defaultDueDate(now),
    termAmountText: "",
  };
  const tip = props.initialTip ?? 0;
  if (tip > 0) {
    Object.assign(state, { tip, tipText: amountText(tip), customTipShown: true });
    state.tipPreset = "custom";
  }
  const initial = props.initialPayments ?? [];
  if (props.initialIsTerm) {
    const sum = sumTenders(initial);
    state.mode = "term";
    state.termAmountText = sum === 0 ? "" : amountText(sum);
    if (initial.length > 0) state.termMethod = initial[0].method;
    if (props.initialDueDate) state.dueDate = props.initialDueDate;
  } else if (initial.length > 0) {
    state.tenders = [...initial];
    state.method = initial[initial.length - 1].method;
    const left = Math.max(0, subMoney(addMoney(props.total, state.tip), sumTenders(initial)));
    state.amount = { text: amountText(left), fresh: true };
  }
  return state;
}
