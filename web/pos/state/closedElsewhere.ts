// The till's open order was paid or closed on another terminal: the cart has let it go, and
// whatever still works on it (the payment dialog) closes with the message instead of showing
// an emptied cart.
import { getTranslator, useLanguageStore } from "../../i18n/translation";
import { toast } from "../../shell/providers/toast";
import type { Order } from "../orders/orderTypes";

const listeners = new Set<(order: Order) => void>();

export function onClosedElsewhere(listener: (order: Order) => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** What happened to the order, in the words the till shows. */
export function closedElsewhereText(order: Pick<Order, "status" | "paymentStatus">) {
  const t = getTranslator(useLanguageStore.getState().language);
  if (order.status === "cancelled")
    return t("pos.elsewhere.cancelled", "Cancelled on another terminal");
  if (order.status === "refunded" || order.paymentStatus === "refunded")
    return t("pos.elsewhere.refunded", "Refunded on another terminal");
  if (order.paymentStatus === "paid") return t("pos.elsewhere.paid", "Paid on another terminal");
  return t("pos.elsewhere.closed", "Closed on another terminal");
}

export function tellClosedElsewhere(order: Order): void {
  const t = getTranslator(useLanguageStore.getState().language);
  toast({
    title: closedElsewhereText(order),
    description: t(
      "pos.elsewhere.desc",
      "Order {{number}} is no longer open on this till; the next line starts a new order.",
      { number: order.orderNumber || order.offlineRef || "" },
    ),
  });
  for (const listener of listeners) listener(order);
}
