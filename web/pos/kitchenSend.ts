// Sending the cart's unsent quantities to the kitchen: one card for the kitchen display and
// tickets on the stations' printers, then the quantities count as sent.
import { create } from "zustand";
import { keepCardForLater } from "../kds/cardOutbox";
import {
  kitchenIsSetUp,
  printKitchenGroups,
  resolveItemRouting,
  staysOutOfKitchen,
  type KitchenGroupOutcome,
} from "../kds/kitchenRouting";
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

/**
 * The unsent part of each pending line, routed; which of them a kitchen will receive; and the
 * lines kept out of the kitchen by their product's or category's choice.
 */
export function kitchenDelta(
  lines: readonly CartLine[],
  categories: Parameters<typeof resolveItemRouting>[1],
  stations: readonly KitchenStation[],
): { routable: KitchenDeltaLine[]; keptOut: CartLine[] } {
  const routable: KitchenDeltaLine[] = [];
  const keptOut: CartLine[] = [];
  for (const line of lines) {
    if (sentQuantityOf(line) >= line.quantity) continue;
    const quantity = line.quantity - sentQuantityOf(line);
    const route = resolveItemRouting(line, categories, stations);
    if (staysOutOfKitchen(route)) {
      keptOut.push(line);
      continue;
    }
    routable.push({
      ...line,
      quantity,
      totalPrice: toMajor(Math.round((toMinor(line.totalPrice) * quantity) / line.quantity)),
      stationId: route.stationId,
      stationLabel: route.stationLabel,
      _routedPrinterId: route.printerId,
    });
  }
  return { routable, keptOut };
}

/** Why a group of lines did not print, in the user's language. */
function printProblem(outcome: KitchenGroupOutcome, t: Translate): string {
  const printer = outcome.printerName ?? outcome.key;
  if (outcome.problem === "disabled")
    return t("kds.send.reason_disabled", "{{printer}} is disabled", { printer });
  if (outcome.problem === "no_printer" || outcome.problem === "none")
    return t("kds.send.reason_no_printer", "no printer found");
  return t("kds.send.reason_printer", "{{printer}} did not print", { printer });
}

/**
 * Which of the lines sent the kitchen received, and why the others did not: all of them when
 * the card was written; else those a printer acknowledged.
 */
export function receivedLines(
  routable: readonly KitchenDeltaLine[],
  cardWritten: boolean,
  outcomes: readonly KitchenGroupOutcome[],
  t: Translate,
): { received: KitchenDeltaLine[]; missed: KitchenDeltaLine[]; reasons: string[] } {
  if (cardWritten) return { received: [...routable], missed: [], reasons: [] };
  const printed = new Set<unknown>();
  const reasons = new Set<string>([
    t("kds.send.reason_display", "the kitchen display could not be reached"),
  ]);
  for (const outcome of outcomes) {
    if (outcome.printed > 0) outcome.lines.forEach((l) => printed.add(l));
    else reasons.add(printProblem(outcome, t));
  }
  const received = routable.filter((l) => printed.has(l));
  const missed = routable.filter((l) => !printed.has(l));
  return { received, missed, reasons: missed.length > 0 ? [...reasons] : [] };
}

const namesOf = (lines: readonly CartLine[]) =>
  lines.map((l) => (l.quantity > 1 ? `${l.quantity} × ${l.name}` : l.name)).join(", ");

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
    const { routable, keptOut } = kitchenDelta(
      pos.orderItems,
      settings.categories,
      settings.kitchenStations ?? [],
    );
    if (routable.length === 0) {
      if (keptOut.length > 0)
        toast({
          title: t("all_sent", "All Sent"),
          description: t("kds.send.kept_out", "{{lines}}: set never to go to the kitchen.", {
            lines: namesOf(keptOut),
          }),
        });
      return;
    }
    const printers = settings.kitchenPrinters ?? [];
    if (!kitchenIsSetUp(printers, settings.kitchenStations)) {
      toastError(
        t("kds.send.no_kitchen_title", "Not sent"),
        t(
          "kds.send.no_kitchen",
          "No kitchen printer or kitchen display is set up. Add one in Settings, Kitchen.",
        ),
      );
      return;
    }
    const invoice =
      !automatic && settings.autoPrintInvoiceAfterSendToKitchen
        ? invoiceOfCart(
            pos,
            t,
            useOrdersStore.getState().orders.find((o) => o.id === pos.liveOrderId)?.pagerNumber,
          )
        : null;
    const tableName = cartTable(pos)?.name ?? "";
    const id = genPbRecordId();
    const cardInfo = {
      orderId: pos.liveOrderId,
      orderNumber: pos.currentOrderNumber,
      orderType: pos.orderType,
      tableName,
      customerName: pos.selectedCustomer?.name,
      waiterName: pos.selectedWaiter?.name,
      note: pos.orderNote || undefined,
      source: pos.currentOrderSource || "POS",
    };
    pmark("kitchen:dispatch:start");
    const dispatch = useKitchenDispatchStore
      .getState()
      .createDispatch(routable, cardInfo, id)
      .finally(() => pmeasure("kitchen:dispatch", "kitchen:dispatch:start"));
    let outcomes: KitchenGroupOutcome[] = [];
    if (printers.some((p) => p.isEnabled)) {
      pmark("kitchen:print:start");
      const live = useOrdersStore.getState().orders.find((o) => o.id === pos.liveOrderId);
      try {
        outcomes = await printKitchenGroups(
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
        t("printer_offline_msg", "No enabled kitchen printers found. Please check your settings."),
      );
    }
    const card = await dispatch;
    const { received, missed, reasons } = receivedLines(routable, card !== null, outcomes, t);
    if (missed.length > 0)
      toastError(
        t("kds.send.not_received_title", "Not sent to the kitchen"),
        t(
          "kds.send.not_received",
          "{{lines}} did not reach the kitchen ({{reasons}}). They are still pending.",
          { lines: namesOf(missed), reasons: reasons.join("; ") },
        ),
      );
    if (received.length === 0) return;
    if (card === null) {
      // Printed but not on the display: the card is written once the data server answers.
      keepCardForLater(id, received, cardInfo);
      toast({
        title: t("kds.send.not_received_title", "Not sent to the kitchen"),
        description: t(
          "kds.send.card_later",
          "The kitchen display could not be reached: its card is shown there once the connection is back.",
        ),
      });
    }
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
