// Approving a kiosk order into the till's orders: the data server marks the kiosk order
// approved in the same write, so a second till or a cancel racing it is refused there.
import { resolveItemRouting, routeOrderToKitchenPrinters } from "../kds/kitchenRouting";
import { useKitchenDispatchStore } from "../kds/useKitchenDispatchStore";
import { useSettingsStore } from "../settings/useSettingsStore";
import type { CartLine } from "./cartLines";
import { kioskOrdersApi, type KioskOrder } from "./kioskOrdersApi";
import type { Order } from "./orderTypes";
import { useOrdersStore } from "./useOrdersStore";

function routable(line: CartLine): boolean {
  const { categories, kitchenStations } = useSettingsStore.getState();
  const routing = resolveItemRouting(line, categories, kitchenStations ?? []);
  return Boolean(routing.stationId) || (!!routing.printerId && routing.printerId !== "none");
}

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

export async function approveKioskOrder(kiosk: KioskOrder, send: boolean): Promise<string> {
  const lines = (kiosk.items as CartLine[]).map((l) =>
    send ? { ...l, kitchenStatus: "sent" as const, sentQuantity: l.quantity } : l,
  );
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
  if (send) {
    const toKitchen = lines.filter(routable);
    if (toKitchen.length > 0)
      await useKitchenDispatchStore.getState().createDispatch(toKitchen, {
        orderId: id,
        orderNumber,
        orderType: kiosk.orderType,
        note: kiosk.note || undefined,
        source: "KIOSK",
      });
    const printers = (useSettingsStore.getState().kitchenPrinters ?? []).filter((p) => p.isEnabled);
    if (printers.length > 0 && stored)
      await routeOrderToKitchenPrinters({ ...stored, id, orderNumber }, printers);
  }
  // A no-op on the server now: kept so the store's list turns at once.
  await kioskOrdersApi.update(kiosk.id, { status: "approved", orderNumber });
  return orderNumber;
}
