// Approving a kiosk order into the till's orders: the data server marks the kiosk order
// approved in the same write, so a second till or a cancel racing it is refused there.
import { sendToKitchen } from "../../kds/sendToKitchen";
import type { CartLine } from "../orders/cartLines";
import { kioskOrdersApi, type KioskOrder } from "../state/kioskOrdersApi";
import type { Order } from "../orders/orderTypes";
import { useOrdersStore } from "../orders/useOrdersStore";

/** The kiosk's figures when it stored them; an older record counts its lines, no discount. */
export function approvalFigures(kiosk: KioskOrder) {
  const lines = kiosk.items as CartLine[];
  if (kiosk.subtotal !== null)
    return { subtotal: kiosk.subtotal, discount: kiosk.discount ?? 0, tax: kiosk.tax ?? 0 };
  return {
    subtotal: lines.reduce((s, l) => s + (Number(l.totalPrice) || 0), 0),
    discount: 0,
    tax: 0,
  };
}

export interface KioskApproval {
  orderNumber: string;
  /** Sent, and some lines did not reach the kitchen (the send said which). */
  notAllReceived: boolean;
}

/**
 * The order is stored first with its lines pending; with `send` they go to the kitchen as the
 * till's Kitchen button sends them and only what the kitchen received is marked sent.
 */
export async function approveKioskOrder(kiosk: KioskOrder, send: boolean): Promise<KioskApproval> {
  const lines = kiosk.items as CartLine[];
  const orders = useOrdersStore.getState();
  const id = await orders.addOrder({
    timestamp: new Date(),
    orderType: kiosk.orderType,
    items: lines,
    ...approvalFigures(kiosk),
    total: kiosk.total,
    status: "sent_to_kitchen",
    paymentStatus: "unpaid",
    note: kiosk.note,
    sourceType: "KIOSK",
    orderNumber: kiosk.kioskOrderNumber,
  });
  const stored: Order | undefined = useOrdersStore.getState().orders.find((o) => o.id === id);
  const orderNumber = stored?.orderNumber || kiosk.kioskOrderNumber;
  let notAllReceived = false;
  if (send) {
    const { received, missed } = await sendToKitchen(lines, {
      orderId: id,
      orderNumber,
      orderType: kiosk.orderType,
      customerName: stored?.customerName,
      note: kiosk.note || undefined,
      source: "KIOSK",
    });
    notAllReceived = missed.length > 0;
    if (received.length > 0)
      await useOrdersStore
        .getState()
        .markLinesReceived(id, received)
        .catch((error) => console.error("[Kiosk] Marking the lines sent failed:", error));
  }
  // A no-op on the server now: kept so the store's list turns at once.
  await kioskOrdersApi.update(kiosk.id, { status: "approved", orderNumber });
  return { orderNumber, notAllReceived };
}
