import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { useOrdersStore } from "../orders/useOrdersStore";
import { useToastStore } from "../../shell/providers/toast";
import type { CartLine } from "../orders/cartLines";
import type { Order } from "../orders/orderTypes";
import type { Promotion } from "../core/promotionTypes";
import { testPromotion } from "./testing/promotion";
import { memoryDeviceStore } from "../../shell/testing/memoryDeviceStore";
import { useCatalogueStore } from "../../catalogue/useCatalogueStore";
import { usePromotionsStore } from "./usePromotionsStore";

// What the store persists is read back from the page storage.
const storage = await vi.hoisted(async () =>
  (await import("../../shell/testing/pageStorage")).installPageStorage(),
);

// The data server behind the store, as far as these cases reach it.
const server = vi.hoisted(() => ({
  creates: [] as Record<string, unknown>[],
  updates: [] as { id: string; body: Record<string, unknown> }[],
  tableWrites: [] as { id: string; body: Record<string, unknown> }[],
  released: [] as string[],
  held: [] as [string, string, number][],
  openOnTable: undefined as Order | undefined,
  /** Creates that get no answer before the server takes one. */
  unanswered: 0,
  /** A create waits for this, as over a connection that does not answer yet. */
  createGate: null as Promise<void> | null,
  /** What the create finds stored under its id (a sale written under it meanwhile). */
  createdAs: {} as Record<string, unknown>,
  deleteEmpty: async (_id: string) => {},
  /** An update waits for this before it is answered; its refusal is the update's. */
  updateGate: null as Promise<void> | null,
  /** The realtime event callback the store subscribed with. */
  orderEvent: null as ((action: "create" | "update" | "delete", order: Order) => void) | null,
  /** What a read of one order finds; an order named in `gone` was deleted. */
  stored: {} as Record<string, Order>,
  gone: [] as string[],
}));

vi.mock("../orders/orderService", () => ({
  orderService: {
    create: async (order: Record<string, unknown>) => {
      if (server.unanswered > 0) {
        server.unanswered--;
        throw Object.assign(new Error("no answer"), { status: 0 });
      }
      server.creates.push(order);
      await server.createGate;
      return {
        ...order,
        id: order.id,
        orderNumber: "260305#0001",
        status: "pending",
        timestamp: new Date(),
        ...server.createdAs,
      };
    },
    update: async (id: string, body: Record<string, unknown>) => {
      server.updates.push({ id, body });
      await server.updateGate;
      return { ...body, id, timestamp: new Date() };
    },
  },
}));
vi.mock("../orders/ordersApi", async (actual) => {
  const { checkedUpdate, ORDER_CHANGED } = await actual<typeof import("../orders/ordersApi")>();
  const { orderService } = await import("../orders/orderService");
  const getById = async (id: string): Promise<Order> => {
    if (server.stored[id]) return server.stored[id];
    if (server.gone.includes(id)) throw Object.assign(new Error("not found"), { status: 404 });
    throw new Error("offline");
  };
  return {
    ORDER_CHANGED,
    ordersApi: {
      getPending: async () => [],
      getById,
      updateIfUnchanged: checkedUpdate(orderService.update, getById),
      subscribeToOrders: async (callback: NonNullable<typeof server.orderEvent>) => {
        server.orderEvent = callback;
        return () => {};
      },
      findOpenOnTable: async () => server.openOnTable,
      deleteEmpty: (id: string) => server.deleteEmpty(id),
    },
  };
});
vi.mock("./tablesApi", async (original) => ({
  ...(await original<typeof import("./tablesApi")>()),
  tablesApi: {
    setStatus: async (id: string, body: Record<string, unknown>) => {
      server.tableWrites.push({ id, body });
    },
  },
}));
vi.mock("./loyaltyApi", () => ({
  loyaltyApi: {
    releaseRedeem: async (id: string) => void server.released.push(id),
    authorizeRedeem: async (customerId: string, orderId: string, points: number) => {
      server.held.push([customerId, orderId, points]);
      return { points, value: points / 10 };
    },
  },
}));
vi.mock("./promotionsApi", () => ({ getCustomerPromotionUsages: async () => ({}) }));
const kitchen = vi.hoisted(() => ({
  tickets: [] as { order: { items: { quantity: number }[] }; options: unknown }[],
  removed: [] as unknown[][],
}));
vi.mock("../../kds/kitchenRouting", async (original) => ({
  ...(await original<typeof import("../../kds/kitchenRouting")>()),
  routeOrderToKitchenPrinters: async (order: never, _printers: unknown, options: unknown) => {
    kitchen.tickets.push({ order, options });
    return 1;
  },
}));
vi.mock("../../kds/useKitchenDispatchStore", () => ({
  useKitchenDispatchStore: {
    getState: () => ({
      markItemsRemoved: async (...args: unknown[]) => void kitchen.removed.push(args),
    }),
  },
}));

// The kitchen send every path shares: what it was given, and which units the kitchen took.
const sends = vi.hoisted(() => ({
  calls: [] as { lines: { cartId: string; quantity: number }[]; order: { orderId?: string } }[],
  receive: (lines: { cartId: string; quantity: number }[]) => lines,
}));
vi.mock("../../kds/sendToKitchen", async () => {
  const { unsentTicketLines } = await import("../orders/cartLines");
  return {
    sendToKitchen: async (lines: CartLine[], order: never) => {
      sends.calls.push({ lines, order });
      const unsent = unsentTicketLines(lines);
      return { received: sends.receive(unsent), missed: [], keptOut: [], noKitchen: false };
    },
  };
});

const { usePosStore, computeHeldOrderTotal, selectTotal, selectHasPendingItems } =
  await import("./usePosStore");
const { deliverKeptOrders } = await import("./liveOrderSync");
const { clearWaitingOrders, waitingOrders } = await import("./orderOutbox");
const { kioskOrdersApi } = await import("./kioskOrdersApi");
const { cloudOrdersApi } = await import("./cloudOrdersApi");
const { tellRealtimeReconnect } = await import("../../shell/sync/realtimeReconnect");

const burger = { id: "p1", name: "Burger", price: 12 };
const initial = usePosStore.getState();

function pending(over: Partial<Order>): Order {
  return { id: "o1", orderNumber: "260305#0007", items: [], ...over } as Order;
}

beforeEach(() => {
  vi.useFakeTimers();
  usePosStore.setState(initial, true);
  useSettingsStore.setState({ autoMergeCartItems: false, promotionsEnabled: false });
  useCatalogueStore.setState({ supplements: [] });
  usePromotionsStore.setState({ promotions: [] });
  server.creates.length = 0;
  server.createGate = null;
  server.createdAs = {};
  server.updates.length = 0;
  server.tableWrites.length = 0;
  server.released.length = 0;
  server.held.length = 0;
  server.deleteEmpty = async () => {};
  server.updateGate = null;
  server.orderEvent = null;
  server.stored = {};
  server.gone = [];
  server.unanswered = 0;
  clearWaitingOrders(memoryDeviceStore());
  kitchen.tickets.length = 0;
  kitchen.removed.length = 0;
  sends.calls.length = 0;
  sends.receive = (lines) => lines;
});

afterEach(() => {
  vi.useRealTimers();
});

const store = () => usePosStore.getState();
const lines = () => store().orderItems;

describe("adding products", () => {
  it.each([
    [false, 2, [1, 1]],
    [true, 1, [2]],
  ])("with merging %s the same product twice gives %i line(s)", (merge, count, quantities) => {
    useSettingsStore.setState({ autoMergeCartItems: merge });
    store().addToCart(burger, [], null, 1, "rare");
    store().addToCart(burger, [], null, 1, "well done");
    expect(lines()).toHaveLength(count);
    expect(lines().map((l) => l.quantity)).toEqual(quantities);
    expect(lines()[0].note).toBe("rare");
  });

  it("merges add-ons chosen in another order, never another variant", () => {
    useSettingsStore.setState({ autoMergeCartItems: true });
    useCatalogueStore.setState({
      supplements: [
        { id: "egg", name: "Egg", price: 1 },
        { id: "bacon", name: "Bacon", price: 2 },
      ] as never,
    });
    store().addToCart(burger, ["egg", "bacon"]);
    store().addToCart(burger, ["bacon", "egg", "unknown"]);
    store().addToCart(burger, ["egg", "bacon"], { id: "v", name: "Double", price: 15 });
    expect(lines().map((l) => [l.quantity, l.totalPrice])).toEqual([
      [2, 30],
      [1, 18],
    ]);
  });

  it("a product's own add-on overrides the catalogue's price", () => {
    useCatalogueStore.setState({ supplements: [{ id: "egg", name: "Egg", price: 1 }] as never });
    store().addToCart({ ...burger, addons: [{ id: "egg", name: "Egg", price: 0.5 }] }, ["egg"]);
    expect(lines()[0].totalPrice).toBe(12.5);
  });

  it("a weighed line of 0.5 at 12.00 with one 1.00 add-on totals 7.00", () => {
    useCatalogueStore.setState({ supplements: [{ id: "s", name: "Sauce", price: 1 }] as never });
    store().addToCart({ ...burger, isWeight: true, weightUnit: "kg" }, ["s"], null, 0.5);
    expect(lines()[0]).toMatchObject({ quantity: 1, weight: 0.5, totalPrice: 7 });
    store().addWeightItemToCart(burger, 0.25, "kg", 20);
    expect(lines()[1]).toMatchObject({ isWeight: true, totalPrice: 5 });
  });

  it("a create not answered yet names its id for a sale to take over, none once answered", async () => {
    let answer = () => {};
    server.createGate = new Promise<void>((resolve) => (answer = resolve));
    store().addToCart(burger);
    await vi.advanceTimersByTimeAsync(1_000);
    expect(server.creates).toHaveLength(1);
    expect(store()._createIdInFlight()).toBe(server.creates[0].id);
    answer();
    await vi.runOnlyPendingTimersAsync();
    expect(store().liveOrderId).toBe(server.creates[0].id);
    expect(store()._createIdInFlight()).toBeNull();
  });

  it("a create a sale took over, answered after the cart was cleared, writes nothing more", async () => {
    let answer = () => {};
    server.createGate = new Promise<void>((resolve) => (answer = resolve));
    usePosStore.setState({ selectedTable: "t1", selectedTableName: "T1" });
    store().addToCart(burger);
    await vi.advanceTimersByTimeAsync(1_000);
    // A second line waits behind the create; the sale is then paid under the create's id.
    store().addToCart({ ...burger, id: "p2", name: "Cola" });
    const id = server.creates[0].id;
    store().clearCart();
    server.createdAs = { status: "completed", paymentStatus: "paid", amountPaid: 12 };
    const linked = server.tableWrites.length;
    answer();
    await vi.runAllTimersAsync();
    expect(server.creates.map((c) => c.id)).toEqual([id]);
    expect(server.updates).toEqual([]);
    expect(server.tableWrites.slice(linked)).toEqual([]);
  });

  it("the first line starts a pending order, told to the cart's readers in one change", () => {
    const seen: [number, string | null][] = [];
    const stop = usePosStore.subscribe((s) => seen.push([s.orderItems.length, s.orderStatus]));
    store().addToCart(burger);
    store().addWeightItemToCart(burger, 0.25, "kg", 20);
    stop();
    expect(seen).toEqual([
      [1, "pending"],
      [2, "pending"],
    ]);
    expect(store().currentOrderDate).toBeInstanceOf(Date);
  });
});

describe("quantities and resends", () => {
  const sentLine = (quantity: number): CartLine => ({
    cartId: "c1",
    id: "p1",
    name: "Burger",
    quantity,
    basePrice: 12,
    totalPrice: 12 * quantity,
    selectedAddons: [],
    kitchenStatus: "sent",
    sentQuantity: quantity,
  });

  it.each([
    [1, -1, 1, 1, "sent"],
    [3, -1, 2, 2, "sent"],
    [2, 1, 3, 2, "pending"],
  ])("%i with a step of %i gives %i, %i sent, %s", (q, step, next, sent, status) => {
    usePosStore.setState({ orderItems: [sentLine(q)] });
    store().updateQuantity("c1", step);
    expect(lines()[0]).toMatchObject({
      quantity: next,
      sentQuantity: sent,
      kitchenStatus: status,
      totalPrice: 12 * next,
    });
    expect(selectHasPendingItems(store())).toBe(status === "pending");
  });

  it("a supplement on a sent line makes the whole line unsent", () => {
    usePosStore.setState({ orderItems: [sentLine(2)] });
    store().addSupplementToItem("c1", { id: "egg", name: "Egg", price: 1 });
    expect(lines()[0]).toMatchObject({ kitchenStatus: "pending", sentQuantity: 0, totalPrice: 26 });
    expect(lines()[0].selectedAddons[0].id).toMatch(/^supp-egg-\d+-[a-z0-9]{3}$/);
    store().removeAddonFromItem("c1", lines()[0].selectedAddons[0].id);
    expect(lines()[0].totalPrice).toBe(24);
  });

  it("marking lines sent moves a pending order to the kitchen and keeps a kitchen state", () => {
    usePosStore.setState({ orderItems: [sentLine(1)], orderStatus: "pending" });
    store().markItemsAsSent([sentLine(1)]);
    expect(store().orderStatus).toBe("sent_to_kitchen");
    usePosStore.setState({ orderStatus: "ready" });
    store().markItemsAsSent([sentLine(1)]);
    expect(store().orderStatus).toBe("ready");
  });

  it("marks only the units the kitchen received, and nothing of a line changed meanwhile", () => {
    const sent = {
      ...sentLine(0),
      quantity: 2,
      sentQuantity: 0,
      kitchenStatus: "pending" as const,
    };
    // Raised to 5 while 2 were on their way: 3 stay pending.
    usePosStore.setState({ orderItems: [{ ...sent, quantity: 5 }] });
    store().markItemsAsSent([sent]);
    expect(lines()[0]).toMatchObject({ sentQuantity: 2, kitchenStatus: "pending" });
    // A note typed while they were on their way: the kitchen has not had it.
    usePosStore.setState({ orderItems: [{ ...sent, note: "no onions" }] });
    store().markItemsAsSent([sent]);
    expect(lines()[0]).toMatchObject({ sentQuantity: 0, kitchenStatus: "pending" });
  });
});

/** Three burgers at 12 on one cart line, with the fields a test sets. */
const burgers = (line: Pick<CartLine, "kitchenStatus"> & Partial<CartLine>): CartLine => ({
  cartId: "c1",
  id: "p1",
  name: "Burger",
  quantity: 3,
  basePrice: 12,
  totalPrice: 36,
  selectedAddons: [],
  ...line,
});

describe("taking sent units back", () => {
  const sent3 = burgers({ kitchenStatus: "sent", sentQuantity: 3 });

  it.each([
    [
      "removing the line",
      (s: typeof initial) => s.removeFromCart("c1"),
      [3],
      [["o1", "c1", undefined]],
    ],
    ["the minus step", (s: typeof initial) => s.updateQuantity("c1", -1), [1], [["o1", "c1", 1]]],
    [
      "editing the quantity down",
      (s: typeof initial) => s.updateItem("c1", { quantity: 1 }),
      [2],
      [],
    ],
    // Clearing cancels the order: the display drops its cards with it.
    ["emptying the lines", (s: typeof initial) => s.clearItems(), [3], []],
  ])("%s prints a deletion ticket and tells the display", async (_, act, units, removed) => {
    useSettingsStore.setState({ sendKitchenDeletionTicket: true });
    usePosStore.setState({ orderItems: [sent3], liveOrderId: "o1" });
    await act(store());
    expect(kitchen.tickets.map((t) => t.order.items.map((l) => l.quantity))).toEqual([units]);
    expect(kitchen.tickets[0].options).toEqual({ isDeletion: true });
    expect(kitchen.removed).toEqual(removed);
  });

  it("prints nothing with deletion tickets off, and nothing for units never sent", () => {
    useSettingsStore.setState({ sendKitchenDeletionTicket: false });
    usePosStore.setState({ orderItems: [sent3], liveOrderId: "o1" });
    store().removeFromCart("c1");
    useSettingsStore.setState({ sendKitchenDeletionTicket: true });
    usePosStore.setState({ orderItems: [{ ...sent3, kitchenStatus: "pending", sentQuantity: 0 }] });
    store().updateQuantity("c1", -1);
    expect(kitchen.tickets).toEqual([]);
    expect(kitchen.removed).toEqual([["o1", "c1", undefined]]);
  });
});

describe("customer, order type and coupons", () => {
  it("an inactive customer changes nothing", () => {
    store().setSelectedCustomer({ id: "c", name: "Gone", status: "inactive" });
    expect(store().selectedCustomer).toBeNull();
  });

  it("an active customer with a default discount of 10 gets 10 % and drops the loyalty hold", () => {
    usePosStore.setState({ liveOrderId: "o9", loyaltyRedeemPoints: 50, loyaltyRedeemValue: 5 });
    store().setSelectedCustomer({ id: "c", name: "Ann", status: "active", defaultDiscount: 10 });
    expect(store()).toMatchObject({
      discountType: "%",
      discountValue: "10",
      cartDiscount: 10,
      loyaltyRedeemPoints: 0,
      loyaltyRedeemValue: 0,
    });
    expect(server.released).toEqual(["o9"]);
  });

  it("switching to delivery frees the table; switching back restores nothing", () => {
    usePosStore.setState({
      selectedTable: "t1",
      selectedTableName: "T1",
      selectedWaiter: { id: "w", name: "Wes" },
    });
    store().setOrderType("delivery");
    expect(server.tableWrites).toEqual([{ id: "t1", body: { status: "available", order_id: "" } }]);
    expect(store().tableStatuses.t1).toBe("available");
    store().setOrderType("dine-in");
    expect(store()).toMatchObject({ selectedTable: null, selectedWaiter: null });
  });

  it("a coupon whose global limit is reached is refused with the limit toast", () => {
    usePromotionsStore.setState({
      promotions: [
        {
          id: "pr",
          type: "coupon",
          config: { couponCode: "SAVE5" },
          usage_limit: 3,
          usage_count: 3,
        },
      ] as unknown as Promotion[],
    });
    store().applyCoupon("save5");
    expect(store().manualCouponCode).toBe("");
    expect(useToastStore.getState().toasts[0]).toMatchObject({
      title: "Coupon Limit Reached",
      description: "This coupon has reached its global limit of 3 uses.",
    });
    store().applyCoupon("OTHER");
    expect(store().manualCouponCode).toBe("OTHER");
  });
});

describe("tables and clearing", () => {
  it("a table with an open order loads it; with force-new a fresh order starts on it", () => {
    const open = pending({ tableId: "t1", tableName: "T1", guests: 3, note: "birthday" });
    usePosStore.setState({
      pendingOrders: [open],
      tables: [{ id: "t1", label: "Window" } as never],
    });
    store().setSelectedTable("t1");
    expect(store()).toMatchObject({ liveOrderId: "o1", guests: 3, orderNote: "birthday" });

    usePosStore.setState({ ...initial, pendingOrders: [open] });
    store().setSelectedTable("t1", 2, 60, true);
    expect(store()).toMatchObject({
      liveOrderId: null,
      selectedTable: "t1",
      selectedTableName: "t1",
      guests: 2,
      expectedDuration: 60,
    });
    expect(store().tableStatuses.t1).toBe("dine-in");
  });

  it("choosing another table while the cart has lines holds the current order first", () => {
    usePosStore.setState({ selectedTable: "t1", liveOrderId: "o5" });
    store().addToCart(burger);
    store().setSelectedTable("t2");
    expect(server.updates.some((u) => u.id === "o5" && u.body.items)).toBe(true);
    expect(store()).toMatchObject({ orderItems: [], selectedTable: "t2", liveOrderId: null });
  });

  it("a line tapped while the emptied order is being deleted stays and starts a new order", async () => {
    let deleted = () => {};
    const deleting: string[] = [];
    server.deleteEmpty = (id) => {
      deleting.push(id);
      return new Promise<void>((resolve) => (deleted = resolve));
    };
    usePosStore.setState({ liveOrderId: "o5", currentOrderNumber: "260305#0005" });
    store().addToCart(burger);
    const clearing = store().clearItems();
    await vi.waitFor(() => expect(deleting).toEqual(["o5"]));
    store().addToCart({ id: "p2", name: "Cola", price: 3 });
    deleted();
    await clearing;
    expect(lines().map((l) => l.name)).toEqual(["Cola"]);
    expect(store()).toMatchObject({ liveOrderId: expect.not.stringMatching(/^o5$/) });
    await vi.runAllTimersAsync();
    const created = server.creates.at(-1) as { items: { name: string }[] };
    expect(created.items.map((l) => l.name)).toEqual(["Cola"]);
  });

  it.each([
    ["while its save waits for the answer", true],
    ["after its save was refused", false],
  ])(
    "an order deleted elsewhere %s is told removed, never not saved, and its lines start a new order",
    async (_, eventFirst) => {
      const told: unknown[] = [];
      const off = useToastStore.subscribe(({ toasts: [shown] }, before) => {
        if (shown && shown !== before.toasts[0]) told.push(shown.title);
      });
      await store().subscribeToPendingOrders();
      let answer = () => {};
      server.updateGate = new Promise((_resolve, reject) => {
        answer = () => reject(Object.assign(new Error("not found"), { status: 404 }));
      });
      usePosStore.setState({ liveOrderId: "o5", currentOrderNumber: "260305#0005" });
      store().addToCart(burger);
      await vi.advanceTimersByTimeAsync(500);
      await vi.waitFor(() => expect(server.updates).toHaveLength(1));
      // The delete's realtime event and the save's 404 race; the cart hears of both.
      if (eventFirst) server.orderEvent!("delete", pending({ id: "o5" }));
      answer();
      await store()._flushPersist();
      if (!eventFirst) server.orderEvent!("delete", pending({ id: "o5" }));
      await vi.runAllTimersAsync();
      off();
      expect(told).toEqual(["Order removed"]);
      expect(lines().map((l) => l.name)).toEqual(["Burger"]);
      const created = server.creates.at(-1) as { id: string; items: { name: string }[] };
      expect(created.items.map((l) => l.name)).toEqual(["Burger"]);
      expect(store().liveOrderId).toBe(created.id);
    },
  );

  describe("when the realtime stream comes back", () => {
    const toldAfterReconnect = async () => {
      const told: unknown[] = [];
      const off = useToastStore.subscribe(({ toasts: [shown] }, before) => {
        if (shown && shown !== before.toasts[0]) told.push(shown.title);
      });
      tellRealtimeReconnect();
      await vi.runAllTimersAsync();
      off();
      return told;
    };
    const openWithBurger = async () => {
      await store().subscribeToPendingOrders();
      usePosStore.setState({ liveOrderId: "o5", currentOrderNumber: "260305#0005" });
      store().addToCart(burger);
      await store()._flushPersist();
    };

    it("the live order paid elsewhere in the gap is told and lets the cart go", async () => {
      await openWithBurger();
      server.stored.o5 = pending({
        id: "o5",
        status: "completed",
        paymentStatus: "paid",
        updatedBy: "owner:terminal-a:%:0",
      });
      expect(await toldAfterReconnect()).toEqual(["Paid on another terminal"]);
      expect(lines()).toEqual([]);
      expect(store().liveOrderId).toBeNull();
    });

    it("the live order deleted elsewhere in the gap is told removed, its lines a new order", async () => {
      await openWithBurger();
      server.gone.push("o5");
      expect(await toldAfterReconnect()).toEqual(["Order removed"]);
      expect(lines().map((l) => l.name)).toEqual(["Burger"]);
      expect(store().liveOrderId).not.toBe("o5");
    });

    it("an edit of the open order made elsewhere leaves what this till has", async () => {
      await openWithBurger();
      server.stored.o5 = pending({
        id: "o5",
        items: [],
        status: "pending",
        updatedBy: "owner:terminal-a:%:0",
      });
      expect(await toldAfterReconnect()).toEqual([]);
      expect(lines().map((l) => l.name)).toEqual(["Burger"]);
      expect(store().liveOrderId).toBe("o5");
    });
  });

  it("the Kitchen button's order: by its number once created, else by the create's id and its reference, kept for the create", async () => {
    server.unanswered = 1;
    store().addToCart(burger);
    await store()._flushPersist();
    const offline = store()._kitchenOrder();
    expect(offline.orderNumber).toBe(`OFFLINE ${offline.orderId!.slice(-4).toUpperCase()}`);
    expect(store().offlineRef).toBe(offline.orderNumber);
    await vi.advanceTimersByTimeAsync(5_000);
    expect(server.creates).toMatchObject([
      { id: offline.orderId, offlineRef: offline.orderNumber },
    ]);
    expect(store()._kitchenOrder()).toMatchObject({
      orderId: offline.orderId,
      orderNumber: "260305#0001",
    });
    // A new order, created at once, never gets a reference.
    store().clearCart();
    store().addToCart(burger);
    await store()._flushPersist();
    expect([store()._kitchenOrder().orderNumber, store().offlineRef]).toEqual([
      "260305#0001",
      null,
    ]);
  });

  describe("holding with the kitchen send after hold", () => {
    const marked: { id: string; received: { cartId: string; quantity: number }[] }[] = [];
    const held = (line: Partial<CartLine>) =>
      burgers({ kitchenStatus: "pending", sentQuantity: 1, ...line });
    beforeEach(() => {
      marked.length = 0;
      useSettingsStore.setState({ sendToKitchenAfterHold: true });
      useOrdersStore.setState({
        markLinesReceived: async (id: string, received: never[]) =>
          void marked.push({ id, received }),
      } as never);
    });
    const settle = async () => {
      for (let i = 0; i < 5; i++) await vi.runOnlyPendingTimersAsync();
    };

    it("empties the cart at once and marks on the held order only what the kitchen took", async () => {
      sends.receive = (lines) => lines.filter((l) => l.cartId === "c1");
      usePosStore.setState({
        liveOrderId: "o5",
        orderItems: [held({}), held({ cartId: "c2", sentQuantity: 0, quantity: 1 })],
      });
      store().holdOrder();
      expect(store().orderItems).toEqual([]);
      await settle();
      expect(sends.calls).toHaveLength(1);
      expect(sends.calls[0].order.orderId).toBe("o5");
      expect(sends.calls[0].lines.map((l) => l.cartId)).toEqual(["c1", "c2"]);
      expect(marked).toEqual([
        { id: "o5", received: [expect.objectContaining({ cartId: "c1", quantity: 2 })] },
      ]);
      // The cart's own lines were never marked: the held order holds the truth.
      expect(kitchen.tickets).toEqual([]);
    });

    it("a new order's send names the record its first save creates", async () => {
      store().addToCart(burger);
      store().holdOrder();
      await settle();
      expect(server.creates).toHaveLength(1);
      expect(sends.calls[0].order.orderId).toBe(server.creates[0].id);
      expect(marked.map((m) => m.id)).toEqual([server.creates[0].id]);
    });

    it("an order the server has not created yet goes to the kitchen by the create's id and a reference made from it, which the order keeps", async () => {
      server.unanswered = 1;
      store().addToCart(burger);
      store().holdOrder();
      await settle();
      const { orderId, orderNumber } = sends.calls[0].order as {
        orderId: string;
        orderNumber: string;
      };
      expect(orderNumber).toBe(`OFFLINE ${orderId.slice(-4).toUpperCase()}`);
      // The held order's create waits on the device, and lands once the server answers.
      expect(waitingOrders()).toMatchObject([{ id: orderId, offlineRef: orderNumber }]);
      await deliverKeptOrders();
      expect(server.creates).toMatchObject([{ id: orderId, offlineRef: orderNumber }]);
      expect(waitingOrders()).toEqual([]);
    });

    it("a held order whose create landed goes by its number, with no reference", async () => {
      store().addToCart(burger);
      store().holdOrder();
      await settle();
      expect(sends.calls[0].order).toMatchObject({ orderNumber: "260305#0001" });
      expect(server.creates[0].offlineRef).toBeUndefined();
    });

    it("marks nothing when the kitchen took nothing, and sends nothing already sent", async () => {
      sends.receive = () => [];
      usePosStore.setState({ liveOrderId: "o5", orderItems: [held({})] });
      store().holdOrder();
      await settle();
      expect([sends.calls.length, marked]).toEqual([1, []]);
      usePosStore.setState({ liveOrderId: "o6", orderItems: [held({ sentQuantity: 3 })] });
      store().holdOrder();
      await settle();
      expect(sends.calls).toHaveLength(1);
    });
  });

  it("clearCart keeps the order type and the discount type", () => {
    usePosStore.setState({ orderType: "takeaway", discountType: "$", cartDiscount: 3 });
    store().addToCart(burger);
    store().clearCart();
    expect(store()).toMatchObject({
      orderType: "takeaway",
      discountType: "$",
      cartDiscount: 0,
      orderItems: [],
    });
  });

  it("clearing releases the loyalty hold, unless a checkout already settled it", () => {
    usePosStore.setState({ liveOrderId: "o1", loyaltyRedeemValue: 4 });
    store().clearCart({ keepLoyaltyHold: true });
    usePosStore.setState({ liveOrderId: "o2", loyaltyRedeemValue: 4 });
    store().clearCart();
    expect(server.released).toEqual(["o2"]);
  });

  it("totals apply the manual discount as a percentage or an amount", () => {
    store().addToCart(burger);
    usePosStore.setState({ discountType: "%", cartDiscount: 10 });
    expect(selectTotal(store())).toBe(10.8);
    usePosStore.setState({ discountType: "$", cartDiscount: 20 });
    expect(selectTotal(store())).toBe(0);
  });
});

describe("a restored order keeps its discounts", () => {
  const tenOff = testPromotion({
    id: "pr10",
    name: "Ten off",
    type: "discount_percent",
    config: { value: 10 },
  });
  const plate = {
    cartId: "l1",
    id: "p9",
    name: "Plate",
    quantity: 1,
    basePrice: 50,
    totalPrice: 50,
    selectedAddons: [],
  };
  const applied = {
    promotionId: "pr10",
    name: "Ten off",
    type: "discount_percent",
    discountAmount: 5,
    details: "10%",
  };
  // The stored `discount` is every discount together; `discountValue` is the manual one alone.
  const promotionOnly = pending({
    tableId: "t1",
    tableName: "T1",
    items: [plate] as never,
    discount: 5,
    discountValue: 0,
    discountType: "%",
    appliedPromotions: [applied],
    total: 45,
  });
  const allThree = pending({
    ...promotionOnly,
    discount: 10,
    discountValue: 2,
    discountType: "$",
    loyaltyPointsRedeemed: 30,
    loyaltyRedeemValue: 3,
    total: 40,
  });
  const coupon = pending({
    ...promotionOnly,
    appliedPromotions: [{ ...applied, type: "coupon", couponCode: "SAVE10" }],
  });
  const ways: [string, () => Promise<unknown> | void][] = [
    ["restored from held orders", () => store().restoreHeldOrder("o1")],
    ["loaded", () => store().loadOrder("o1")],
    ["chosen by its table", () => store().setSelectedTable("t1")],
    ["read from the server for its table", () => store().loadTableOrderFromDB("t1")],
  ];

  it.each(
    ways.flatMap(([way, load]) => [
      [way, "a promotion alone", promotionOnly, load, 45, 55.8],
      [way, "promotion, manual amount and loyalty", allThree, load, 40, 50.8],
    ]),
  )("%s, with %s", async (_way, _case, order, load, restored, afterLine) => {
    useSettingsStore.setState({ promotionsEnabled: true });
    usePromotionsStore.setState({ promotions: [tenOff] });
    usePosStore.setState({
      pendingOrders: [order as Order],
      tables: [{ id: "t1", label: "T1" } as never],
    });
    server.openOnTable = order as Order;
    await (load as () => Promise<unknown>)();
    expect(store().liveOrderId).toBe("o1");
    expect(selectTotal(store())).toBe(restored);
    store().addToCart(burger);
    expect(selectTotal(store())).toBe(afterLine);
  });

  it.each(ways)(
    "%s, an online delivery keeps its fee in the total, and a new cart drops it",
    async (_way, load) => {
      const delivery = pending({
        ...promotionOnly,
        appliedPromotions: [],
        discount: 0,
        deliveryFee: 7.5,
        total: 57.5,
      });
      usePosStore.setState({
        pendingOrders: [delivery],
        tables: [{ id: "t1", label: "T1" } as never],
      });
      server.openOnTable = delivery;
      await load();
      expect(selectTotal(store())).toBe(57.5);
      store().clearCart();
      expect(selectTotal(store())).toBe(0);
    },
  );

  it.each(ways)("%s, its points discount is held again for its customer", async (_way, load) => {
    const order = pending({ ...allThree, customerId: "c1", customerName: "Ann" });
    usePosStore.setState({
      pendingOrders: [order],
      tables: [{ id: "t1", label: "T1" } as never],
    });
    server.openOnTable = order;
    await load();
    expect(server.held).toEqual([["c1", "o1", 30]]);
    // Held again, it keeps its hold: nothing is given back.
    store().holdOrder();
    expect(server.released).toEqual([]);
  });

  it("a coupon it carries still applies after the next line", () => {
    useSettingsStore.setState({ promotionsEnabled: true });
    usePromotionsStore.setState({
      promotions: [{ ...tenOff, type: "coupon", config: { value: 10, couponCode: "SAVE10" } }],
    });
    usePosStore.setState({ pendingOrders: [coupon] });
    store().restoreHeldOrder("o1");
    expect(store().manualCouponCode).toBe("SAVE10");
    store().addToCart(burger);
    expect(selectTotal(store())).toBe(55.8);
  });
});

describe("held order totals", () => {
  it.each([
    ["a negative stored total", { total: -5 }, 0],
    ["a stored total", { total: 42.5 }, 42.5],
    [
      "lines, stored discount and stored tax",
      {
        total: "x" as unknown as number,
        items: [{ quantity: 2, basePrice: 10, selectedAddons: [] }],
        discount: 5,
        tax: 1.5,
      },
      16.5,
    ],
  ])("%s", (_, order, total) => {
    expect(computeHeldOrderTotal(order as Order)).toBe(total);
  });
});

describe("page storage", () => {
  it("keeps the plan, the staff, the order type and the client id, never the order number", async () => {
    // A store of its own, whose write timer runs on this case's clock.
    vi.resetModules();
    const { usePosStore: fresh } = await import("./usePosStore");
    storage.delete("pos-storage");
    fresh.setState({
      orderType: "takeaway",
      currentOrderNumber: "260305#0009",
      selectedWaiter: { id: "w", name: "Wes" },
    });
    // Written a moment later, not on every change.
    expect(storage.has("pos-storage")).toBe(false);
    vi.advanceTimersByTime(1000);
    const kept = JSON.parse(storage.get("pos-storage")!).state;
    expect(Object.keys(kept).sort()).toEqual([
      "clientId",
      "floors",
      "orderType",
      "selectedLivreur",
      "selectedWaiter",
      "tableStatuses",
      "tables",
    ]);
    expect(kept.clientId).toBe(fresh.getState().clientId);
  });

  it("an unreadable or malformed pos-storage at load leaves the defaults", async () => {
    for (const text of ["{not json", '{"state":{"tables":"x","orderType":7},"version":0}']) {
      storage.set("pos-storage", text);
      vi.resetModules();
      const fresh = (await import("./usePosStore")).usePosStore.getState();
      expect([fresh.tables, fresh.orderType, typeof fresh.clientId]).toEqual([
        [],
        "dine-in",
        "string",
      ]);
    }
  });

  it("malformed stored values fall back to the defaults", async () => {
    const { mergePersisted } = await import("./usePosStore");
    const merged = mergePersisted(
      { tables: "x", orderType: "boat", clientId: 7, selectedWaiter: { id: 1 } },
      initial,
    );
    expect(merged).toMatchObject({
      tables: [],
      orderType: "dine-in",
      clientId: initial.clientId,
      selectedWaiter: null,
    });
    expect(mergePersisted("garbage", initial).clientId).toBe(initial.clientId);
  });
});

describe("the kiosk and online lists", () => {
  // Each list with its read, its sync and where the store keeps it.
  const lists = [
    ["kiosk", kioskOrdersApi, () => store().syncKioskOrders(), () => store().kioskOrders],
    ["online", cloudOrdersApi, () => store().syncCloudOrders(), () => store().cloudOrders],
  ] as const;
  const kept = [{ id: "kept" }];
  const answer = () => {
    let settle!: { resolve(list: unknown[]): void; reject(error: Error): void };
    const promise = new Promise<never[]>((resolve, reject) => {
      settle = { resolve: resolve as (list: unknown[]) => void, reject };
    });
    return { promise, ...settle };
  };

  beforeEach(() => {
    vi.useRealTimers();
    usePosStore.setState({ kioskOrders: kept as never[], cloudOrders: kept as never[] });
    vi.spyOn(console, "warn").mockImplementation(() => {});
  });
  afterEach(() => vi.restoreAllMocks());

  it.each(lists)("the %s list stays as it was when its read fails", async (_, api, sync, list) => {
    vi.spyOn(api, "readList").mockRejectedValue(new Error("network down"));
    await sync();
    expect(list()).toEqual(kept);
  });

  // Two reads overlap; each order of answers ends with the newer read's list shown, and the
  // first answer is shown while the other is still out.
  it.each(lists.flatMap((list) => [[...list, "newer"] as const, [...list, "older"] as const]))(
    "the %s list ends with the newer read's answer when the %s answers first",
    async (_, api, sync, list, first) => {
      const older = answer();
      const newer = answer();
      vi.spyOn(api, "readList")
        .mockReturnValueOnce(older.promise)
        .mockReturnValueOnce(newer.promise);
      const reads = [sync(), sync()];
      const [one, other] = first === "newer" ? [newer, older] : [older, newer];
      one.resolve([{ id: first }]);
      await reads[first === "newer" ? 1 : 0];
      expect(list()).toEqual([{ id: first }]);
      other.resolve([{ id: first === "newer" ? "older" : "newer" }]);
      await Promise.all(reads);
      expect(list()).toEqual([{ id: "newer" }]);
    },
  );
});
