// Putting the current order aside: the cart empties, the order waits among the held ones.
import { toast } from "../../shell/providers/toast";
import type { Translate } from "../../i18n/translation";
import { usePosStore } from "../state/usePosStore";

/** Held orders that count towards the device's limit: other orders with at least one line. */
export function heldOrdersCount(
  pendingOrders: readonly { id: string; items?: unknown }[],
  liveOrderId: string | null,
): number {
  return pendingOrders.filter(
    (o) => o.id !== liveOrderId && Array.isArray(o.items) && o.items.length > 0,
  ).length;
}

/** Holds the cart's order and says under which number. */
export function holdCurrentOrder(t: Translate): void {
  const number = usePosStore.getState().currentOrderNumber;
  usePosStore.getState().holdOrder();
  toast({
    title: t("order_on_hold", "Order on Hold"),
    description: t("order_held_msg", "Order #{{orderNumber}} has been put on hold.", {
      orderNumber: number ?? "",
    }),
  });
}
