// One line of a stored order to the kitchen: added units, a new weight, or a deletion ticket.
import { routeOrderToKitchenPrinters } from "../kds/kitchenRouting";
import { namesOf, sendToKitchen } from "../kds/sendToKitchen";
import type { CartLine } from "../pos/orders/cartLines";
import { toMajor, toMinor } from "../pos/core/minorUnits";
import type { Order } from "../pos/orders/orderTypes";
import { getTranslator, useLanguageStore } from "../i18n/translation";
import { toast } from "../shell/providers/toast";
import { usePrintersStore } from "../printing/usePrintersStore";

export interface LineSend {
  units: number;
  isDeletion?: boolean;
  weight?: number;
}

/** The line as its ticket shows it: the units sent, at the new weight when there is one. */
function ticketLineOf(line: CartLine, send: LineSend): CartLine {
  const per = send.weight ?? send.units;
  return {
    ...line,
    quantity: send.units,
    weight: send.weight ?? line.weight,
    totalPrice: toMajor(toMinor(per * line.basePrice)),
  };
}

/**
 * Copies printed for the line; null when there are no kitchen printers (nothing to send).
 * A failure is logged and counts as nothing printed, so the write that follows still runs.
 */
export async function sendLineToKitchen(
  order: Order,
  line: CartLine,
  send: LineSend,
): Promise<number | null> {
  const printers = usePrintersStore.getState().kitchenPrinters ?? [];
  if (printers.length === 0) return null;
  try {
    return await routeOrderToKitchenPrinters(
      { ...order, items: [ticketLineOf(line, send)] },
      printers,
      { isDeletion: send.isDeletion === true },
    );
  } catch (error) {
    console.error("[OrdersView] Kitchen sync failed:", error);
    return 0;
  }
}

/**
 * The line's units sent as the till sends them (a card and the station's ticket); answers the
 * line as the kitchen received it, or null when it did not (the send has said why).
 */
export async function deliverLineToKitchen(
  order: Order,
  line: CartLine,
  send: Omit<LineSend, "isDeletion">,
): Promise<CartLine | null> {
  // Only these units: the send leaves out what it counts as sent already.
  const units: CartLine = {
    ...ticketLineOf(line, send),
    sentQuantity: 0,
    kitchenStatus: "pending",
  };
  const { received, keptOut } = await sendToKitchen([units], {
    orderId: order.id,
    orderNumber: order.orderNumber,
    orderType: order.orderType,
    tableName: order.tableName ?? "",
    customerName: order.customerName,
    waiterName: order.waiterName,
    note: order.note || undefined,
    source: order.sourceType || "POS",
    pagerNumber: order.pagerNumber,
    livreurId: order.livreurId ?? undefined,
    livreurName: order.livreurName,
  });
  if (keptOut.length > 0) {
    // Its product or category keeps it out of the kitchen: said, as the till says it.
    const t = getTranslator(useLanguageStore.getState().language);
    toast({
      title: t("kds.send.not_received_title", "Not sent to the kitchen"),
      description: t("kds.send.kept_out", "{{lines}}: set never to go to the kitchen.", {
        lines: namesOf(keptOut),
      }),
    });
  }
  return received[0] ?? null;
}
