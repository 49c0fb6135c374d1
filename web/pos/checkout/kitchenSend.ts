// The till's Kitchen button: the cart's unsent quantities go to the kitchen, and only what the
// kitchen received counts as sent.
import { create } from "zustand";
import { namesOf, sendToKitchen } from "../../kds/sendToKitchen";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { getTranslator, useLanguageStore, type Translate } from "../../i18n/translation";
import { toast } from "../../shell/providers/toast";
import { unsentTicketLines } from "../orders/cartLines";
import { holdCurrentOrder } from "./holdOrder";
import type { Order } from "../orders/orderTypes";
import { cartTable } from "../state/posTables";
import { printReceiptCounted } from "../payment/printReceiptCounted";
import { useOrdersStore } from "../orders/useOrdersStore";
import {
  selectDiscountAmount,
  selectSubtotal,
  selectTaxAmount,
  selectTotal,
  usePosStore,
} from "../state/usePosStore";

export const useKitchenSendStore = create<{ sending: boolean }>(() => ({ sending: false }));

type PosSnapshot = ReturnType<typeof usePosStore.getState>;

/** The customer invoice printed after a send: the whole cart as it was when the send began. */
export function invoiceOfCart(pos: PosSnapshot, t: Translate, pagerNumber?: string): Order {
  const table = cartTable(pos);
  return {
    id: pos.liveOrderId ?? "",
    orderNumber: pos.currentOrderNumber || pos.offlineRef || "0000",
    timestamp: new Date(),
    items: [...pos.orderItems],
    customer: (pos.selectedCustomer as Order["customer"]) ?? null,
    customerName: pos.selectedCustomer?.name || t("walk_in_customer", "Walk-in Customer"),
    table,
    tableId: table?.id ?? null,
    tableName: table?.name ?? "",
    orderType: pos.orderType,
    subtotal: selectSubtotal(pos),
    discount: selectDiscountAmount(pos),
    tax: selectTaxAmount(pos),
    total: selectTotal(pos),
    paymentStatus: "unpaid",
    status: "pending",
    waiterName: pos.selectedWaiter?.name ?? "",
    note: pos.orderNote,
    pagerNumber: pagerNumber ?? "",
  } as unknown as Order;
}

/**
 * The Kitchen button. `automatic` (after a delivery is confirmed) skips the page's one-send
 * guard and the hold that may follow.
 */
export async function handleSendToKitchen(automatic = false): Promise<void> {
  if (!automatic) {
    if (useKitchenSendStore.getState().sending) return;
    useKitchenSendStore.setState({ sending: true });
  }
  const t = getTranslator(useLanguageStore.getState().language);
  try {
    // A new order's first save may still be on its way: the card and the status need its id.
    await usePosStore
      .getState()
      ._flushPersist()
      .catch((error) => console.error("[POS] Saving the order before the kitchen failed:", error));
    const settings = useSettingsStore.getState();
    const pos = usePosStore.getState();
    if (unsentTicketLines(pos.orderItems).length === 0) return;
    const live = useOrdersStore.getState().orders.find((o) => o.id === pos.liveOrderId);
    const invoice =
      !automatic && settings.autoPrintInvoiceAfterSendToKitchen
        ? invoiceOfCart(pos, t, live?.pagerNumber)
        : null;
    // A new order's card goes by the id its create uses; without a number yet (offline), its
    // ticket and card carry the reference the order keeps once it lands.
    const { received, missed, keptOut, noKitchen } = await sendToKitchen(
      pos.orderItems,
      pos._kitchenOrder(),
    );
    if (keptOut.length > 0 && received.length + missed.length === 0 && !noKitchen)
      toast({
        title: t("all_sent", "All Sent"),
        description: t("kds.send.kept_out", "{{lines}}: set never to go to the kitchen.", {
          lines: namesOf(keptOut),
        }),
      });
    if (received.length === 0) return;
    usePosStore.getState().markItemsAsSent(received);
    const liveId = usePosStore.getState().liveOrderId;
    if (liveId)
      await useOrdersStore
        .getState()
        .updateOrderStatus(liveId, "sent_to_kitchen")
        .catch((error) => console.error("Failed to update status to sent_to_kitchen", error));
    if (!automatic && settings.autoHoldAfterKitchen) holdCurrentOrder(t);
    // Without a stored order the counted print refuses it, which is what we want.
    if (invoice)
      await printReceiptCounted(invoice, t, toast, {
        mode: "original",
        cashierName: invoice.waiterName,
      }).catch((error) => console.error("[POS] Auto-invoice print failed:", error));
  } finally {
    if (!automatic) useKitchenSendStore.setState({ sending: false });
  }
}
