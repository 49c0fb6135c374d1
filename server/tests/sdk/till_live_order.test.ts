// The till's live order against the data server: the debounce and the time-outs run on fake
// timers, a loopback relay stalls or slows the order writes, and a second SDK client plays
// another terminal.
import net from "node:net";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type PocketBase from "pocketbase";
import { newMember, sleep, startServer, until, type TestServer } from "./server";
import { pb } from "../../../web/shell/pb";
import { signPagesInAsBoss } from "./pagesSession";
import { useToastStore } from "../../../web/shell/providers/toast";
import { orderService } from "../../../web/pos/orders/orderService";
import { ordersApi } from "../../../web/pos/orders/ordersApi";
import { usePosStore } from "../../../web/pos/state/usePosStore";

const flags = vi.hoisted(() => ({ debounce: true }));
vi.mock("../../../web/pos/core/perfFlag", () => ({
  perfFlag: (name: string, fallback = true) =>
    name === "debouncePersist" ? flags.debounce : fallback,
}));

/** Loopback relay in front of the data server that can withhold or slow order creates. */
interface Relay {
  url: string;
  stall: boolean;
  delayMs: number;
  stalled: number;
  close(): Promise<void>;
}

const CREATE_LINE = "POST /api/collections/orders/records";
const REQUEST_LINE = /^(GET|POST|PATCH|PUT|DELETE) \//;

async function startRelay(target: string): Promise<Relay> {
  const { hostname, port } = new URL(target);
  const sockets = new Set<net.Socket>();
  const relay = { stall: false, delayMs: 0, stalled: 0 } as Relay;
  const server = net.createServer((client) => {
    const upstream = net.connect(Number(port), hostname);
    sockets.add(client).add(upstream);
    let hold: "pass" | "drop" | "delay" = "pass";
    client.on("data", (chunk) => {
      const head = chunk.toString("latin1", 0, 64);
      if (REQUEST_LINE.test(head)) {
        hold = "pass";
        if (head.startsWith(CREATE_LINE) && relay.stall) {
          hold = "drop";
          relay.stalled++;
        } else if (head.startsWith(CREATE_LINE) && relay.delayMs > 0) hold = "delay";
      }
      upstream.write(chunk);
    });
    upstream.on("data", (chunk) => {
      if (hold === "drop") return;
      if (hold === "delay") void sleep(relay.delayMs).then(() => client.write(chunk));
      else client.write(chunk);
    });
    for (const [a, b] of [
      [client, upstream],
      [upstream, client],
    ]) {
      a.on("close", () => b.destroy());
      a.on("error", () => b.destroy());
    }
  });
  await new Promise<void>((ok) => server.listen(0, "127.0.0.1", ok));
  relay.url = `http://127.0.0.1:${(server.address() as net.AddressInfo).port}`;
  relay.close = () =>
    new Promise<void>((ok) => {
      for (const s of sockets) s.destroy();
      server.close(() => ok());
    });
  return relay;
}

let server: TestServer;
let admin: PocketBase;
let other: PocketBase; // another terminal
let relay: Relay;
let stopPending: () => void;

const store = () => usePosStore.getState();
const initial = usePosStore.getState();
const burger = { id: "p-burger", name: "Burger", price: 12 };
const fries = { id: "p-fries", name: "Fries", price: 4 };

const orderCount = async () => (await admin.collection("orders").getList(1, 1)).totalItems;
const toastTitles = () => useToastStore.getState().toasts.map((t) => t.title);

/** Lets the debounce run out and waits for every save it started. */
async function settle() {
  await vi.advanceTimersByTimeAsync(500);
  await store()._flushPersist();
}

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  other = await newMember(server, admin, "olga@quenzo.test", {
    name: "Olga",
    role: "admin",
    role_key: "admin",
  });
  relay = await startRelay(server.url);
  await signPagesInAsBoss(server, admin, relay.url);
  stopPending = await store().subscribeToPendingOrders();
});

afterAll(async () => {
  stopPending();
  pb.realtime.unsubscribe();
  pb.authStore.clear();
  await relay.close();
  expect(await server.stop()).toBe(0);
});

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
  usePosStore.setState(initial, true);
  useToastStore.setState({ toasts: [] });
  flags.debounce = true;
  relay.stall = false;
  relay.delayMs = 0;
  relay.stalled = 0;
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("saving the cart", () => {
  it("five adds within 500 ms make one create, pending and unpaid, numbered by the server", async () => {
    const before = await orderCount();
    const creates = vi.spyOn(orderService, "create");
    for (let i = 0; i < 5; i++) {
      store().addToCart(burger);
      await vi.advanceTimersByTimeAsync(100);
    }
    expect(creates).not.toHaveBeenCalled();
    await settle();
    expect(creates).toHaveBeenCalledTimes(1);
    expect(await orderCount()).toBe(before + 1);
    const record = await admin.collection("orders").getOne(store().liveOrderId!);
    expect([record.items.length, record.status, record.payment_status]).toEqual([
      5,
      "pending",
      "unpaid",
    ]);
    expect(record.order_number).toMatch(/^\d{6}#\d{4}$/);
    expect(store().currentOrderNumber).toBe(record.order_number);
    expect(record.updatedBy).toBe(`Boss:${store().clientId}:%:0`);
  });

  it("without the debounce, the adds made during the create go out in one queued update", async () => {
    flags.debounce = false;
    const creates = vi.spyOn(orderService, "create");
    // The live order's saves go through the stale-write retry, which writes with ordersApi.update.
    const updates = vi.spyOn(ordersApi, "update");
    for (let i = 0; i < 5; i++) store().addToCart(burger);
    await store()._flushPersist();
    expect([creates.mock.calls.length, updates.mock.calls.length]).toEqual([1, 1]);
    const record = await admin.collection("orders").getOne(store().liveOrderId!);
    expect(record.items).toHaveLength(5);
  });

  it("a waiter alone makes an order without lines; an empty cart writes nothing", async () => {
    const before = await orderCount();
    await store()._persistLiveOrder();
    expect(await orderCount()).toBe(before);
    store().setSelectedWaiter({ id: "w1", name: "Wes" });
    await settle();
    const record = await admin.collection("orders").getOne(store().liveOrderId!);
    expect([record.items.length, record.waiter_name]).toEqual([0, "Wes"]);
  });

  it("a save of an order deleted elsewhere says so and keeps the cart for a new order", async () => {
    store().addToCart(burger);
    await settle();
    const gone = store().liveOrderId!;
    await admin.collection("orders").delete(gone);
    store().addToCart(fries);
    await settle();
    expect(toastTitles()).toContain("Order removed");
    expect(toastTitles()).not.toContain("Order not saved");
    expect(store().orderItems.map((l) => l.name)).toEqual(["Burger", "Fries"]);
    await settle();
    expect(store().liveOrderId).not.toBe(gone);
  });

  it("a stalling server gets no toast, backs off and ends with one record", async () => {
    const before = await orderCount();
    relay.stall = true;
    store().addToCart(burger);
    await vi.advanceTimersByTimeAsync(500);
    await until(() => relay.stalled === 1, "the create reached the server");
    // A create that gets no answer is not made again as another record: after the first pause
    // the same create goes again, under its id.
    await vi.advanceTimersByTimeAsync(15_000 + 1_000);
    await until(() => relay.stalled === 2, "the create went again");
    await vi.advanceTimersByTimeAsync(15_000);
    await until(() => store()._needsPersistence && !store().isPersisting, "the rerun waits");
    expect(store().liveOrderId).toBeNull();
    relay.stall = false;
    await vi.advanceTimersByTimeAsync(1_000);
    await store()._flushPersist();
    expect(toastTitles()).toEqual([]);
    expect(await orderCount()).toBe(before + 1);
    expect((await admin.collection("orders").getOne(store().liveOrderId!)).items).toHaveLength(1);
  });

  it("a checkout during the first create completes that record: one sale, one record", async () => {
    const before = await orderCount();
    relay.delayMs = 300;
    store().addToCart(burger);
    await vi.advanceTimersByTimeAsync(500);
    store().addToCart(fries);
    expect([store().isPersisting, store().liveOrderId]).toEqual([true, null]);

    const release = store()._blockPersist();
    await store()._flushPersist();
    const liveId = store().liveOrderId;
    expect(liveId).toBeTruthy();
    // The checkout route pays the live order as the server.
    await admin.collection("orders").update(liveId!, {
      items: store().orderItems,
      status: "completed",
      payment_status: "paid",
      updatedBy: `Boss:${store().clientId}`,
    });
    store().clearCart();
    release();
    await settle();

    expect(await orderCount()).toBe(before + 1);
    const record = await admin.collection("orders").getOne(liveId!);
    expect([record.items.length, record.payment_status]).toEqual([2, "paid"]);
  });

  it("holding while the first create is in flight keeps the lines added meanwhile", async () => {
    relay.delayMs = 300;
    store().addToCart(burger);
    await vi.advanceTimersByTimeAsync(500);
    store().addToCart(fries);
    store().holdOrder();
    expect(store().orderItems).toEqual([]);
    await store()._flushPersist();
    const held = await admin
      .collection("orders")
      .getFirstListItem(`updatedBy ~ "${store().clientId}"`, {
        sort: "-created",
      });
    expect(held.items.map((l: { name: string }) => l.name)).toEqual(["Burger", "Fries"]);
    expect(store().liveOrderId).toBeNull();
  });
});

describe("other terminals", () => {
  async function liveOrder() {
    store().addToCart(burger);
    await settle();
    return store().liveOrderId!;
  }

  const line = (name: string) => ({
    cartId: `c-${name}`,
    id: `p-${name}`,
    name,
    quantity: 2,
    basePrice: 3,
    totalPrice: 6,
    selectedAddons: [],
    kitchenStatus: "pending",
  });

  it("an own echo is ignored; another terminal's edit replaces the lines", async () => {
    const id = await liveOrder();
    await other.collection("orders").update(id, {
      items: [line("Ghost")],
      updatedBy: `Boss:${store().clientId}:%:0`,
    });
    await until(
      () => store().pendingOrders.find((o) => o.id === id)?.items[0]?.name === "Ghost",
      "the own echo",
    );
    expect(store().orderItems.map((l) => l.name)).toEqual(["Burger"]);

    await other.collection("orders").update(id, {
      items: [line("Soup")],
      discount_type: "$",
      discount_value: 2,
      updatedBy: "Olga:term-2:$:2",
    });
    await until(() => store().orderItems[0]?.name === "Soup", "the foreign edit");
    expect([store().discountType, store().cartDiscount]).toEqual(["$", 2]);
    expect(store().activeCollaborators[id]["term-2"].name).toBe("Olga");
  });

  it("a save another terminal overtook keeps that terminal's lines and adds this till's", async () => {
    const id = await liveOrder();
    // This till has not heard of the other terminal's write when it saves.
    stopPending();
    const read = await admin.collection("orders").getOne(id);
    await other.collection("orders").update(id, {
      items: [...read.items, line("Soup")],
      updatedBy: "Olga:term-2:%:0",
    });
    store().addToCart(fries);
    await settle();
    const names = (lines: { name: string }[]) => lines.map((l) => l.name);
    const stored = await admin.collection("orders").getOne(id);
    expect(names(stored.items)).toEqual(["Burger", "Soup", "Fries"]);
    expect(stored.total).toBe(12 + 6 + 4);
    expect(names(store().orderItems)).toEqual(["Burger", "Soup", "Fries"]);
    stopPending = await store().subscribeToPendingOrders();
  });

  it("the live order deleted on another terminal is said at once, and its lines start a new order", async () => {
    const id = await liveOrder();
    await admin.collection("orders").delete(id);
    await until(() => store().liveOrderId !== id, "the delete heard");
    expect(toastTitles()).toContain("Order removed");
    await settle();
    const fresh = store().liveOrderId;
    expect(fresh).not.toBeNull();
    expect(fresh).not.toBe(id);
    const stored = await admin.collection("orders").getOne(fresh!);
    expect(stored.items.map((l: { name: string }) => l.name)).toEqual(["Burger"]);
  });

  it("another terminal paying the live order clears the cart; an own paid echo does not", async () => {
    const id = await liveOrder();
    // Paid through a payment route, which writes the order as the server.
    await admin.collection("orders").update(id, {
      payment_status: "paid",
      updatedBy: `Boss:${store().clientId}`,
    });
    await until(() => !store().pendingOrders.some((o) => o.id === id), "the own paid echo");
    expect(store().liveOrderId).toBe(id);

    const second = (usePosStore.setState(initial, true), await liveOrder());
    await admin.collection("orders").update(second, {
      payment_status: "paid",
      status: "completed",
      updatedBy: "Olga:term-2",
    });
    await until(() => store().liveOrderId === null, "the foreign payment");
    expect(store().orderItems).toEqual([]);
  });

  it("a collaborator last seen 301 s ago is dropped at the next foreign event", async () => {
    const id = await liveOrder();
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] });
    await other.collection("orders").update(id, { updatedBy: "Olga:term-2:%:0" });
    await until(() => Boolean(store().activeCollaborators[id]?.["term-2"]), "term-2 seen");
    vi.setSystemTime(Date.now() + 301_000);
    await other.collection("orders").update(id, { updatedBy: "Pia:term-3:%:0" });
    await until(() => Boolean(store().activeCollaborators[id]?.["term-3"]), "term-3 seen");
    expect(Object.keys(store().activeCollaborators[id])).toEqual(["term-3"]);
  });
});
