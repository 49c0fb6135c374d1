// Accepting or rejecting an online order at the till. The data server keeps one till order per
// online order and lets a queue row be handled once; this side re-reads the row and adopts a
// till order another terminal made.
import { cloudRequest } from "../../shell/cloud/cloudBridge";
import { routeErrorCode } from "../../shell/errorMessage";
import { cloudOrderToTillOrder } from "./cloudOrderMapping";
import { cloudOrdersApi, type CloudOrderRow } from "../state/cloudOrdersApi";
import { applyCustomerCreationPolicy } from "../state/guestContact";
import { ordersApi } from "../orders/ordersApi";
import { useOrdersStore } from "../orders/useOrdersStore";

export type AcceptOutcome =
  { kind: "gone" } | { kind: "handled"; status: string } | { kind: "accepted"; orderId: string };

async function tillOrderFor(row: CloudOrderRow, policy: string): Promise<string> {
  const existing = await ordersApi.findByCloudOrderId(row.cloudId);
  if (existing) {
    console.warn(`[OnlineOrders] ${row.cloudId} already has till order ${existing.id}: adopted`);
    return existing.id;
  }
  const order = await applyCustomerCreationPolicy(
    { ...cloudOrderToTillOrder(row.payload), cloudOrderId: row.cloudId },
    policy,
  );
  try {
    return await useOrdersStore.getState().addOrder(order);
  } catch (error) {
    // Another terminal made it between the look-up and the create: take that one.
    if (routeErrorCode(error) !== "cloud_order_exists") throw error;
    const made = await ordersApi.findByCloudOrderId(row.cloudId);
    if (!made) throw error;
    return made.id;
  }
}

export async function acceptOnlineOrder(rowId: string, policy: string): Promise<AcceptOutcome> {
  const row = await cloudOrdersApi.getById(rowId);
  if (!row) return { kind: "gone" };
  if (row.status !== "pending") return { kind: "handled", status: row.status };
  const orderId = await tillOrderFor(row, policy);
  try {
    await cloudOrdersApi.markMirrored(rowId, orderId);
  } catch (error) {
    if (routeErrorCode(error) === "already_handled") return { kind: "handled", status: "mirrored" };
    throw error;
  }
  await cloudRequest("POST", `/orders/${row.cloudId}/ack`, { pos_order_id: orderId });
  await cloudRequest("POST", `/orders/${row.cloudId}/status`, { status: "accepted" });
  return { kind: "accepted", orderId };
}

export async function rejectOnlineOrder(row: CloudOrderRow, reason: string): Promise<void> {
  const note = reason.trim();
  await cloudRequest("POST", `/orders/${row.cloudId}/status`, {
    status: "rejected",
    note: note || null,
  });
  await cloudRequest("POST", `/orders/${row.cloudId}/ack`, { pos_order_id: null });
  await cloudOrdersApi.markRejected(row.id, note);
}
