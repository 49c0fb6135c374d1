// Kitchen cards on the real data server: the till's own ids, who may write what, and the cards
// an order takes out of the kitchen when it is completed, cancelled or deleted.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type PocketBase from "pocketbase";
import { failure, newMember, reached, startServer, type TestServer } from "./server";
import { pb } from "../../../web/shell/pb";
import { genPbRecordId } from "../../../web/shell/genPbRecordId";
import { kitchenDispatchesApi } from "../../../web/kds/kitchenDispatchesApi";
import { useKitchenDispatchStore } from "../../../web/kds/useKitchenDispatchStore";

let server: TestServer;
let admin: PocketBase;
let waiter: PocketBase;
let kitchen: PocketBase;
let pickup: PocketBase;
let kiosk: PocketBase;
let outsider: PocketBase;

const member = (email: string, role_key: string, grant: string[] = []) =>
  newMember(server, admin, email, {
    name: email.split("@")[0],
    role: "custom",
    role_key,
    permission_overrides: { grant, revoke: [] },
  });

const soup = [{ cartId: "cart-soup", name: "Soup", quantity: 2 }];
const newCard = (pb: PocketBase, fields: Record<string, unknown> = {}) =>
  pb.collection("kitchen_dispatches").create({
    dispatch_batch_id: "DSP-1-abcdef",
    items: soup,
    status: "new",
    source: "POS",
    archived: false,
    timestamp: new Date().toISOString(),
    ...fields,
  });
const newOrder = () => admin.collection("orders").create({ status: "sent_to_kitchen", total: 8 });
const cardOf = (id: string) => admin.collection("kitchen_dispatches").getOne(id);

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  waiter = await member("waiter@quenzo.test", "waiter");
  kitchen = await member("kitchen@quenzo.test", "kitchen");
  pickup = await member("pickup@quenzo.test", "accountant", ["sales.complete_sale", "orders.view"]);
  kiosk = await member("kiosk@quenzo.test", "accountant", ["kiosk.manage", "orders.view"]);
  outsider = await member("outsider@quenzo.test", "accountant");
  pb.baseURL = server.url;
  pb.authStore.save(waiter.authStore.token, waiter.authStore.record);
});

afterAll(async () => {
  pb.authStore.clear();
  await kitchen.realtime.unsubscribe();
  expect(await server.stop()).toBe(0);
});

describe("card ids", () => {
  it("a card made by the till under its own id reaches a kitchen subscriber under that id", async () => {
    const seen: { action: string; id: string; items: unknown }[] = [];
    const stop = await kitchen
      .collection("kitchen_dispatches")
      .subscribe("*", (e) =>
        seen.push({ action: e.action, id: e.record.id, items: e.record.items }),
      );
    const order = await newOrder();
    const id = genPbRecordId();
    const answered = await useKitchenDispatchStore
      .getState()
      .createDispatch(soup, { orderId: order.id, orderNumber: order.order_number }, id);
    expect(answered).toBe(id);
    expect(await reached(() => seen.some((e) => e.id === id))).toBe(true);
    expect(seen.find((e) => e.id === id)).toEqual({
      action: "create",
      id,
      items: soup,
    });
    const [card] = await kitchenDispatchesApi.getByOrderId(order.id);
    expect(card).toMatchObject({
      id,
      orderId: order.id,
      status: "new",
      source: "POS",
    });
    await stop();
  });

  it.each([
    ["upper-case letters", { id: "ABCDEFGHIJ12345" }, "id"],
    ["14 characters", { id: "abcdefghij1234" }, "id"],
    ["an order id that is no record id", { order_id: "order-1" }, "order_id"],
  ])("refuses %s", async (_name, fields, field) => {
    const err = await failure(newCard(waiter, fields));
    expect(err.status).toBe(400);
    expect(err.response.data[field]).toBeDefined();
  });

  it("takes an empty order id, and an order id before its order exists", async () => {
    expect((await newCard(waiter, { order_id: "" })).order_id).toBe("");
    const ahead = genPbRecordId();
    expect((await newCard(waiter, { order_id: ahead })).order_id).toBe(ahead);
  });
});

describe("who writes cards", () => {
  it("a waiter creates, a kitchen member moves the status but not the lines, nobody deletes", async () => {
    const card = await newCard(waiter, { order_id: genPbRecordId() });
    await kitchen.collection("kitchen_dispatches").update(card.id, { status: "preparing" });
    for (const body of [
      { items: [] },
      { items: [{ cartId: "x", name: "Cake", quantity: 9 }] },
      { status: "ready", note: "extra" },
      { order_id: "" },
    ]) {
      const err = await failure(kitchen.collection("kitchen_dispatches").update(card.id, body));
      expect([403, 404]).toContain(err.status);
    }
    const stored = await cardOf(card.id);
    expect([stored.status, stored.items, stored.note, stored.order_id]).toEqual([
      "preparing",
      soup,
      "",
      card.order_id,
    ]);
    await kitchen.collection("kitchen_dispatches").update(card.id, { archived: true });
    expect((await cardOf(card.id)).archived).toBe(true);

    for (const who of [waiter, kitchen, pickup]) {
      const err = await failure(who.collection("kitchen_dispatches").delete(card.id));
      expect([403, 404]).toContain(err.status);
    }
    expect((await cardOf(card.id)).id).toBe(card.id);
    expect([400, 403]).toContain((await failure(newCard(kitchen))).status);
  });

  it("a waiter strikes lines; a kiosk approver creates; a pickup member sends a card back", async () => {
    const card = await newCard(kiosk, { source: "KIOSK", status: "ready" });
    const struck = [{ ...soup[0], removed: true, removedAt: new Date().toISOString() }];
    await waiter.collection("kitchen_dispatches").update(card.id, { items: struck });
    await pickup.collection("kitchen_dispatches").update(card.id, { status: "preparing" });
    const err = await failure(
      pickup.collection("kitchen_dispatches").update(card.id, { note: "x" }),
    );
    expect([403, 404]).toContain(err.status);
    const stored = await cardOf(card.id);
    expect([stored.status, stored.source, stored.items]).toEqual(["preparing", "KIOSK", struck]);
  });

  it("a member without kitchen or order rights neither sees nor makes cards", async () => {
    await newCard(waiter);
    expect((await outsider.collection("kitchen_dispatches").getList(1, 10)).items).toEqual([]);
    expect([400, 403]).toContain((await failure(newCard(outsider))).status);
  });

  it("a kitchen member writes the roll-up's order fields", async () => {
    const order = await newOrder();
    await kitchen
      .collection("orders")
      .update(order.id, { status: "in_preparation", queue_number: "auto" });
    // The terminal's clock is years off; the call is stamped by the server's.
    const before = Date.now();
    await kitchen.collection("orders").update(order.id, {
      status: "ready",
      queue_called_at: "2001-01-01T00:00:00.000Z",
    });
    const after = Date.now();
    const stored = await admin.collection("orders").getOne(order.id);
    expect(stored.status).toBe("ready");
    expect(stored.queue_number).toMatch(/^\d{3}$/);
    const called = new Date(stored.queue_called_at).getTime();
    expect(called).toBeGreaterThanOrEqual(before - 1000);
    expect(called).toBeLessThanOrEqual(after + 1000);
    // Sent back as it stands (another form of the same moment), it is no new call.
    await kitchen.collection("orders").update(order.id, {
      queue_called_at: new Date(called).toISOString(),
      note: "echo",
    });
    expect((await admin.collection("orders").getOne(order.id)).queue_called_at).toBe(
      stored.queue_called_at,
    );
  });

  it.each([
    ["completed", "ready"],
    ["completed", "in_preparation"],
    ["cancelled", "sent_to_kitchen"],
    ["refunded", "ready"],
  ])("a roll-up never takes a %s order back to %s", async (closed, kitchenState) => {
    const order = await admin.collection("orders").create({
      status: closed,
      total: 8,
      completed_at: "2026-01-02 10:00:00.000Z",
    });
    const written = await kitchen.collection("orders").update(order.id, {
      status: kitchenState,
      completed_at: "2001-01-01T00:00:00.000Z",
    });
    expect(written.status).toBe(closed);
    const stored = await admin.collection("orders").getOne(order.id);
    expect([stored.status, stored.completed_at]).toEqual([closed, "2026-01-02 10:00:00.000Z"]);
  });

  it("an order handed over is completed at the server's moment, not the terminal's", async () => {
    const order = await newOrder();
    const before = Date.now();
    await kitchen.collection("orders").update(order.id, {
      status: "completed",
      completed_at: "2001-01-01T00:00:00.000Z",
    });
    const done = new Date((await admin.collection("orders").getOne(order.id)).completed_at);
    expect(done.getTime()).toBeGreaterThanOrEqual(before - 1000);
    expect(done.getTime()).toBeLessThanOrEqual(Date.now() + 1000);
  });
});

describe("an order's end takes its cards out of the kitchen", () => {
  type Seen = {
    collection: string;
    action: string;
    id: string;
    status?: string;
    archived?: boolean;
  };
  const seen: Seen[] = [];

  beforeAll(async () => {
    const push = (collection: string) => (e: { action: string; record: Record<string, any> }) =>
      seen.push({
        collection,
        action: e.action,
        id: e.record.id,
        status: e.record.status,
        archived: e.record.archived,
      });
    await kitchen.collection("orders").subscribe("*", push("orders"));
    await kitchen.collection("kitchen_dispatches").subscribe("*", push("cards"));
  });

  it.each([
    ["completed", (id: string) => admin.collection("orders").update(id, { status: "completed" })],
    ["cancelled", (id: string) => admin.collection("orders").update(id, { status: "cancelled" })],
    ["deleted", (id: string) => admin.collection("orders").delete(id)],
  ])("when it is %s, its cards are archived and kept, after the order's event", async (_n, end) => {
    const order = await newOrder();
    const other = await newOrder();
    const a = await newCard(waiter, { order_id: order.id });
    const b = await newCard(waiter, { order_id: order.id, status: "ready" });
    const untouched = await newCard(waiter, { order_id: other.id });
    await reached(() => seen.some((e) => e.id === untouched.id));
    seen.length = 0;

    await end(order.id);
    expect(await reached(() => seen.filter((e) => e.collection === "cards").length === 2)).toBe(
      true,
    );
    expect(seen.map((e) => [e.collection, e.id])).toEqual([
      ["orders", order.id],
      ["cards", a.id],
      ["cards", b.id],
    ]);
    expect(seen.slice(1).every((e) => e.action === "update" && e.archived === true)).toBe(true);
    for (const card of [a, b]) expect((await cardOf(card.id)).archived).toBe(true);
    expect((await cardOf(b.id)).status).toBe("ready");
    expect((await cardOf(untouched.id)).archived).toBe(false);
  });
});

describe("the kitchen's full load", () => {
  it("brings the live cards of the last 12 hours, oldest first", async () => {
    const now = Date.now();
    const at = (hoursAgo: number) => new Date(now - hoursAgo * 3600_000).toISOString();
    const order = genPbRecordId();
    const old = await newCard(waiter, { order_id: order, timestamp: at(13) });
    const first = await newCard(waiter, { order_id: order, timestamp: at(2) });
    const second = await newCard(waiter, { order_id: order, timestamp: at(1) });
    const gone = await newCard(waiter, {
      order_id: order,
      timestamp: at(1),
      archived: true,
    });
    const ids = (await kitchenDispatchesApi.getActive(new Date(now))).map((c) => c.id);
    expect(ids.indexOf(first.id)).toBeLessThan(ids.indexOf(second.id));
    expect(ids.indexOf(first.id)).toBeGreaterThanOrEqual(0);
    expect(ids).not.toContain(old.id);
    expect(ids).not.toContain(gone.id);
  });
});
