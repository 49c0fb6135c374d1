// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { DispatchLine, KitchenDispatch, KitchenDispatchStatus } from "./kitchenDispatch";

// A fake data server behind the store's API: what was written, and failures on demand.
const server = vi.hoisted(() => ({
  rows: new Map<string, KitchenDispatch>(),
  writes: [] as { op: string; id?: string; body: Record<string, unknown> }[],
  fail: new Set<string>(),
  events: null as null | ((action: string, card: KitchenDispatch) => void),
}));

vi.mock("./kitchenDispatchesApi", () => {
  const check = (op: string) => {
    if (server.fail.has(op)) throw new Error(op + " refused");
  };
  return {
    kitchenDispatchesApi: {
      getActive: async () => {
        check("getActive");
        return [...server.rows.values()].filter((c) => !c.archived);
      },
      getByOrderId: async (orderId: string) => {
        check("getByOrderId");
        return [...server.rows.values()].filter((c) => c.orderId === orderId);
      },
      create: async (card: KitchenDispatch) => {
        check("create");
        server.writes.push({ op: "create", body: { ...card } });
        const stored = { ...card, id: card.id ?? `srv${server.rows.size + 1}` };
        server.rows.set(stored.id, stored);
        return stored;
      },
      update: async (id: string, patch: Partial<KitchenDispatch>) => {
        check("update");
        server.writes.push({ op: "update", id, body: patch });
        const stored = { ...server.rows.get(id)!, ...patch };
        server.rows.set(id, stored);
        return stored;
      },
      subscribe: async (cb: (action: string, card: KitchenDispatch) => void) => {
        server.events = cb;
        return () => {};
      },
    },
  };
});

const orders = vi.hoisted(() => ({
  orders: [] as { id: string; status: string }[],
  updateOrderStatus: vi.fn(async (_id: string, _status: string) => {}),
}));
vi.mock("../pos/orders/useOrdersStore", () => ({ useOrdersStore: { getState: () => orders } }));

const { useKitchenDispatchStore, KITCHEN_DISPATCH_STORAGE_KEY } =
  await import("./useKitchenDispatchStore");
const store = () => useKitchenDispatchStore.getState();

let clock = Date.parse("2026-03-05T10:00:00.000Z");
function card(id: string, fields: Partial<KitchenDispatch> = {}): KitchenDispatch {
  clock += 60_000;
  return {
    id,
    dispatchBatchId: "DSP-1-abcdef",
    orderId: "order000000001",
    items: [],
    status: "new",
    archived: false,
    timestamp: new Date(clock),
    ...fields,
  };
}
const line = (cartId: string, quantity: number, extra: Partial<DispatchLine> = {}) => ({
  cartId,
  name: cartId,
  quantity,
  ...extra,
});

function seed(...cards: KitchenDispatch[]) {
  for (const c of cards) server.rows.set(c.id, c);
  useKitchenDispatchStore.setState({ dispatches: cards, isLoading: false });
}

const updates = () => server.writes.filter((w) => w.op === "update");
const local = (id: string) => store().dispatches.find((c) => c.id === id)!;

beforeEach(() => {
  server.rows.clear();
  server.writes = [];
  server.fail.clear();
  orders.orders = [{ id: "order000000001", status: "sent_to_kitchen" }];
  orders.updateOrderStatus.mockReset();
  orders.updateOrderStatus.mockImplementation(async () => {});
  useKitchenDispatchStore.setState({ dispatches: [], isLoading: false });
  vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("order status roll-up", () => {
  it.each<[string, KitchenDispatchStatus[], string, string | null]>([
    // cards of the order, the order's status, the status written (null: none)
    ["new, new", ["new", "new"], "pending", "sent_to_kitchen"],
    ["new, preparing", ["new", "preparing"], "sent_to_kitchen", "in_preparation"],
    ["ready, new", ["ready", "new"], "sent_to_kitchen", "in_preparation"],
    ["ready, completed", ["ready", "completed"], "in_preparation", "ready"],
    ["completed, new", ["completed", "new"], "pending", "sent_to_kitchen"],
    ["ready back to preparing", ["preparing", "ready"], "ready", "in_preparation"],
    ["already the order's status", ["new"], "sent_to_kitchen", null],
  ])("%s", (_name, statuses, orderStatus, written) => {
    orders.orders = [{ id: "order000000001", status: orderStatus }];
    seed(...statuses.map((status, i) => card(`c${i}`, { status })));
    store().rollUpOrderStatus("order000000001");
    if (written === null) expect(orders.updateOrderStatus).not.toHaveBeenCalled();
    else expect(orders.updateOrderStatus).toHaveBeenCalledWith("order000000001", written);
  });

  it("leaves archived cards out", () => {
    seed(card("a", { status: "ready" }), card("b", { status: "new", archived: true }));
    store().rollUpOrderStatus("order000000001");
    expect(orders.updateOrderStatus).toHaveBeenCalledWith("order000000001", "ready");
  });

  it.each(["out_for_delivery", "served", "completed", "cancelled"])(
    "never touches an order that is %s",
    (status) => {
      orders.orders = [{ id: "order000000001", status }];
      seed(card("a", { status: "ready" }));
      store().rollUpOrderStatus("order000000001");
      expect(orders.updateOrderStatus).not.toHaveBeenCalled();
    },
  );

  it("does nothing for an order the orders store does not hold, or without live cards", () => {
    orders.orders = [];
    seed(card("a", { status: "ready" }));
    store().rollUpOrderStatus("order000000001");
    orders.orders = [{ id: "order000000001", status: "pending" }];
    seed(card("b", { status: "ready", archived: true }));
    store().rollUpOrderStatus("order000000001");
    store().rollUpOrderStatus(undefined);
    expect(orders.updateOrderStatus).not.toHaveBeenCalled();
  });

  it("logs a refused order write and throws nothing", async () => {
    orders.updateOrderStatus.mockRejectedValue(new Error("offline"));
    seed(card("a", { status: "preparing" }));
    expect(() => store().rollUpOrderStatus("order000000001")).not.toThrow();
    await vi.waitFor(() =>
      expect(console.error).toHaveBeenCalledWith(
        "[KitchenDispatch] rollUpOrderStatus update failed:",
        expect.any(Error),
      ),
    );
  });
});

describe("striking out removed units", () => {
  // Two cards of one cart line: 2 units on the older, 3 on the newer, beside another line.
  const twoCards = () => {
    const older = card("older", { items: [line("soup", 2), line("bread", 1)] });
    const newer = card("newer", { items: [line("soup", 3)] });
    seed(older, newer);
  };
  const soup = (id: string) => local(id).items.find((l) => l.cartId === "soup")!;

  it.each<[string, number | undefined, [boolean, number], [boolean, number], string[]]>([
    // name, units, older soup [removed, quantity], newer soup [removed, quantity], archived
    ["4 units: the newer card first", 4, [false, 1], [true, 3], ["newer"]],
    ["2 units: part of the newer card", 2, [false, 2], [false, 1], []],
    ["3 units: exactly the newer card", 3, [false, 2], [true, 3], ["newer"]],
    ["every unit when none is given", undefined, [true, 2], [true, 3], ["newer"]],
    ["more than were sent: the rest ignored", 50, [true, 2], [true, 3], ["newer"]],
  ])("%s", async (_name, units, older, newer, archived) => {
    twoCards();
    await store().markItemsRemoved("order000000001", "soup", units);
    expect([soup("older").removed === true, soup("older").quantity]).toEqual(older);
    expect([soup("newer").removed === true, soup("newer").quantity]).toEqual(newer);
    expect(local("older").items[1]).toEqual(line("bread", 1));
    expect(
      store()
        .dispatches.filter((c) => c.archived)
        .map((c) => c.id),
    ).toEqual(archived);
  });

  it("writes each changed card once, in turn, with one removal time, archiving a card left bare", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date("2026-03-05T12:34:56.000Z"));
    seed(
      card("older", { items: [line("soup", 2)] }),
      card("newer", { items: [line("soup", 3), line("bread", 1)] }),
    );
    await store().markItemsRemoved("order000000001", "soup");
    expect(updates().map((w) => [w.id, Object.keys(w.body).sort()])).toEqual([
      ["newer", ["items"]],
      ["older", ["archived", "items"]],
    ]);
    const times = updates().flatMap((w) =>
      (w.body.items as DispatchLine[]).filter((l) => l.removed).map((l) => l.removedAt),
    );
    expect(times).toEqual(["2026-03-05T12:34:56.000Z", "2026-03-05T12:34:56.000Z"]);
    expect(server.rows.get("older")!.archived).toBe(true);
  });

  it("skips archived cards and lines already struck; the roll-up leaves an archived card out", async () => {
    seed(
      card("done", { items: [line("soup", 5)], archived: true }),
      card("mine", { status: "ready", items: [line("soup", 1)] }),
      card("struck", {
        status: "new",
        items: [line("soup", 4, { removed: true, removedAt: "x" })],
      }),
      card("other", { status: "ready", items: [line("bread", 1)] }),
    );
    await store().markItemsRemoved("order000000001", "soup");
    expect(updates().map((w) => w.id)).toEqual(["mine"]);
    expect(local("done").items[0].removed).toBeUndefined();
    // "struck" still counts (not archived): its new card keeps the order short of ready.
    expect(orders.updateOrderStatus).toHaveBeenCalledWith("order000000001", "in_preparation");
  });

  it("fetches the order's cards when none held locally carries the line", async () => {
    server.rows.set("remote", card("remote", { items: [line("soup", 2)] }));
    await store().markItemsRemoved("order000000001", "soup", 1);
    expect(soup("remote").quantity).toBe(1);
    expect(server.rows.get("remote")!.items[0].quantity).toBe(1);
  });

  it("keeps the local change after a refused write, and goes on after a failed fetch", async () => {
    seed(card("a", { items: [line("soup", 2)] }));
    server.fail.add("update");
    await store().markItemsRemoved("order000000001", "soup");
    expect(soup("a").removed).toBe(true);
    expect(console.error).toHaveBeenCalledWith(
      "[KitchenDispatch] markItemsRemoved failed:",
      expect.any(Error),
    );
    server.fail.add("getByOrderId");
    await expect(store().markItemsRemoved("order000000001", "bread")).resolves.toBeUndefined();
    expect(console.error).toHaveBeenCalledWith(
      "[KitchenDispatch] markItemsRemoved: backend fetch failed:",
      expect.any(Error),
    );
  });
});

describe("creating a card", () => {
  it("answers null and writes nothing for no lines", async () => {
    expect(await store().createDispatch([], { orderId: "order000000001" })).toBeNull();
    expect(await store().createDispatch(undefined, {})).toBeNull();
    expect(server.writes).toEqual([]);
  });

  it("writes the given id, a batch id and clean lines, and lists the card", async () => {
    const id = await store().createDispatch(
      [line("soup", 2, { removed: true, removedAt: "then", stationId: "st1" })],
      { orderId: "order000000001", orderNumber: "260305#0001", tableName: "T4" },
      "abcdefghij12345",
    );
    expect(id).toBe("abcdefghij12345");
    const body = server.writes[0].body;
    expect(body).toMatchObject({
      id: "abcdefghij12345",
      status: "new",
      source: "POS",
      archived: false,
      orderNumber: "260305#0001",
      tableName: "T4",
    });
    expect(body.dispatchBatchId).toMatch(/^DSP-\d{13}-[a-z0-9]{6}$/);
    expect(body.items).toEqual([{ cartId: "soup", name: "soup", quantity: 2, stationId: "st1" }]);
    expect(store().dispatches.map((c) => c.id)).toEqual(["abcdefghij12345"]);
  });

  it("answers null on a refused create and throws nothing", async () => {
    server.fail.add("create");
    expect(await store().createDispatch([line("soup", 1)], { source: "KIOSK" })).toBeNull();
    expect(console.error).toHaveBeenCalledWith(
      "[KitchenDispatch] createDispatch failed:",
      expect.any(Error),
    );
  });
});

describe("moving cards", () => {
  it("sets the status at once, writes only the status, then rolls the order up", async () => {
    seed(card("a", { status: "new" }), card("b", { status: "ready" }));
    const done = store().setStatus("a", "ready");
    expect(local("a").status).toBe("ready");
    await done;
    expect(updates()).toEqual([{ op: "update", id: "a", body: { status: "ready" } }]);
    expect(orders.updateOrderStatus).toHaveBeenCalledWith("order000000001", "ready");
  });

  it("after a refused write rolls up from the new status, then reloads the server's view", async () => {
    seed(card("a", { status: "new" }));
    server.fail.add("update");
    await store().setStatus("a", "preparing");
    await vi.waitFor(() => expect(store().isLoading).toBe(false));
    expect(local("a").status).toBe("new");
    expect(orders.updateOrderStatus).toHaveBeenCalledWith("order000000001", "in_preparation");
    expect(console.error).toHaveBeenCalledWith(
      "[KitchenDispatch] setStatus failed:",
      expect.any(Error),
    );
  });

  it("sends ready and completed cards back to preparation, then the order", async () => {
    seed(
      card("r", { status: "ready" }),
      card("c", { status: "completed" }),
      card("n", { status: "new" }),
      card("x", { status: "ready", archived: true }),
    );
    await store().rollbackToPreparing("order000000001");
    expect(updates().map((w) => [w.id, w.body.status])).toEqual([
      ["r", "preparing"],
      ["c", "preparing"],
    ]);
    expect(orders.updateOrderStatus).toHaveBeenCalledWith("order000000001", "in_preparation");
  });

  it("still moves the order with no card to send back, and goes on past a refused card", async () => {
    seed(card("n", { status: "new" }));
    await store().rollbackToPreparing("order000000001");
    expect(orders.updateOrderStatus).toHaveBeenCalledWith("order000000001", "in_preparation");

    seed(card("r1", { status: "ready" }), card("r2", { status: "ready" }));
    server.fail.add("update");
    await store().rollbackToPreparing("order000000001");
    expect([local("r1").status, local("r2").status]).toEqual(["preparing", "preparing"]);
  });

  it("throws only when the order's own status write fails", async () => {
    seed(card("r", { status: "ready" }));
    orders.updateOrderStatus.mockRejectedValue(new Error("refused"));
    await expect(store().rollbackToPreparing("order000000001")).rejects.toThrow("refused");
  });

  it("archives every live card of an order, one write each", async () => {
    seed(card("a"), card("b", { archived: true }), card("c", { orderId: "order000000002" }));
    await store().archiveByOrderId("order000000001");
    expect(updates()).toEqual([{ op: "update", id: "a", body: { archived: true } }]);
    server.fail.add("update");
    await store().archive("c");
    expect(local("c").archived).toBe(true);
  });
});

describe("loading and following other terminals", () => {
  it("keeps the list when a full load fails, and clears the loading flag", async () => {
    seed(card("a"));
    server.fail.add("getActive");
    await store().syncDispatches();
    expect(store().dispatches.map((c) => c.id)).toEqual(["a"]);
    expect(store().isLoading).toBe(false);
  });

  it("replaces a card where it stands, appends a new one and drops a deleted one", async () => {
    seed(card("a"), card("b"));
    await store().subscribeToDispatches();
    server.events!("update", { ...local("a"), status: "ready" });
    server.events!("create", card("c"));
    server.events!("delete", local("b"));
    expect(store().dispatches.map((c) => [c.id, c.status])).toEqual([
      ["a", "ready"],
      ["c", "new"],
    ]);
  });

  it("persists the newest 200 cards and revives their dates", async () => {
    const cards = Array.from({ length: 205 }, (_, i) => card(`c${i}`));
    useKitchenDispatchStore.setState({ dispatches: cards });
    // Written every few seconds rather than on every change, and at once when the page is left.
    window.dispatchEvent(new Event("pagehide"));
    const saved = JSON.parse(localStorage.getItem(KITCHEN_DISPATCH_STORAGE_KEY)!);
    expect(saved.state.dispatches).toHaveLength(200);
    expect(saved.state.dispatches[0].id).toBe("c5");
    const stored = localStorage.getItem(KITCHEN_DISPATCH_STORAGE_KEY)!;
    useKitchenDispatchStore.setState({ dispatches: [] });
    localStorage.setItem(KITCHEN_DISPATCH_STORAGE_KEY, stored);
    await useKitchenDispatchStore.persist.rehydrate();
    expect(store().dispatches[0].timestamp).toEqual(cards[5].timestamp);
    expect(store().dispatches[0].timestamp).toBeInstanceOf(Date);
  });
});
