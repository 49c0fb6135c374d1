// The order page's payment edit: the pay button's state, the tenders the dialog opens with, the
// request it sends and the message of each refusal. The amount owed is the total plus the tip.
import type { Tender } from "../pos/payment/paymentMath";
import { owedOf } from "./owed";

export interface PayableOrder {
  id: string;
  total: number;
  tip?: number;
  amountPaid?: number;
  paymentMethod?: string | null;
  status: string;
  paymentStatus: string;
}

export interface PaidRow {
  amount: number;
  method?: string;
  destinationId?: string;
}

export type PayState = "unpaid" | "partial" | "paid";

export function payButton(order: PayableOrder) {
  const paid = order.amountPaid ?? 0;
  const remaining = owedOf(order);
  const state: PayState = paid <= 0 ? "unpaid" : remaining > 0 ? "partial" : "paid";
  return {
    state,
    remaining,
    right: state === "unpaid" ? "payments.apply" : "payments.edit",
    disabled:
      order.status === "cancelled" ||
      order.status === "refunded" ||
      order.paymentStatus === "refunded",
    needsPin: paid > 0,
  };
}

/** The dialog's opening tenders: the recorded payments, else one of the amount paid, else none. */
export function initialTenders(
  order: PayableOrder,
  payments: readonly PaidRow[],
  registerIds: readonly string[],
): Tender[] {
  const fallback = registerIds[0] ?? "";
  const recorded = payments.filter((p) => p.amount > 0);
  if (recorded.length > 0)
    return recorded.map((p) => ({
      method: p.method || "cash",
      amount: p.amount,
      registerId: p.destinationId || fallback,
    }));
  const paid = order.amountPaid ?? 0;
  if (paid > 0) {
    const method =
      !order.paymentMethod || order.paymentMethod === "Split" ? "cash" : order.paymentMethod;
    return [{ method, amount: paid, registerId: fallback }];
  }
  return [];
}

const EDIT_ERRORS: Record<string, [string, string]> = {
  invalid_pin: ["invalid_pin", "Invalid security PIN."],
  pin_not_set: ["invalid_pin", "Invalid security PIN."],
  forbidden: ["no_permission_access_payment", "You do not have permission to access payment."],
  not_editable: ["orders.view.not_editable", "This order can no longer be edited."],
  stale_order: [
    "orders.view.stale_order",
    "This order changed elsewhere — reopened with the latest payment.",
  ],
  pin_locked: ["orders.modal.pin_locked", "Too many wrong PINs. Try again in a few minutes."],
};

export function editPaymentErrorText(code: string): [string, string] {
  return EDIT_ERRORS[code] ?? ["orders.view.error_update", "Failed to update order"];
}

/** "YYYY-MM-DD" of a due date in local time; empty when none. */
export function dueDateText(date: Date | undefined): string {
  if (!date) return "";
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}
