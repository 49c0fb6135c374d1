// A kitchen ticket for one line of a stored order: added units, a deletion, or a new weight.
import { routeOrderToKitchenPrinters } from "../kds/kitchenRouting";
import type { CartLine } from "../pos/cartLines";
import { toMajor, toMinor } from "../pos/minorUnits";
import type { Order } from "../pos/orderTypes";
import { useSettingsStore } from "../settings/useSettingsStore";

export interface LineSend {
  units: number;
  isDeletion?: boolean;
  weight?: number;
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
  const printers = useSettingsStore.getState().kitchenPrinters ?? [];
  if (printers.length === 0) return null;
  const per = send.weight ?? send.units;
  const ticketLine = {
    ...line,
    quantity: send.units,
    weight: send.weight ?? line.weight,
    totalPrice: toMajor(toMinor(per * line.basePrice)),
  };
  try {
    return await routeOrderToKitchenPrinters({ ...order, items: [ticketLine] }, printers, {
      isDeletion: send.isDeletion === true,
    });
  } catch (error) {
    console.error("[OrdersView] Kitchen sync failed:", error);
    return 0;
  }
}
