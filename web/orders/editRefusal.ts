// The data server's refusal of an order-page edit, in the staff's words: the payment fields it
// keeps to the payment routes, a till right it names, else its own reason.
import { refusalText, saveRefusalOf } from "../pos/core/saveRefusal";
import type { Translate } from "../i18n/translation";

const PAYMENT_FIELDS = [
  "amount_paid",
  "payment_status",
  "payment_method",
  "is_term_payment",
  "due_date",
  "balance",
];

/** The record field the refusal names, if it names one. */
export function refusedField(error: unknown): string | null {
  const data = (error as { response?: { data?: Record<string, unknown> } } | null)?.response?.data;
  if (!data || typeof data !== "object") return null;
  for (const [key, value] of Object.entries(data))
    if (value && typeof value === "object" && "code" in value) return key;
  return null;
}

export function editRefusalText(error: unknown, t: Translate): string {
  const refusal = saveRefusalOf(error);
  const fallback = t("orders.view.error_update", "Failed to update order");
  if (!refusal) return fallback;
  const field = refusedField(error);
  if (field === "tip")
    return t(
      "orders.view.refused_tip",
      "Once something is paid, the tip changes only through the order's payment.",
    );
  if (field && PAYMENT_FIELDS.includes(field))
    return t(
      "orders.view.refused_payment",
      "What an order has paid changes only through a payment.",
    );
  if (refusal.right) return refusalText(refusal, t);
  return refusal.message || fallback;
}
