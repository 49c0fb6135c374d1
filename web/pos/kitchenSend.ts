// Sending the cart's unsent quantities to the kitchen: one card for the kitchen display and
// tickets on the stations' printers, then the quantities count as sent.
import { create } from "zustand";
import { resolveItemRouting, routeOrderToKitchenPrinters } from "../kds/kitchenRouting";
import { useKitchenDispatchStore } from "../kds/useKitchenDispatchStore";
import type { KitchenStation } from "../printing/kitchenStationsApi";
import { useSettingsStore } from "../settings/useSettingsStore";
import { genPbRecordId } from "../shell/genPbRecordId";
import { getTranslator, useLanguageStore, type Translate } from "../shell/i18n";
import { pmark, pmeasure } from "../shell/perf";
import { toast, toastError } from "../shell/providers/toast";
import { sentQuantityOf, type CartLine } from "./cartLines";
import { holdCurrentOrder } from "./holdOrder";
import { toMajor, toMinor } from "./minorUnits";
import type { Order } from "./orderTypes";
import { cartTable } from "./posTables";
import { printReceiptCounted } from "./printReceiptCounted";
import { useOrdersStore } from "./useOrdersStore";
import {
  selectDiscountAmount,
  selectSubtotal,
  selectTaxAmount,
  selectTotal,
  usePosStore,
} from "./usePosStore";

export const useKitchenSendStore = create<{ sending: boolean }>(() => ({ sending: false }));

export type KitchenDeltaLine = CartLine & {
  stationId?: string;
  stationLabel?: string;
  _routedPrinterId?: string;
};

/** The unsent part of each pending line, routed; and which of them a kitchen will receive. */
export function kitchenDelta(
  lines: readonly CartLine[],
  categories: Parameters<typeof resolveItemRouting>[1],
  stations: readonly KitchenStation[],
): { pendingIds: string[]; routable: KitchenDeltaLine[] } {
  const pending = lines.filter((l) => sentQuantityOf(l) < l.quantity);
  const routable: KitchenDeltaLine[] = [];
  for (const line of pending) {
    const quantity = line.quantity - sentQuantityOf(line);
    const route = resolveItemRouting(line, categories, stations);
    const delta: KitchenDeltaLine = {
      ...line,
      quantity,
      totalPrice: toMajor(Math.round((toMinor(line.totalPrice) * quantity) / line.quantity)),
      stationId: route.stationId,
      stationLabel: route.stationLabel,
      _routedPrinterId: route.printerId,
    };
    const printer = route.printerId ?? "";
    if (route.stationId || (printer !== "" && printer !== "none")) routable.push(delta);
  }
  return { pendingIds: pending.map((l) => l.cartId), routable };
}

type PosSnapshot = ReturnType<typeof usePosStore.getState>;

/** The customer invoice printed after a send: the whole cart as it was when the send began. */
export function invoiceOfCart(pos: PosSnapshot, t: Translate, pagerNumber?: string): Order {
  const table = cartTable(pos);
  return {
    id: pos.liveOrderId ?? "",
    orderNumber: pos.currentOrderNumber || "0000",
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
    const { pendingIds, routable } = kitchenDelta(
      pos.orderItems,
      settings.categories,
      settings.kitchenStations ?? [],
    );
    if (pendingIds.length === 0) return;
    const invoice =
      !automatic && settings.autoPrintInvoiceAfterSendToKitchen
        ? invoiceOfCart(
            pos,
            t,
            useOrdersStore.getState().orders.find((o) => o.id === pos.liveOrderId)?.pagerNumber,
          )
        : null;
    const tableName = cartTable(pos)?.name ?? "";
    if (routable.length === 0) {
      toast({
        title: t("all_sent", "All Sent"),
        description: t(
          "all_sent_no_printer",
          "All pending items have no kitchen printer assigned (set to 'none'). Marking as sent without printing.",
        ),
      });
    } else {
      const id = genPbRecordId();
      pmark("kitchen:dispatch:start");
      const dispatch = useKitchenDispatchStore
        .getState()
        .createDispatch(
          routable,
          {
            orderId: pos.liveOrderId,
            orderNumber: pos.currentOrderNumber,
            orderType: pos.orderType,
            tableName,
            customerName: pos.selectedCustomer?.name,
            waiterName: pos.selectedWaiter?.name,
            note: pos.orderNote || undefined,
            source: pos.currentOrderSource || "POS",
          },
          id,
        )
        .finally(() => pmeasure("kitchen:dispatch", "kitchen:dispatch:start"));
      const printers = settings.kitchenPrinters ?? [];
      let printed = 0;
      if (printers.some((p) => p.isEnabled)) {
        pmark("kitchen:print:start");
        const live = useOrdersStore.getState().orders.find((o) => o.id === pos.liveOrderId);
        try {
          printed = await routeOrderToKitchenPrinters(
            {
              id,
              orderNumber: pos.currentOrderNumber || "0000",
              items: routable,
              customerName: pos.selectedCustomer?.name || "Walk-in Customer",
              tableName,
              waiterName: pos.selectedWaiter?.name ?? "",
              orderType: pos.orderType,
              subtotal: 0,
              discount: 0,
              total: 0,
              tip: 0,
              amountPaid: 0,
              paymentMethod: "cash",
              status: "pending",
              livreurId: pos.selectedLivreur?.id,
              livreurName: pos.selectedLivreur?.name,
              timestamp: new Date(),
              note: pos.orderNote,
              pagerNumber: live?.pagerNumber,
              sourceType: pos.currentOrderSource || "POS",
            },
            printers,
          );
        } catch (error) {
          console.error("[POS] Kitchen print failed:", error);
          toastError(
            t("print_failed", "Print Failed"),
            t("print_failed_msg", "An error occurred while generating the kitchen ticket."),
          );
        }
        pmeasure("kitchen:print", "kitchen:print:start");
      } else {
        toastError(
          t("printer_offline", "Printer Offline"),
          t(
            "printer_offline_msg",
            "No enabled kitchen printers found. Please check your settings.",
          ),
        );
      }
      const card = await dispatch;
      // Neither the card nor a ticket reached the kitchen: the lines stay pending.
      if (card === null && printed === 0) {
        toastError(
          t("error", "Error"),
          t(
            "kitchen_not_received",
            "The kitchen did not receive these items. They are still pending.",
          ),
        );
        return;
      }
    }
    usePosStore.getState().markItemsAsSent(pendingIds);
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
