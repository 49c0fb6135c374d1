import { isSameDay } from "date-fns";
import { create } from "zustand";
import { createJSONStorage, persist } from "zustand/middleware";
import { cashRegistersApi } from "../../cash/cashRegistersApi";
import { useCashRegisterStore } from "../../cash/useCashRegisterStore";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { messageOf, routeErrorCode } from "../../shell/errorMessage";
import { recordDate } from "../../shell/recordFields";
import { invalidateOwnerAnalyticsCache } from "./analyticsCache";
import { isKitchenState, withReceived, type CartLine } from "./cartLines";
import { numberOrZero } from "../core/minorUnits";
import { collected } from "./orderMoney";
import { isClosedStatus, PAGER_TERMINAL_STATUSES } from "./orderConstants";
import { mergeEdit } from "./orderMerge";
import { ORDER_CHANGED, ordersApi, type OrderAction, type Reapply } from "./ordersApi";
import { orderService } from "./orderService";
import type { Order, OrderInput } from "./orderTypes";
import { pagerEventsApi } from "../core/pagerEventsApi";

export const ORDERS_STORAGE_KEY = "orders-storage";
const KEPT_ORDERS = 500;

/** Asks the data server for the next queue number of its day inside the write itself. */
export const AUTO_QUEUE_NUMBER = "auto";

const QUEUE_STATUSES = ["sent_to_kitchen", "in_preparation"];

export interface OrdersState {
  orders: Order[];
  isLoading: boolean;
  error: string | null;
  syncOrders: () => Promise<void>;
  addOrder: (order: OrderInput) => Promise<string>;
  updateOrderFull: (id: string, partial: OrderInput) => Promise<string>;
  updateOrderStatus: (id: string, status: string) => Promise<void>;
  /**
   * Marks on a stored order the units the kitchen received (each received line's quantity the
   * units it took), on the order as read now; the order counts as sent to the kitchen.
   */
  markLinesReceived: (id: string, received: readonly CartLine[]) => Promise<void>;
  /** Writes an edited order read at its `updated` (or `ifUpdated`); answers it as stored. */
  /**
   * Writes an edit of the whole order. With `base`, the order as the editor read it, a write
   * another terminal overtook goes again as the editor's own changes since `base` only, and
   * `onConflict` hears when both changed the same field.
   */
  updateOrder: (
    order: Order & { ifUpdated?: Date | string },
    merge?: { base: Order; onConflict?: () => void },
  ) => Promise<Order>;
  deleteOrder: (order: Pick<Order, "id"> & Partial<Order>) => Promise<void>;
  findPagerConflict: (pagerNumber: string, ignoreOrderId?: string | null) => Order | null;
  assignPager: (orderId: string, pagerNumber: string) => Promise<void>;
  releasePager: (orderId: string, action?: "called" | "auto_released") => Promise<void>;
  reassignPager: (
    pagerNumber: string,
    targetOrderId: string | null | undefined,
    previousOrder: Pick<Order, "id"> & Partial<Order>,
  ) => Promise<void>;
  subscribeToOrders: () => Promise<() => void>;
  getTodayOrders: () => Order[];
  getTotalRevenue: () => number;
  getTodayRevenue: () => number;
  getPopularDishes: () => { name: string; count: number }[];
}

/** Whether a write of this status gets an automatic queue number. */
export function queueNumberDue(
  status: string | undefined,
  hasQueueNumber: boolean,
  settings: {
    enableQueueSystem?: boolean;
    autoAssignQueueNumber?: boolean;
  } = useSettingsStore.getState(),
): boolean {
  return (
    settings.enableQueueSystem === true &&
    settings.autoAssignQueueNumber === true &&
    !hasQueueNumber &&
    QUEUE_STATUSES.includes(status ?? "")
  );
}

/** The list form of an order: customer and table objects, a date, a list of lines. */
export function listedOrder(order: OrderInput | Order): Order {
  const o = order as OrderInput;
  const customer =
    o.customer ??
    (o.customerName ? { id: o.customerId || "", name: o.customerName, currentBalance: 0 } : null);
  const table = o.table ?? (o.tableName ? { id: o.tableId || "", name: o.tableName } : null);
  return {
    ...(o as Order),
    customer,
    table,
    timestamp: recordDate(o.timestamp) ?? recordDate(o.createdAt) ?? new Date(NaN),
    items: Array.isArray(o.items) ? o.items : [],
  };
}

const isToday = (order: Order, now = new Date()) => {
  const when = recordDate(order.timestamp);
  return when !== undefined && isSameDay(when, now);
};

function replaced(orders: Order[], order: Order): Order[] {
  return orders.map((o) => (o.id === order.id ? order : o));
}

/** The fields an edit of a whole order writes. */
function editBody(order: Order & { ifUpdated?: Date | string }, released: boolean): OrderInput {
  return {
    orderNumber: order.orderNumber,
    orderType: order.orderType,
    status: order.status,
    pagerNumber: order.pagerNumber ?? "",
    pagerStatus: released ? "released" : (order.pagerStatus ?? ""),
    paymentStatus: order.paymentStatus,
    paymentMethod: order.paymentMethod,
    items: order.items,
    subtotal: order.subtotal,
    tax: order.tax || 0,
    discount: order.discount,
    total: order.total,
    tip: order.tip,
    note: order.note || (order as OrderInput).notes || "",
    customerId: order.customer?.id || order.customerId || null,
    customerName: order.customerName || order.customer?.name || "",
    customerPhone: order.customerPhone,
    deliveryAddress: order.deliveryAddress,
    deliveryZone: order.deliveryZone,
    deliveryCity: order.deliveryCity,
    deliveryNotes: order.deliveryNotes,
    customerEmail: order.customerEmail,
    tableId: order.table?.id || order.tableId || null,
    tableName: order.tableName || order.table?.name || "",
    livreurId: order.livreurId,
    livreurName: order.livreurName,
    livreurPhone: order.livreurPhone,
    guests: order.guests,
    expected_duration: order.expected_duration,
    cancelNote: order.cancelNote,
    sourceType: order.sourceType,
    ...(order.updatedBy ? { updatedBy: order.updatedBy } : {}),
  };
}

export const useOrdersStore = create<OrdersState>()(
  persist(
    (set, get) => {
      const local = (id: string) => get().orders.find((o) => o.id === id);
      const store = (order: Order) =>
        set((s) => ({ orders: replaced(s.orders, listedOrder(order)) }));

      /** The pager part of a status write: a final status gives an assigned pager back. */
      function pagerRelease(id: string, status: string): boolean {
        return PAGER_TERMINAL_STATUSES.includes(status) && local(id)?.pagerStatus === "assigned";
      }

      /**
       * Writes with the `updated` this terminal last read of the order; `again` decides what of
       * the change still applies when another terminal wrote it meanwhile.
       */
      async function writeFresh(id: string, partial: OrderInput, again?: Reapply): Promise<Order> {
        const { order } = await ordersApi.updateIfUnchanged(id, local(id)?.updated, partial, again);
        return order;
      }

      function logAutoRelease(order: Partial<Order> | undefined, id: string) {
        if (!order?.pagerNumber) return;
        void pagerEventsApi.log("auto_released", order.pagerNumber, id, order.orderNumber ?? "");
      }

      return {
        orders: [],
        isLoading: false,
        error: null,

        async syncOrders() {
          set({ isLoading: true });
          try {
            const orders = await orderService.getAll();
            set({ orders: orders.map(listedOrder), isLoading: false, error: null });
          } catch (error) {
            console.error("[OrdersStore] syncOrders failed:", error);
            set({ error: messageOf(error), isLoading: false });
            throw error;
          }
        },

        async addOrder(order) {
          set({ isLoading: true });
          try {
            let sourceType = order.sourceType;
            if (!sourceType) {
              console.warn(
                "[OrdersStore] addOrder called without explicit sourceType — defaulting to POS. Caller should set sourceType explicitly.",
              );
              sourceType = "POS";
            }
            const queueNumber = queueNumberDue(order.status, Boolean(order.queueNumber))
              ? AUTO_QUEUE_NUMBER
              : order.queueNumber;
            const customerName =
              order.customerName || (order.customer?.name ? order.customer.name : "") || "Walk-in";
            const customerId = order.customer?.id || order.customerId || null;
            const stored = await orderService.create({
              ...order,
              // The server puts the order on its customer's account only when it is on term.
              ...(customerId ? { chargeCustomer: true } : {}),
              customerId,
              customerName,
              tableId: order.table?.id ?? order.tableId ?? null,
              tableName: order.table?.name ?? order.tableName ?? "",
              tax: order.tax || 0,
              // Money is taken only by the payment routes: a new order starts unpaid.
              paymentStatus: order.paymentStatus || "unpaid",
              note: order.note ?? "",
              expectedDuration: numberOrZero(order.expected_duration ?? order.expectedDuration),
              sourceType,
              ...(queueNumber ? { queueNumber } : {}),
            });
            // The realtime event may have listed the new order first.
            const entry = listedOrder({ ...order, ...stored, sourceType });
            set((s) => ({
              orders: s.orders.some((o) => o.id === entry.id)
                ? replaced(s.orders, entry)
                : [entry, ...s.orders],
              isLoading: false,
            }));
            return stored.id;
          } catch (error) {
            console.error("[OrdersStore] addOrder failed:", error);
            set({ error: messageOf(error), isLoading: false });
            throw error;
          }
        },

        async updateOrderFull(id, partial) {
          try {
            const write = { ...partial };
            if (
              queueNumberDue(partial.status, Boolean(local(id)?.queueNumber || partial.queueNumber))
            )
              write.queueNumber = AUTO_QUEUE_NUMBER;
            store(await writeFresh(id, write));
            return id;
          } catch (error) {
            console.error("[OrdersStore] updateOrderFull failed:", error);
            throw error;
          }
        },

        async updateOrderStatus(id, status) {
          try {
            const before = local(id);
            const partial: OrderInput = { status };
            if (status === "ready") partial.queueCalledAt = new Date();
            if (status === "completed") partial.completedAt = new Date();
            if (queueNumberDue(status, Boolean(before?.queueNumber)))
              partial.queueNumber = AUTO_QUEUE_NUMBER;
            const released = pagerRelease(id, status);
            if (released) partial.pagerStatus = "released";
            // One already there (the till's own save wrote the status with the lines) still gets
            // the queue number it lacks.
            const stillDue = (fresh: Order): OrderInput | null => {
              if (fresh.status !== status) return partial;
              return partial.queueNumber && !fresh.queueNumber
                ? { queueNumber: AUTO_QUEUE_NUMBER }
                : null;
            };
            store(await writeFresh(id, partial, stillDue));
            if (released) logAutoRelease(before, id);
          } catch (error) {
            console.error("[OrdersStore] updateOrderStatus failed:", error);
            throw error;
          }
        },

        async markLinesReceived(id, received) {
          const write = (order: Order): OrderInput | null => {
            const lines = (Array.isArray(order.items) ? order.items : []) as CartLine[];
            const items = withReceived(lines, received);
            if (items === lines) return null;
            if (isKitchenState(order.status) || isClosedStatus(order.status)) return { items };
            const status = "sent_to_kitchen";
            return queueNumberDue(status, Boolean(order.queueNumber))
              ? { items, status, queueNumber: AUTO_QUEUE_NUMBER }
              : { items, status };
          };
          // Read at the moment of the write: another terminal's change of the order stays.
          for (let attempt = 1; ; attempt++) {
            const fresh = await ordersApi.getById(id);
            store(fresh);
            const body = write(fresh);
            if (!body) return;
            try {
              store(await orderService.update(id, { ...body, ifUpdated: fresh.updated }));
              return;
            } catch (error) {
              if (routeErrorCode(error) !== ORDER_CHANGED || attempt >= 3) {
                console.error("[OrdersStore] markLinesReceived failed:", error);
                throw error;
              }
            }
          }
        },

        async updateOrder(order, merge) {
          set({ isLoading: true, error: null });
          const kept = get().orders;
          const before = local(order.id);
          set({ orders: replaced(kept, listedOrder(order)) });
          let closedMeanwhile: Order | null = null;
          try {
            const released = pagerRelease(order.id, order.status);
            const change = editBody(order, released);
            // Overtaken by another terminal, the edit goes again on the order as read again, with
            // that order's kitchen state and payment; a cancel still cancels. Knowing what the
            // editor read, only what it changed goes again, on the other terminal's lines.
            const read = order.ifUpdated ?? order.updated;
            const again: Reapply = (fresh) => {
              if (!merge) {
                return {
                  ...change,
                  status: isClosedStatus(order.status) ? order.status : fresh.status,
                  paymentStatus: fresh.paymentStatus,
                  paymentMethod: fresh.paymentMethod,
                  tip: fresh.tip,
                };
              }
              const { merged, conflict } = mergeEdit(merge.base, order, fresh);
              if (conflict) merge.onConflict?.();
              return {
                ...editBody(merged, released),
                paymentStatus: fresh.paymentStatus,
                paymentMethod: fresh.paymentMethod,
              };
            };
            const written = await ordersApi.updateIfUnchanged(order.id, read, change, again);
            if (!written.applied) {
              closedMeanwhile = written.order;
              throw written.overtaken;
            }
            const stored = written.order;
            if (order.status === "cancelled") {
              await useCashRegisterStore
                .getState()
                .deleteTransactionsByOrderId(order.id)
                .catch((error) =>
                  console.warn(
                    "[OrdersStore] updateOrder: cash cascade failed (non-fatal):",
                    error,
                  ),
                );
            } else if (!stored.amountPaid && (stored.paymentStatus || "unpaid") === "unpaid") {
              // Money taken stays as taken: a paid order's edit moves what it owes, and only the
              // payment edit or the refund moves the drawer.
              await cashRegistersApi.updateTransactionByRelatedOrderId(
                order.id,
                stored.total + (stored.tip || 0),
              );
            }
            store(stored);
            set({ isLoading: false });
            if (released) logAutoRelease(before ?? order, order.id);
            return stored;
          } catch (error) {
            console.error("[OrdersStore] updateOrder failed — rolling back:", error);
            // An order closed on another terminal is listed as it is now.
            const orders = closedMeanwhile ? replaced(kept, listedOrder(closedMeanwhile)) : kept;
            set({ orders, error: messageOf(error), isLoading: false });
            throw error;
          }
        },

        async deleteOrder(order) {
          set({ isLoading: true });
          const kept = get().orders;
          const before = local(order.id) ?? order;
          set({ orders: kept.filter((o) => o.id !== order.id) });
          try {
            // The data server takes the order's payments, prints and cash movements with it.
            await orderService.delete(order.id);
            invalidateOwnerAnalyticsCache();
            if (before.pagerStatus === "assigned") logAutoRelease(before, order.id);
            set({ isLoading: false });
          } catch (error) {
            console.error("[OrdersStore] deleteOrder failed — rolling back:", error);
            set({ orders: kept, error: messageOf(error), isLoading: false });
            throw error;
          }
        },

        findPagerConflict(pagerNumber, ignoreOrderId) {
          const number = (pagerNumber ?? "").trim();
          if (!number) return null;
          return (
            get().orders.find(
              (o) =>
                o.id !== ignoreOrderId &&
                o.pagerNumber === number &&
                o.pagerStatus === "assigned" &&
                !PAGER_TERMINAL_STATUSES.includes(o.status),
            ) ?? null
          );
        },

        async assignPager(orderId, pagerNumber) {
          const number = pagerNumber.trim();
          const stored = await writeFresh(orderId, {
            pagerNumber: number,
            pagerStatus: "assigned",
          });
          store(stored);
          void pagerEventsApi.log("assigned", number, orderId, stored.orderNumber);
        },

        async releasePager(orderId, action = "called") {
          const order = local(orderId);
          if (!order || !order.pagerNumber || order.pagerStatus === "released") return;
          store(await writeFresh(orderId, { pagerStatus: "released" }));
          void pagerEventsApi.log(action, order.pagerNumber, orderId, order.orderNumber);
        },

        async reassignPager(pagerNumber, targetOrderId, previousOrder) {
          const number = pagerNumber.trim();
          store(
            await writeFresh(previousOrder.id, {
              pagerNumber: "",
              pagerStatus: "released",
            }),
          );
          if (targetOrderId) {
            store(
              await writeFresh(targetOrderId, {
                pagerNumber: number,
                pagerStatus: "assigned",
              }),
            );
          }
          const previous = local(previousOrder.id) ?? previousOrder;
          void pagerEventsApi.log(
            "reassigned",
            number,
            targetOrderId ?? "",
            targetOrderId ? (local(targetOrderId)?.orderNumber ?? "") : "",
            previousOrder.id,
            previous.orderNumber ?? "",
          );
        },

        subscribeToOrders() {
          return ordersApi.subscribeToOrders((action: OrderAction, order: Order) => {
            invalidateOwnerAnalyticsCache();
            const entry = listedOrder(order);
            set((s) => {
              if (action === "delete") return { orders: s.orders.filter((o) => o.id !== order.id) };
              if (action === "create") {
                if (s.orders.some((o) => o.id === order.id)) return s;
                return { orders: [entry, ...s.orders].slice(0, KEPT_ORDERS) };
              }
              return { orders: replaced(s.orders, entry) };
            });
          });
        },

        getTodayOrders() {
          const now = new Date();
          return get().orders.filter((o) => isToday(o, now));
        },
        getTotalRevenue() {
          return get().orders.reduce((sum, o) => sum + collected(o), 0);
        },
        getTodayRevenue() {
          return get()
            .getTodayOrders()
            .reduce((sum, o) => sum + collected(o), 0);
        },
        getPopularDishes() {
          const counts = new Map<string, number>();
          for (const order of get().orders) {
            if (order.status === "cancelled") continue;
            for (const line of order.items ?? []) {
              const name = String(line.name ?? "");
              counts.set(name, (counts.get(name) ?? 0) + numberOrZero(line.quantity));
            }
          }
          return [...counts.entries()]
            .map(([name, count]) => ({ name, count }))
            .sort((a, b) => b.count - a.count)
            .slice(0, 5);
        },
      };
    },
    {
      name: ORDERS_STORAGE_KEY,
      storage: createJSONStorage(() => localStorage),
      partialize: (state) => ({ orders: state.orders.slice(0, KEPT_ORDERS) }),
      // Dates come back from storage as texts.
      merge: (persisted, current) => ({
        ...current,
        orders: ((persisted as { orders?: Order[] } | undefined)?.orders ?? current.orders).map(
          listedOrder,
        ),
      }),
    },
  ),
);
