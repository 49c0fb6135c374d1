import { beforeEach, describe, expect, it, vi } from "vitest";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { describeInZones } from "../../shell/testing/timeZones";
import type { Order, OrderInput } from "./orderTypes";

// A fake data server behind the store's service: what was written, and failures on demand.
const server = vi.hoisted(() => ({
  rows: new Map<string, Record<string, unknown>>(),
  writes: [] as { op: string; id?: string; body: Record<string, unknown> }[],
  fail: null as Error | null,
  events: null as null | ((action: string, order: unknown) => void),
}));

vi.mock("./orderService", () => {
  const check = () => {
    if (server.fail) throw server.fail;
  };
  return {
    orderService: {
      getAll: async () => [...server.rows.values()],
      create: async (order: Record<string, unknown>) => {
        check();
        server.writes.push({ op: "create", body: order });
        const stored = {
          ...order,
          id: `id${server.rows.size + 1}`,
          orderNumber: "260305#0001",
          queueNumber: order.queueNumber === "auto" ? "004" : order.queueNumber,
        };
        server.rows.set(stored.id, stored);
        return stored;
      },
      update: async (id: string, partial: Record<string, unknown>) => {
        check();
        server.writes.push({ op: "update", id, body: partial });
        const row = server.rows.get(id);
        const read = partial.ifUpdated as Date | undefined;
        if (read && row?.updated && read.getTime() !== (row.updated as Date).getTime())
          throw Object.assign(new Error("stale"), { response: { error: "order_changed" } });
        const { ifUpdated: _read, ...fields } = partial;
        const stored = { ...row, ...fields, id, updated: new Date((read?.getTime() ?? 0) + 1) };
        server.rows.set(id, stored);
        return stored;
      },
      delete: async (id: string) => {
        check();
        server.writes.push({ op: "delete", id, body: {} });
        server.rows.delete(id);
      },
    },
  };
});
vi.mock("./ordersApi", async (actual) => {
  const { checkedUpdate } = await actual<typeof import("./ordersApi")>();
  const { orderService } = await import("./orderService");
  const getById = async (id: string) => server.rows.get(id) as never;
  return {
    ORDER_CHANGED: "order_changed",
    ordersApi: {
      getById,
      updateIfUnchanged: checkedUpdate(orderService.update, getById),
      subscribeToOrders: async (cb: (action: string, order: unknown) => void) => {
        server.events = cb;
        return () => {};
      },
    },
  };
});
const pagerLog = vi.hoisted(() => vi.fn(async () => {}));
vi.mock("../core/pagerEventsApi", () => ({ pagerEventsApi: { log: pagerLog } }));
const balance = vi.hoisted(() => vi.fn(async () => ({})));
vi.mock("../../customers/customersApi", () => ({ customersApi: { updateBalance: balance } }));
const followTotal = vi.hoisted(() => vi.fn(async () => {}));
vi.mock("../../cash/cashRegistersApi", () => ({
  cashRegistersApi: { updateTransactionByRelatedOrderId: followTotal },
}));
const removeMovements = vi.hoisted(() => vi.fn(async () => {}));
vi.mock("../../cash/useCashRegisterStore", () => ({
  useCashRegisterStore: { getState: () => ({ deleteTransactionsByOrderId: removeMovements }) },
}));

const { useOrdersStore, listedOrder } = await import("./useOrdersStore");

function order(fields: OrderInput): Order {
  return listedOrder({
    orderNumber: "260305#0001",
    status: "pending",
    sourceType: "POS",
    total: 20,
    timestamp: new Date(),
    ...fields,
  } as OrderInput);
}

function seed(...orders: Order[]) {
  for (const o of orders) server.rows.set(o.id, o as unknown as Record<string, unknown>);
  useOrdersStore.setState({ orders, error: null, isLoading: false });
}

beforeEach(() => {
  server.rows.clear();
  server.writes = [];
  server.fail = null;
  pagerLog.mockClear();
  balance.mockClear();
  followTotal.mockClear();
  removeMovements.mockClear();
  useSettingsStore.setState({ enableQueueSystem: true, autoAssignQueueNumber: true });
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
});

describe("queue numbers", () => {
  it.each<
    [
      string,
      Partial<{ enableQueueSystem: boolean; autoAssignQueueNumber: boolean }>,
      string,
      string | undefined,
      string | undefined,
    ]
  >([
    ["sent to the kitchen", {}, "sent_to_kitchen", undefined, "auto"],
    ["in preparation", {}, "in_preparation", undefined, "auto"],
    ["a pending order", {}, "pending", undefined, undefined],
    ["queue system off", { enableQueueSystem: false }, "sent_to_kitchen", undefined, undefined],
    ["auto assign off", { autoAssignQueueNumber: false }, "sent_to_kitchen", undefined, undefined],
    ["a number already given", {}, "sent_to_kitchen", "017", "017"],
  ])("%s", async (_name, settings, status, given, sent) => {
    useSettingsStore.setState(settings);
    await useOrdersStore.getState().addOrder({ status, queueNumber: given, sourceType: "POS" });
    expect(server.writes[0].body.queueNumber).toBe(sent);
  });

  it("the data server's number lands in the list", async () => {
    seed();
    const id = await useOrdersStore
      .getState()
      .addOrder({ status: "sent_to_kitchen", sourceType: "POS" });
    expect(useOrdersStore.getState().orders.find((o) => o.id === id)?.queueNumber).toBe("004");
  });

  it("a status write asks for one only when the order has none", async () => {
    seed(order({ id: "a" }), order({ id: "b", queueNumber: "002" }));
    await useOrdersStore.getState().updateOrderStatus("a", "sent_to_kitchen");
    await useOrdersStore.getState().updateOrderStatus("b", "in_preparation");
    expect(server.writes.map((w) => w.body.queueNumber)).toEqual(["auto", undefined]);
  });
});

describe("writes another terminal overtook", () => {
  const read = new Date("2026-03-05T10:00:00.000Z");
  const later = new Date("2026-03-05T10:00:05.000Z");

  it("a status write is sent with the order as read, read again on order_changed and re-applied", async () => {
    seed(order({ id: "a", status: "in_preparation", updated: read }));
    server.rows.set("a", { ...server.rows.get("a"), status: "ready", updated: later });
    await useOrdersStore.getState().updateOrderStatus("a", "completed");
    expect(server.writes.map((w) => [w.body.status, w.body.ifUpdated])).toEqual([
      ["completed", read],
      ["completed", later],
    ]);
    expect(useOrdersStore.getState().orders[0].status).toBe("completed");
  });

  it("a status write on an order closed meanwhile keeps the other terminal's state", async () => {
    seed(order({ id: "a", status: "ready", updated: read }));
    server.rows.set("a", { ...server.rows.get("a"), status: "cancelled", updated: later });
    await useOrdersStore.getState().updateOrderStatus("a", "completed");
    expect(server.writes).toHaveLength(1);
    expect(useOrdersStore.getState().orders[0].status).toBe("cancelled");
  });

  it("a status another write already set still gets its queue number, once", async () => {
    seed(order({ id: "a", status: "pending", updated: read }));
    server.rows.set("a", { ...server.rows.get("a"), status: "sent_to_kitchen", updated: later });
    await useOrdersStore.getState().updateOrderStatus("a", "sent_to_kitchen");
    expect(server.writes.map((w) => [w.body.status, w.body.queueNumber])).toEqual([
      ["sent_to_kitchen", "auto"],
      [undefined, "auto"],
    ]);
    seed(order({ id: "b", status: "pending", queueNumber: "007", updated: read }));
    server.rows.set("b", { ...server.rows.get("b"), status: "sent_to_kitchen", updated: later });
    server.writes.length = 0;
    await useOrdersStore.getState().updateOrderStatus("b", "sent_to_kitchen");
    expect(server.writes).toHaveLength(1);
  });

  it("an edit names the updated it was read at and is refused when stale", async () => {
    const edited = order({ id: "a", updated: read, total: 30 });
    seed(edited);
    server.rows.set("a", { ...server.rows.get("a"), paymentStatus: "paid", updated: later });
    await expect(useOrdersStore.getState().updateOrder(edited)).rejects.toThrow("stale");
    expect(server.rows.get("a")?.paymentStatus).toBe("paid");
  });

  it("an edit of a paid order leaves the drawer alone; an unpaid one keeps its movement in step", async () => {
    seed(order({ id: "a", paymentStatus: "paid", amountPaid: 20 }), order({ id: "b" }));
    await useOrdersStore
      .getState()
      .updateOrder({ ...order({ id: "a", paymentStatus: "paid", amountPaid: 20 }), total: 25 });
    await useOrdersStore.getState().updateOrder({ ...order({ id: "b" }), total: 25 });
    expect(followTotal.mock.calls).toEqual([["b", 25]]);
  });
});

describe("lines the kitchen received, marked on a stored order", () => {
  const read = new Date("2026-03-05T10:00:00.000Z");
  const later = new Date("2026-03-05T10:00:05.000Z");
  const line = (cartId: string, quantity: number, sentQuantity = 0) => ({
    cartId,
    id: "p1",
    name: cartId,
    quantity,
    basePrice: 5,
    totalPrice: 5 * quantity,
    selectedAddons: [],
    kitchenStatus: "pending" as const,
    sentQuantity,
  });
  const took = (cartId: string, quantity: number) => line(cartId, quantity);
  const itemsOf = (id: string) =>
    (server.rows.get(id)?.items as ReturnType<typeof line>[]).map((l) => [
      l.cartId,
      l.sentQuantity,
      l.kitchenStatus,
    ]);

  it.each([
    ["pending", undefined, "sent_to_kitchen", "auto"],
    ["ready", "012", undefined, undefined],
    ["completed", "012", undefined, undefined],
  ])(
    "an order %s (queue number %s) gets status %s and queue number %s",
    async (status, queueNumber, written, queue) => {
      seed(order({ id: "a", status, queueNumber, updated: read, items: [line("x", 2)] }));
      await useOrdersStore.getState().markLinesReceived("a", [took("x", 2)]);
      expect(server.writes.map((w) => [w.body.status, w.body.queueNumber])).toEqual([
        [written, queue],
      ]);
      expect(itemsOf("a")).toEqual([["x", 2, "sent"]]);
    },
  );

  it("marks the units received on the order as read, and again on the order another terminal wrote meanwhile", async () => {
    seed(order({ id: "a", updated: read, items: [line("x", 3, 1), line("y", 1)] }));
    const { ordersApi } = await import("./ordersApi");
    // Between the read and the write another terminal raises x to 5 and adds z.
    vi.spyOn(ordersApi, "getById").mockImplementationOnce(async (id: string) => {
      const row = server.rows.get(id) as unknown as Order;
      server.rows.set(id, {
        ...row,
        items: [line("x", 5, 1), line("y", 1), line("z", 1)],
        updated: later,
      });
      return row;
    });
    await useOrdersStore.getState().markLinesReceived("a", [took("x", 2)]);
    expect(server.writes.map((w) => w.body.ifUpdated)).toEqual([read, later]);
    expect(itemsOf("a")).toEqual([
      ["x", 3, "pending"],
      ["y", 0, "pending"],
      ["z", 0, "pending"],
    ]);
  });

  it("writes nothing when nothing changes: a line gone or edited since", async () => {
    seed(order({ id: "a", updated: read, items: [{ ...line("x", 1), note: "no salt" }] }));
    await useOrdersStore.getState().markLinesReceived("a", [took("x", 1), took("gone", 1)]);
    expect(server.writes).toEqual([]);
  });
});

describe("orders store writes", () => {
  it("addOrder names a walk-in, starts unpaid and has the server charge the customer", async () => {
    seed();
    await useOrdersStore.getState().addOrder({
      sourceType: "POS",
      total: 30,
      tip: 2,
      customer: { id: "c1", name: "", currentBalance: 0 },
    });
    expect(server.writes[0].body).toMatchObject({
      customerId: "c1",
      customerName: "Walk-in",
      paymentStatus: "unpaid",
      chargeCustomer: true,
      tax: 0,
    });
    expect(balance).not.toHaveBeenCalled();
  });

  it("a realtime create that came first is replaced, not doubled", async () => {
    useOrdersStore.setState({ orders: [order({ id: "id1", total: 1 })] });
    await useOrdersStore.getState().addOrder({ sourceType: "POS", total: 30 });
    expect(useOrdersStore.getState().orders.map((o) => [o.id, o.total])).toEqual([["id1", 30]]);
  });

  it("a failed updateOrder leaves the list exactly as it was", async () => {
    const kept = [order({ id: "a", total: 10 }), order({ id: "b" })];
    seed(...kept);
    server.fail = new Error("offline");
    await expect(useOrdersStore.getState().updateOrder({ ...kept[0], total: 99 })).rejects.toThrow(
      "offline",
    );
    expect(useOrdersStore.getState().orders).toEqual(kept);
    expect(useOrdersStore.getState().error).toBe("offline");
  });

  it("a failed deleteOrder puts the order back", async () => {
    const kept = [order({ id: "a" })];
    seed(...kept);
    server.fail = new Error("refused");
    await expect(useOrdersStore.getState().deleteOrder(kept[0])).rejects.toThrow("refused");
    expect(useOrdersStore.getState().orders).toEqual(kept);
  });

  it("an edit makes the movements follow the total; a cancel removes them", async () => {
    const a = order({ id: "a", total: 10 });
    seed(a);
    await useOrdersStore.getState().updateOrder({ ...a, total: 14 });
    expect(followTotal).toHaveBeenCalledWith("a", 14);
    await useOrdersStore.getState().updateOrder({ ...a, status: "cancelled" });
    expect(removeMovements).toHaveBeenCalledWith("a");
    expect(followTotal).toHaveBeenCalledTimes(1);
  });
});

describe("pagers", () => {
  const withPager = (id: string, status: string, pagerStatus = "assigned") =>
    order({ id, status, pagerNumber: "7", pagerStatus, orderNumber: `N-${id}` });

  it("a final status gives an assigned pager back and logs it", async () => {
    seed(withPager("a", "ready"), order({ id: "b" }));
    await useOrdersStore.getState().updateOrderStatus("a", "served");
    await useOrdersStore.getState().updateOrderStatus("b", "served");
    expect(server.writes[0].body).toMatchObject({ status: "served", pagerStatus: "released" });
    expect(server.writes[1].body).not.toHaveProperty("pagerStatus");
    expect(pagerLog.mock.calls).toEqual([["auto_released", "7", "a", "N-a"]]);
  });

  it("releasing an already released pager writes and logs nothing", async () => {
    seed(withPager("a", "ready", "released"));
    await useOrdersStore.getState().releasePager("a");
    expect([server.writes.length, pagerLog.mock.calls.length]).toEqual([0, 0]);
  });

  it("a conflict ignores finished orders and the order named", () => {
    seed(
      withPager("done", "completed"),
      withPager("gone", "cancelled"),
      withPager("mine", "pending"),
    );
    const { findPagerConflict } = useOrdersStore.getState();
    expect(findPagerConflict(" 7 ", "mine")).toBeNull();
    expect(findPagerConflict("7", "other")?.id).toBe("mine");
    expect(findPagerConflict("  ", null)).toBeNull();
  });

  it("a reassignment frees the previous order and logs both", async () => {
    seed(withPager("a", "ready"), order({ id: "b", orderNumber: "N-b" }));
    await useOrdersStore.getState().reassignPager("7", "b", { id: "a" });
    const [a, b] = useOrdersStore.getState().orders;
    expect([a.pagerNumber, a.pagerStatus, b.pagerNumber, b.pagerStatus]).toEqual([
      "",
      "released",
      "7",
      "assigned",
    ]);
    expect(pagerLog).toHaveBeenCalledWith("reassigned", "7", "b", "N-b", "a", "N-a");
  });
});

describeInZones("the local list", () => {
  it("realtime events keep the list without doubling or adding updates", async () => {
    seed(order({ id: "a" }));
    await useOrdersStore.getState().subscribeToOrders();
    server.events!("create", order({ id: "a", total: 99 }));
    server.events!("update", order({ id: "z" }));
    expect(useOrdersStore.getState().orders.map((o) => [o.id, o.total])).toEqual([["a", 20]]);
    server.events!("create", order({ id: "n" }));
    server.events!("delete", order({ id: "a" }));
    expect(useOrdersStore.getState().orders.map((o) => o.id)).toEqual(["n"]);
  });

  it("today's orders and revenue follow the local calendar day", () => {
    const now = new Date();
    const earlyToday = new Date(now.getFullYear(), now.getMonth(), now.getDate(), 0, 5);
    const lateYesterday = new Date(now.getFullYear(), now.getMonth(), now.getDate() - 1, 23, 55);
    seed(
      order({ id: "t", timestamp: earlyToday, paymentStatus: "paid", total: 12 }),
      order({ id: "y", timestamp: lateYesterday, paymentStatus: "paid", total: 5 }),
    );
    const store = useOrdersStore.getState();
    expect(store.getTodayOrders().map((o) => o.id)).toEqual(["t"]);
    expect([store.getTodayRevenue(), store.getTotalRevenue()]).toEqual([12, 17]);
  });

  it("popular dishes skip cancelled orders and keep the five largest", () => {
    const lines = (...names: string[]) => names.map((name) => ({ name, quantity: 1 }));
    seed(
      order({ id: "a", items: lines("Tea", "Tea", "Cake", "Soup", "Pie", "Rice", "Bun") }),
      order({ id: "b", status: "cancelled", items: lines("Bun", "Bun", "Bun") }),
    );
    const top = useOrdersStore.getState().getPopularDishes();
    expect(top).toHaveLength(5);
    expect(top[0]).toEqual({ name: "Tea", count: 2 });
    expect(top.find((d) => d.name === "Bun")?.count ?? 1).toBe(1);
  });
});
