import type { RecordModel, RecordSubscription } from "pocketbase";
import { isNotFound } from "../../shell/errorMessage";
import { pb } from "../../shell/pb";
import { list, recordDate, text } from "../../shell/recordFields";
import { safeUnsubscribe } from "../../shell/sync/safeUnsubscribe";
import { numberOrZero } from "../core/minorUnits";
import type { OrderLine } from "../orders/orderTypes";

export interface KioskOrder {
  id: string;
  kioskOrderNumber: string;
  orderNumber: string;
  items: OrderLine[];
  total: number;
  /** The cart's figures when the kiosk stored them; null on older records. */
  subtotal: number | null;
  discount: number | null;
  tax: number | null;
  status: string;
  timestamp: Date | undefined;
  orderType: string;
  note: string;
}

export type KioskOrderInput = Partial<Omit<KioskOrder, "id" | "timestamp">> & {
  timestamp?: Date | string;
  order_type?: string;
};

// Absent on records made before the kiosk kept its figures: stored as 0 with no subtotal.
function figure(value: unknown): number | null {
  return typeof value === "number" && Number.isFinite(value) ? value : null;
}

export function toKioskOrder(r: RecordModel): KioskOrder {
  return {
    id: r.id,
    kioskOrderNumber:
      text(r.kiosk_order_number) || text(r.order_number_token) || text(r.order_number),
    orderNumber: text(r.order_number),
    items: list<OrderLine>(r.items),
    total: numberOrZero(r.total),
    subtotal: figure(r.subtotal),
    discount: figure(r.discount),
    tax: figure(r.tax),
    status: text(r.status),
    timestamp: recordDate(r.timestamp) ?? recordDate(r.created),
    orderType: text(r.order_type),
    note: text(r.note),
  };
}

/** Create and update alike: only what is given is written. */
export function kioskOrderBody(data: KioskOrderInput): Record<string, unknown> {
  const body: Record<string, unknown> = {};
  if (data.kioskOrderNumber) body.kiosk_order_number = data.kioskOrderNumber;
  if (data.orderNumber) body.order_number = data.orderNumber;
  if (data.items !== undefined) body.items = data.items;
  if (data.total !== undefined) body.total = numberOrZero(data.total);
  for (const key of ["subtotal", "discount", "tax"] as const) {
    const value = data[key];
    if (value !== undefined && value !== null) body[key] = numberOrZero(value);
  }
  if (data.status) body.status = data.status;
  if (data.timestamp !== undefined) body.timestamp = new Date(data.timestamp).toISOString();
  const orderType = data.orderType ?? data.order_type;
  if (orderType !== undefined) body.order_type = orderType;
  if (data.note) body.note = data.note;
  return body;
}

const kioskOrders = () => pb.collection("kiosk_orders");
export const KIOSK_SUBMIT_ROUTE = "/api/kiosk/submit";

export const kioskOrdersApi = {
  /** As `getFullList`, for a caller that keeps what it has: a failed read is raised. */
  async readList(window?: { start: string; end: string }): Promise<KioskOrder[]> {
    try {
      const records = await kioskOrders().getFullList({
        sort: "-timestamp",
        ...(window
          ? {
              filter: pb.filter(
                'status = "pending" || (timestamp >= {:start} && timestamp <= {:end})',
                window,
              ),
            }
          : {}),
        requestKey: null,
      });
      return records.map(toKioskOrder);
    } catch (error) {
      if (isNotFound(error)) return [];
      throw error;
    }
  },

  /** Never fails: a missing collection or a failed read gives an empty list. */
  async getFullList(window?: { start: string; end: string }): Promise<KioskOrder[]> {
    try {
      return await kioskOrdersApi.readList(window);
    } catch (error) {
      console.warn("[KioskOrdersAPI] getFullList failed:", error);
      return [];
    }
  },

  /**
   * The kiosk's submission: the server numbers the record in the same transaction, and the same
   * `clientId` sent again (a retry after a lost answer) answers the order it made.
   */
  async submit(
    clientId: string,
    order: KioskOrderInput & { appliedPromotions?: readonly { promotionId: string }[] },
  ): Promise<KioskOrder> {
    const { appliedPromotions, ...rest } = order;
    const answer = await pb.send<{ order: RecordModel }>(KIOSK_SUBMIT_ROUTE, {
      method: "POST",
      body: {
        clientId,
        order: { ...kioskOrderBody(rest), applied_promotions: appliedPromotions ?? [] },
      },
      requestKey: null,
    });
    return toKioskOrder(answer.order);
  },

  /** The server numbers the record in the same transaction when no number is given. */
  async create(order: KioskOrderInput): Promise<KioskOrder> {
    const record = await kioskOrders().create(kioskOrderBody(order), { requestKey: null });
    return toKioskOrder(record);
  },

  async update(id: string, partial: KioskOrderInput): Promise<KioskOrder> {
    return toKioskOrder(
      await kioskOrders().update(id, kioskOrderBody(partial), { requestKey: null }),
    );
  },

  async delete(id: string): Promise<void> {
    await kioskOrders().delete(id, { requestKey: null });
  },

  async getById(id: string): Promise<KioskOrder | undefined> {
    try {
      return toKioskOrder(await kioskOrders().getOne(id, { requestKey: null }));
    } catch (error) {
      if (!isNotFound(error)) console.warn(`[KioskOrdersAPI] getById failed for ${id}:`, error);
      return undefined;
    }
  },

  async getByOrderNumber(orderNumber: string): Promise<KioskOrder | undefined> {
    try {
      const record = await kioskOrders().getFirstListItem(
        pb.filter("order_number = {:n}", { n: orderNumber }),
        { requestKey: null },
      );
      return toKioskOrder(record);
    } catch (error) {
      if (!isNotFound(error)) {
        console.warn(`[KioskOrdersAPI] getByOrderNumber failed for ${orderNumber}:`, error);
      }
      return undefined;
    }
  },

  async subscribe(callback: (action: string, order: KioskOrder) => void): Promise<() => void> {
    const stop = await kioskOrders().subscribe("*", (e: RecordSubscription<RecordModel>) =>
      callback(e.action, toKioskOrder(e.record)),
    );
    return safeUnsubscribe(stop);
  },
};
