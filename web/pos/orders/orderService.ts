import { ordersApi } from "./ordersApi";
import type { Order, OrderInput } from "./orderTypes";

/** The orders store's layer above `ordersApi`: checks its arguments and fills the defaults. */
export const orderService = {
  getAll: () => ordersApi.getAll(),
  getById: (id: string) => ordersApi.getById(id),
  delete: (id: string) => ordersApi.delete(id),

  async create(order: OrderInput | null | undefined): Promise<Order> {
    if (!order) throw new Error("[OrderService] Cannot create order: data is missing");
    let sourceType = order.sourceType;
    if (!sourceType) {
      console.warn("[OrderService] create called without explicit sourceType — defaulting to POS");
      sourceType = "POS";
    }
    const { notes: _notes, expectedDuration, ...rest } = order;
    return ordersApi.create({
      ...rest,
      paymentStatus: order.paymentStatus || (order.status === "completed" ? "paid" : "unpaid"),
      note: order.notes || order.note || "",
      ...(expectedDuration !== undefined || order.expected_duration !== undefined
        ? { expected_duration: order.expected_duration ?? expectedDuration }
        : {}),
      tax: order.tax ?? 0,
      appliedPromotions: order.appliedPromotions ?? [],
      sourceType,
    });
  },

  async update(id: string, partial: OrderInput | null | undefined): Promise<Order> {
    if (!id) throw new Error("[OrderService] Cannot update order: ID is missing");
    if (!partial) throw new Error(`[OrderService] update failed: data is missing for ID ${id}`);
    if (Object.keys(partial).length === 0) {
      console.warn(`[OrderService] update called with an empty partial for ID ${id}`);
    }
    try {
      return await ordersApi.update(id, partial);
    } catch (error) {
      const e = error as {
        status?: unknown;
        message?: unknown;
        response?: unknown;
        data?: unknown;
      };
      console.error(`[OrderService] update failed for ID ${id}:`, JSON.stringify(partial), {
        status: e?.status,
        message: e?.message,
        response: e?.response,
        data: e?.data,
      });
      throw error;
    }
  },
};
