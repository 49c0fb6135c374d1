// What the till shows once a sale is written: the amount paid, each tender, the change handed
// back and whether the receipt printed. The checkout fills it; the success screen reads it.

import { create } from "zustand";
import { addMoney, subMoney, sumTenders, type Tender } from "./paymentMath";

export type ReceiptOutcome = "printing" | "printed" | "failed";

export interface PaymentDone {
  /** A new value for each sale, so the screen restarts its timers. */
  id: number;
  orderNumber: string;
  paid: number;
  tenders: readonly Pick<Tender, "method" | "amount">[];
  /** Cash handed back; 0 when none was due. */
  change: number;
  /** A cash tender was taken: the change due is shown, 0.00 included. */
  cash: boolean;
  /** What stays on the customer's account. */
  onAccount: number;
  /** Null when no receipt prints after this payment. */
  receipt: ReceiptOutcome | null;
}

export const usePaymentSuccessStore = create<{ done: PaymentDone | null }>(() => ({ done: null }));

let sales = 0;

export interface SaleFigures {
  orderNumber: string | number | null | undefined;
  /** The order's total before the tip, and the tip. */
  total: number;
  tip: number;
  tenders: readonly Pick<Tender, "method" | "amount">[];
  term: boolean;
  /**
   * The change the server stored for the order, when it stores one: its cash tenders are then
   * what was handed over, change included.
   */
  storedChange?: number | null;
  /** The change the payment dialog showed: what was entered above the rest due. */
  dialogChange: number;
  printsReceipt: boolean;
}

/** The figures of a finished sale, as the success screen shows them. */
export function paymentDone(sale: SaleFigures): PaymentDone {
  const cash = sale.tenders.some((tender) => tender.method === "cash" && tender.amount > 0);
  const { storedChange } = sale;
  const stored = typeof storedChange === "number" && Number.isFinite(storedChange);
  const change = cash ? Math.max(0, stored ? storedChange : sale.dialogChange) : 0;
  const handed = sumTenders(sale.tenders);
  const paid = stored ? subMoney(handed, change) : handed;
  return {
    id: ++sales,
    orderNumber: String(sale.orderNumber ?? ""),
    paid,
    tenders: sale.tenders.map(({ method, amount }) => ({ method, amount })),
    change,
    cash,
    onAccount: sale.term ? Math.max(0, subMoney(addMoney(sale.total, sale.tip), paid)) : 0,
    receipt: sale.printsReceipt ? "printing" : null,
  };
}

/**
 * The change the server stored on a sale's order (`changeGiven`, the mapped `change_given`);
 * null while the order carries none.
 */
export function storedChangeOf(order: object): number | null {
  const change = (order as { changeGiven?: unknown }).changeGiven;
  return typeof change === "number" && Number.isFinite(change) ? change : null;
}

export const showPaymentDone = (done: PaymentDone) => usePaymentSuccessStore.setState({ done });

/** The receipt's outcome, for the sale still shown (a later sale keeps its own). */
export function noteReceiptOutcome(id: number, receipt: ReceiptOutcome) {
  usePaymentSuccessStore.setState((s) =>
    s.done && s.done.id === id ? { done: { ...s.done, receipt } } : s,
  );
}

export const dismissPaymentDone = () => usePaymentSuccessStore.setState({ done: null });
