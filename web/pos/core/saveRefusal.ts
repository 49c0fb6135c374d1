// The data server's refusal of the till's write of its live order, in the staff's words: the
// till right it names as the till words that refusal, else the server's own reason.
import type { Translate } from "../../i18n/translation";

export const PRICE_OVERRIDE_RIGHT = "sales.cart.price_override";

const RIGHT_REFUSALS: Record<string, [key: string, english: string]> = {
  [PRICE_OVERRIDE_RIGHT]: ["no_permission_change_price", "You cannot change price."],
  "sales.cart.discount_override": [
    "no_permission_apply_discount",
    "You do not have permission to apply discounts.",
  ],
  "sales.cart.remove_item": [
    "no_permission_remove_item",
    "You do not have permission to remove items.",
  ],
  "sales.cart.clear": ["no_permission_clear_cart", "You do not have permission to clear the cart."],
  "orders.cancel": ["no_permission_cancel_order", "You do not have permission to cancel orders."],
};

export interface SaveRefusal {
  status: number;
  /** The till right the server found missing, if it named one. */
  right: string;
  message: string;
}

/**
 * A 4xx answer of the data server; null for a lost connection, a time-out, a 5xx, or a 404 (the
 * order is gone, as when another terminal deleted it: nothing was refused).
 */
export function saveRefusalOf(error: unknown): SaveRefusal | null {
  const e = error as {
    status?: unknown;
    response?: { message?: unknown; data?: { right?: unknown } };
  } | null;
  const status = typeof e?.status === "number" ? e.status : 0;
  if (status < 400 || status >= 500 || status === 404) return null;
  const right = e?.response?.data?.right;
  const message = e?.response?.message;
  return {
    status,
    right: typeof right === "string" ? right : "",
    message: typeof message === "string" ? message : "",
  };
}

export function refusalText(refusal: SaveRefusal, t: Translate): string {
  const known = RIGHT_REFUSALS[refusal.right];
  if (known) return t(known[0], known[1]);
  return refusal.message || t("pos.live_order.refused", "The server refused the order.");
}
