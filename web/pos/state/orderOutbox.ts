// New orders whose create the data server did not answer: kept in the device's store, with the
// id they are created with, until the server holds them, so an order taken during an outage
// outlives a restart of the terminal. A create that landed without its answer is recognised by
// that id and never made twice.
import { deviceOutbox } from "../../shell/deviceOutbox";
import type { DeviceStore } from "../../shell/sqlStorage";
import { orderService } from "../orders/orderService";
import { ordersApi } from "../orders/ordersApi";
import type { Order, OrderInput } from "../orders/orderTypes";

export const WAITING_ORDERS_KEY = "orders_waiting";

export type WaitingOrder = OrderInput & { id: string };

const outbox = deviceOutbox<WaitingOrder>(WAITING_ORDERS_KEY);

/** The newest create body of an order the server does not hold yet. */
export const keepOrderCreate = (body: WaitingOrder) => outbox.keep(body, { replace: true });

/** The server holds the order: nothing to deliver any more. */
export const orderCreated = (id: string) => outbox.drop(id);

export const waitingOrders = outbox.waiting;

/** A kept order's tickets printed with this reference: its create carries it too. */
export function keepReference(id: string, offlineRef: string): Promise<void> {
  const kept = outbox.waiting().find((o) => o.id === id);
  if (!kept || kept.offlineRef === offlineRef) return Promise.resolve();
  return outbox.keep({ ...kept, offlineRef }, { replace: true });
}

/** The server refused the create because a record has that id: an earlier try landed. */
function idTaken(error: unknown): boolean {
  const e = error as { status?: unknown; response?: { data?: { id?: { code?: unknown } } } };
  return e?.status === 400 && e.response?.data?.id?.code === "validation_invalid_id";
}

/** Creates the order, or answers the stored one when an earlier create of its id landed. */
export async function createOrRecognise(body: WaitingOrder): Promise<Order> {
  try {
    return await orderService.create(body);
  } catch (error) {
    if (!idTaken(error)) throw error;
    return ordersApi.getById(body.id);
  }
}

/**
 * Offers every kept order to `create` once. One that gets no answer again waits for the next
 * call; one the server refuses is `told` and given up, as the till's own save would be.
 */
export function deliverWaitingOrders(
  create: (body: WaitingOrder) => Promise<Order>,
  gotNoAnswer: (error: unknown) => boolean,
  told: (error: unknown) => void,
): Promise<void> {
  return outbox.deliverEach(async (body) => {
    try {
      await create(body);
      return true;
    } catch (error) {
      if (gotNoAnswer(error)) return false;
      told(error);
      return true;
    }
  });
}

/** For tests: an empty list, read again from the given device store. */
export function clearWaitingOrders(store?: DeviceStore) {
  outbox.reset(store);
}
