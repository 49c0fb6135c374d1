// The board's actions on one delivery order, apart from the screen.
import { cloudOrdersApi } from "../pos/state/cloudOrdersApi";
import type { Order } from "../pos/orders/orderTypes";
import type { Tender } from "../pos/payment/paymentMath";
import { useOrdersStore } from "../pos/orders/useOrdersStore";
import { cloudRequest } from "../shell/cloud/cloudBridge";
import { useCloudStore } from "../shell/cloud/useCloudStore";
import { routeErrorCode } from "../shell/errorMessage";
import { deliveriesApi } from "./deliveriesApi";
import { outForDeliveryBody } from "./deliveryBoard";
import type { Livreur } from "./livreursApi";

/** Hands the order to a driver; only the driver fields are written, never a payment field. */
export async function assignDriver(order: Order, driver: Livreur): Promise<void> {
  await useOrdersStore.getState().updateOrderFull(order.id, {
    livreurId: driver.id,
    livreurName: driver.name,
    livreurPhone: driver.phone,
  });
}

/**
 * Sends the order out with its driver, then tells the online-ordering service. A failed report
 * never undoes the local status: the cloud link's poller reports it again later.
 */
export async function sendOutForDelivery(order: Order): Promise<void> {
  await useOrdersStore.getState().updateOrderStatus(order.id, "out_for_delivery");
  if (!useCloudStore.getState().enabled || !order.cloudOrderId) return;
  try {
    const answer = await cloudRequest(
      "POST",
      `/orders/${encodeURIComponent(order.cloudOrderId)}/status`,
      outForDeliveryBody(order, order.livreurName, order.livreurPhone),
    );
    if (answer.status >= 200 && answer.status < 300)
      await cloudOrdersApi.markStatusPushed(order.cloudOrderId, "out_for_delivery");
    else
      console.warn("[Livreurs] out_for_delivery cloud push non-2xx:", answer.status, answer.body);
  } catch (error) {
    console.warn("[Livreurs] out_for_delivery cloud push skipped:", error);
  }
}

export type CollectOutcome =
  | { ok: true; paymentStatus: string }
  | {
      ok: false;
      code:
        | "no_register"
        | "no_amount"
        | "due_date_required"
        | "stale_order"
        | "not_collectable"
        | "failed";
      message?: string;
    };

/**
 * Collects the driver's money through the data server, which writes the order, the cash rows,
 * the customer's payments and account in one transaction and refuses a second collection.
 */
export async function collectPayment(
  order: Order,
  tenders: Tender[],
  tip: number,
  term: boolean,
  dueDate: Date | undefined,
  registerId: string,
): Promise<CollectOutcome> {
  if (!registerId) return { ok: false, code: "no_register" };
  const paying = tenders.filter((t) => t.amount > 0);
  if (!term && paying.length === 0) return { ok: false, code: "no_amount" };
  if (term && !dueDate) return { ok: false, code: "due_date_required" };
  try {
    const answer = await deliveriesApi.collect({
      orderId: order.id,
      tenders: paying.map((t) => ({ ...t, registerId: t.registerId || registerId })),
      tip,
      term,
      dueDate: dueDate?.toISOString(),
      registerId,
      expectedAmountPaid: order.amountPaid || 0,
    });
    await useOrdersStore.getState().syncOrders();
    return { ok: true, paymentStatus: answer.paymentStatus };
  } catch (error) {
    const code = routeErrorCode(error);
    if (code === "stale_order" || code === "not_collectable") {
      await useOrdersStore.getState().syncOrders();
      return { ok: false, code };
    }
    console.error("[DeliveryDashboard] handleConfirmPayment error:", error);
    return { ok: false, code: "failed", message: (error as Error)?.message };
  }
}

/**
 * Cancels with the reason as typed; the order store has the server take back its movements. An
 * order another terminal wrote meanwhile is cancelled as read again, unless it closed or was paid
 * (refused as `order_changed`).
 */
export async function cancelDelivery(order: Order, reason: string): Promise<void> {
  const current = useOrdersStore.getState().orders.find((o) => o.id === order.id) ?? order;
  await useOrdersStore
    .getState()
    .updateOrder({ ...current, status: "cancelled", cancelNote: reason });
}
