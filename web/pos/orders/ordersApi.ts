import { MONEY_AND_LINES } from "./orderMerge";
import type { RecordModel, RecordSubscription } from "pocketbase";
import { recordDate } from "../../shell/recordFields";
import { isNotFound, routeErrorCode } from "../../shell/errorMessage";
import { pb } from "../../shell/pb";
import { safeUnsubscribe } from "../../shell/sync/safeUnsubscribe";
import { numberOrZero } from "../core/minorUnits";
import { buildOrderFilter, countQuery } from "./orderFilter";
import {
  ANALYTICS_ROW_FIELDS,
  LIST_ROW_FIELDS,
  normalizeSource,
  orderWriteBody,
  toAnalyticsRow,
  toListRow,
  toOrder,
} from "./orderMapping";
import { isClosedStatus, OPEN_ORDER_FILTER } from "./orderConstants";
import { generateOrderNumber } from "./orderNumbers";
import { afterOwnWrites, createdAt, inTurn } from "./orderWriteChain";
import type {
  Order,
  OrderAnalyticsRow,
  OrderCounts,
  OrderFilters,
  OrderInput,
  OrderListRow,
  Page,
} from "./orderTypes";

export const DELETE_EMPTY_HELD_ROUTE = "/api/orders/delete-empty-held";
export const DELETE_EMPTY_ROUTE = "/api/orders/delete-empty";
export const PAY_HELD_ROUTE = "/api/orders/pay-held";
export const COUNTS_ROUTE = "/api/orders/counts";

export interface PayHeldAnswer {
  order: Order;
  /** What this payment settled: the order's rest, its tip included. */
  amount: number;
  /** The order's table, freed ("available") or kept for another open order. */
  table: { id: string; status: "available" | "dine-in"; orderId: string } | null;
}
const EXPAND = "table_id,customer_id";
const RECENT_LIMIT = 500;
const EXPORT_PAGE = 200;
const ANALYTICS_PAGE = 500;

const orders = () => pb.collection("orders");

export type OrderAction = "create" | "update" | "delete";

export interface StatementOrder {
  id: string;
  orderNumber: string;
  timestamp: Date | undefined;
  total: number;
  tip: number;
  status: string;
  paymentStatus: string;
  /** A term sale's unpaid rest is on the customer's account; another sale's is not. */
  isTermPayment: boolean;
  note: string;
}

export const ORDER_CHANGED = "order_changed";

const isStale = (error: unknown) => routeErrorCode(error) === ORDER_CHANGED;

/** A write checked against the `updated` its caller read, as it ended. */
export interface CheckedWrite {
  /** The order as stored: with the change, or as another terminal left it. */
  order: Order;
  /** Whether the change is in `order`; not when the order closed before it could be made. */
  applied: boolean;
  /** The refusal of the first write, when another terminal wrote the order first. */
  overtaken: unknown;
}

/** What of a change still applies to the order as read again; nothing (`null`) drops it. */
export type Reapply = (fresh: Order) => OrderInput | null;

/**
 * Whether a change another terminal overtook is dropped rather than made on the order as read
 * again: nothing goes on a closed order, and no change of lines or amounts on a paid one (the
 * kitchen's status of a paid order still moves).
 */
export function closedTo(fresh: Order, change: OrderInput): boolean {
  if (isClosedStatus(fresh.status)) return true;
  const paid = fresh.paymentStatus === "paid" || fresh.paymentStatus === "refunded";
  return paid && MONEY_AND_LINES.some((field) => change[field] !== undefined);
}

/**
 * The stale-write rule on top of a plain write and read: the change goes at the `updated` read;
 * refused as `order_changed`, the order is read again and, unless it is closed to the change
 * (`closedTo`), what `again` makes of the change (by default the change itself) goes once more at the new `updated`.
 */
export function checkedUpdate(
  update: (id: string, partial: OrderInput) => Promise<Order>,
  getById: (id: string) => Promise<Order>,
) {
  return async (
    id: string,
    read: Date | string | undefined,
    change: OrderInput,
    again: Reapply = () => change,
  ): Promise<CheckedWrite> => {
    try {
      return {
        order: await update(id, { ...change, ifUpdated: read }),
        applied: true,
        overtaken: null,
      };
    } catch (error) {
      if (!isStale(error)) throw error;
      const fresh = await getById(id);
      const redo = closedTo(fresh, change) ? null : again(fresh);
      if (!redo) return { order: fresh, applied: false, overtaken: error };
      const order = await update(id, { ...redo, ifUpdated: fresh.updated });
      return { order, applied: true, overtaken: error };
    }
  };
}

function rangeFilter(from: string, to: string): string {
  return pb.filter("timestamp >= {:from} && timestamp <= {:to}", { from, to });
}

export const ordersApi = {
  /** The 500 most recent orders. */
  async getAll(): Promise<Order[]> {
    const page = await orders().getList(1, RECENT_LIMIT, {
      sort: "-timestamp",
      expand: EXPAND,
      requestKey: null,
    });
    return page.items.map(toOrder);
  },

  async getPage(
    filters: OrderFilters = {},
    page = 1,
    perPage = 25,
    sort = "-timestamp",
  ): Promise<Page<OrderListRow>> {
    const filter = buildOrderFilter(filters);
    const result = await orders().getList(page, perPage, {
      sort,
      fields: LIST_ROW_FIELDS.join(","),
      ...(filter ? { filter } : {}),
      requestKey: null,
    });
    return {
      items: result.items.map(toListRow),
      page: result.page,
      perPage: result.perPage,
      totalItems: result.totalItems,
      totalPages: result.totalPages,
    };
  },

  /** The six counters in one request: the server counts them in a single pass over the base. */
  async getCounts(filters: OrderFilters = {}): Promise<OrderCounts> {
    const query = countQuery(filters);
    const answer = await pb.send<Record<string, unknown>>(COUNTS_ROUTE, {
      method: "POST",
      body: query,
      requestKey: null,
    });
    const counts = {} as OrderCounts;
    for (const key of Object.keys(query.counts) as (keyof OrderCounts)[])
      counts[key] = numberOrZero(answer[key]);
    return counts;
  },

  async exportAll(
    filters: OrderFilters = {},
    sort = "-timestamp",
    onProgress?: (fetched: number, total: number) => void,
  ): Promise<OrderListRow[]> {
    const filter = buildOrderFilter(filters);
    const rows: OrderListRow[] = [];
    for (let page = 1; ; page++) {
      const result = await orders().getList(page, EXPORT_PAGE, {
        sort,
        fields: LIST_ROW_FIELDS.join(","),
        ...(filter ? { filter } : {}),
        requestKey: null,
      });
      rows.push(...result.items.map(toListRow));
      onProgress?.(rows.length, result.totalItems);
      if (page >= result.totalPages || result.items.length === 0) return rows;
    }
  },

  /**
   * Open orders of every terminal, newest first: not paid, cancelled or refunded, not on
   * account. A sale handed over before it was paid stays here, completed, until it is paid.
   */
  async getPending(): Promise<Order[]> {
    const records = await orders().getFullList({
      filter: OPEN_ORDER_FILTER,
      sort: "-timestamp",
      expand: EXPAND,
      requestKey: null,
    });
    return records.map(toOrder);
  },

  /** The open order sitting on a table, or nothing when there is none. */
  async findOpenOnTable(tableId: string): Promise<Order | undefined> {
    try {
      const record = await orders().getFirstListItem(
        pb.filter(
          `table_id = {:table} && (status = "pending" || status = "sent_to_kitchen" || status = "in_preparation" || status = "ready") && ${OPEN_ORDER_FILTER}`,
          { table: tableId },
        ),
        { expand: EXPAND, requestKey: null },
      );
      return toOrder(record);
    } catch (error) {
      if (isNotFound(error)) return undefined;
      throw error;
    }
  },

  /** Every order of one customer, oldest first, with what an account statement reads. */
  async listForStatement(customerId: string): Promise<StatementOrder[]> {
    const records = await orders().getFullList({
      filter: buildOrderFilter({ customerId }),
      sort: "timestamp,id",
      fields:
        "id,order_number,timestamp,created,total,tip,status,payment_status,is_term_payment,note",
      requestKey: null,
    });
    return records.map((r) => ({
      id: r.id,
      orderNumber: String(r.order_number ?? ""),
      timestamp: recordDate(r.timestamp) ?? recordDate(r.created),
      total: numberOrZero(r.total),
      tip: numberOrZero(r.tip),
      status: String(r.status ?? ""),
      paymentStatus: String(r.payment_status ?? ""),
      isTermPayment: r.is_term_payment === true,
      note: String(r.note ?? ""),
    }));
  },

  /** A write of `change` at the `updated` read, made again on a fresh read (`checkedUpdate`). */
  updateIfUnchanged(
    id: string,
    read: Date | string | undefined,
    change: OrderInput,
    again?: Reapply,
  ): Promise<CheckedWrite> {
    return checkedUpdate(ordersApi.update, ordersApi.getById)(id, read, change, again);
  },

  /** The order as stored once this terminal's writes of it started so far are answered. */
  async getById(id: string): Promise<Order> {
    await afterOwnWrites(id);
    return toOrder(await orders().getOne(id, { expand: EXPAND, requestKey: null }));
  },

  /**
   * Writes a new order, numbered by the data server when it has no number yet. An `id` given by
   * the caller is kept, so a create retried after a lost answer finds the record it made.
   */
  async create(order: OrderInput): Promise<Order> {
    let orderNumber = order.orderNumber;
    if (!orderNumber || orderNumber === "PENDING") {
      orderNumber = await generateOrderNumber(normalizeSource(order.source ?? order.sourceType));
    }
    const body = orderWriteBody({ ...order, orderNumber }, "create");
    if (order.id) body.id = order.id;
    if (order.chargeCustomer) body.charge_customer = true;
    try {
      const created = toOrder(await orders().create(body, { expand: EXPAND, requestKey: null }));
      createdAt(created.id, created.updated);
      return created;
    } catch (error) {
      if (!order.id) throw error;
      const stored = await orders()
        .getOne(order.id, { expand: EXPAND, requestKey: null })
        .catch(() => null);
      if (!stored) throw error;
      return toOrder(stored);
    }
  },

  /**
   * Writes part of an order. With `ifUpdated` (the `updated` the caller read) a write that
   * another terminal overtook is refused with `order_changed` and changes nothing. This
   * terminal's writes of one order go one after another (`inTurn`).
   */
  async update(id: string, partial: OrderInput): Promise<Order> {
    if (!id) throw new Error("[OrdersAPI] Update failed: ID is missing");
    const fields: Record<string, unknown> = {
      ...orderWriteBody(partial, "update"),
      updated: new Date().toISOString(),
    };
    return inTurn(
      id,
      partial.ifUpdated,
      async (read) => {
        const body = read ? { ...fields, if_updated: read } : fields;
        return toOrder(await orders().update(id, body, { expand: EXPAND, requestKey: null }));
      },
      isStale,
    );
  },

  /**
   * Deletes the order; the data server removes its payments, prints, cash movements (restoring
   * the registers) and loyalty hold in the same transaction. An order already gone is no error.
   */
  async delete(id: string): Promise<void> {
    try {
      await orders().delete(id, { requestKey: null });
    } catch (error) {
      if (!isNotFound(error)) throw error;
    }
  },

  /** Deletes every held order without lines or payments but the named one; answers how many. */
  async deleteEmptyHeld(excludeId?: string | null): Promise<number> {
    const answer = await pb.send(DELETE_EMPTY_HELD_ROUTE, {
      method: "POST",
      body: { excludeId: excludeId || "" },
      requestKey: null,
    });
    return numberOrZero(answer?.deleted);
  },

  /**
   * Deletes one held order without lines, open and unpaid, and frees its table, for any till
   * user who may hold orders; the server refuses any other order with `not_empty`.
   */
  async deleteEmpty(id: string): Promise<void> {
    await pb.send(DELETE_EMPTY_ROUTE, { method: "POST", body: { orderId: id }, requestKey: null });
  },

  /**
   * Pays a held order's rest in one server transaction; an order paid or closed meanwhile is
   * refused with `already_paid`, nothing written.
   */
  async payHeld(body: {
    orderId: string;
    method: string;
    registerId: string;
    note: string;
  }): Promise<PayHeldAnswer> {
    const answer = await pb.send<Omit<PayHeldAnswer, "order"> & { order: RecordModel }>(
      PAY_HELD_ROUTE,
      { method: "POST", body, requestKey: null },
    );
    return { ...answer, order: toOrder(answer.order), amount: numberOrZero(answer.amount) };
  },

  async findByCloudOrderId(cloudOrderId: string): Promise<Order | undefined> {
    if (!cloudOrderId) return undefined;
    try {
      const record = await orders().getFirstListItem(
        pb.filter("cloud_order_id = {:id}", { id: cloudOrderId }),
        { expand: EXPAND, requestKey: null },
      );
      return toOrder(record);
    } catch (error) {
      if (isNotFound(error)) return undefined;
      throw error;
    }
  },

  async getPrintCount(id: string): Promise<number> {
    const record = await orders().getOne(id, { fields: "print_count", requestKey: null });
    return numberOrZero(record.print_count);
  },

  /** Counts one more print on the data server, so two tills never write the same count. */
  async raisePrintCount(id: string): Promise<Order> {
    return inTurn(
      id,
      undefined,
      async (read) => {
        const body = read ? { "print_count+": 1, if_updated: read } : { "print_count+": 1 };
        return toOrder(await orders().update(id, body, { expand: EXPAND, requestKey: null }));
      },
      isStale,
    );
  },

  async updateStatus(id: string, status: string): Promise<Order> {
    return toOrder(await orders().update(id, { status }, { expand: EXPAND, requestKey: null }));
  },

  /** Orders whose `timestamp` lies in the closed interval (UTC ISO texts), newest first. */
  async getByDateRange(from: string, to: string): Promise<Order[]> {
    const records = await orders().getFullList({
      filter: rangeFilter(from, to),
      sort: "-timestamp",
      expand: EXPAND,
      requestKey: null,
    });
    return records.map(toOrder);
  },

  async getAnalyticsRange(from: string, to: string): Promise<OrderAnalyticsRow[]> {
    const rows: OrderAnalyticsRow[] = [];
    for (let page = 1; ; page++) {
      const result = await orders().getList(page, ANALYTICS_PAGE, {
        filter: rangeFilter(from, to),
        sort: "-timestamp",
        fields: ANALYTICS_ROW_FIELDS.join(","),
        skipTotal: true,
        requestKey: null,
      });
      rows.push(...result.items.map(toAnalyticsRow));
      if (result.items.length < ANALYTICS_PAGE) return rows;
    }
  },

  async subscribeToOrders(
    callback: (action: OrderAction, order: Order) => void,
  ): Promise<() => void> {
    const stop = await orders().subscribe(
      "*",
      (e: RecordSubscription<RecordModel>) => callback(e.action as OrderAction, toOrder(e.record)),
      { expand: EXPAND },
    );
    return safeUnsubscribe(stop);
  },
};
