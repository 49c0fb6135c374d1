import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type PocketBase from "pocketbase";
import type { RecordModel } from "pocketbase";
import { failure, newMember, post, startServer, type TestServer } from "./server";

// Kiosk orders, their approval into till orders, and online orders handled once.
let server: TestServer;
let admin: PocketBase;
let kiosk: PocketBase;
let cashier: PocketBase;
let cashier2: PocketBase;

const line = {
  id: "soup",
  name: "Soup",
  quantity: 2,
  basePrice: 5,
  totalPrice: 10,
};

const kioskOrder = (pb: PocketBase = kiosk, fields: Record<string, unknown> = {}) =>
  pb.collection("kiosk_orders").create({
    items: [line],
    total: 9,
    subtotal: 10,
    discount: 1,
    tax: 0,
    status: "pending",
    order_type: "takeaway",
    timestamp: new Date().toISOString(),
    ...fields,
  });

// What the till's approval writes: the order keeps the kiosk order's number.
const approve = (pb: PocketBase, number: string) =>
  pb.collection("orders").create({
    items: [line],
    subtotal: 10,
    discount: 0,
    total: 10,
    status: "sent_to_kitchen",
    payment_status: "unpaid",
    source: "KIOSK",
    order_number: number,
  });

const settle = <T>(promises: Promise<T>[]) => Promise.allSettled(promises);
const statusOf = (r: PromiseSettledResult<unknown>) =>
  r.status === "fulfilled" ? 200 : (r.reason as { status: number }).status;

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  // The kiosk terminal's account: a role made in the roles dialog with two rights.
  await admin.collection("roles").create({
    key: "kiosk_terminal",
    name: "Kiosk terminal",
    grants: ["kiosk.manage", "products.items.view"],
  });
  kiosk = await newMember(server, admin, "kiosk@quenzo.test", {
    name: "kiosk",
    role: "custom",
    role_key: "kiosk_terminal",
  });
  const cashierRole = { role: "custom", role_key: "cashier" };
  cashier = await newMember(server, admin, "cashier@quenzo.test", {
    name: "c1",
    ...cashierRole,
  });
  cashier2 = await newMember(server, admin, "cashier2@quenzo.test", {
    name: "c2",
    ...cashierRole,
  });
});

afterAll(async () => {
  expect(await server.stop()).toBe(0);
});

describe("the kiosk member", () => {
  it("creates pending kiosk orders numbered by the server, and reads no order of anyone", async () => {
    const made = await kioskOrder();
    expect(made.kiosk_order_number).toMatch(/^\d{6}#K\d{4}$/);
    expect(made).toMatchObject({
      status: "pending",
      order_number: "",
      subtotal: 10,
      discount: 1,
    });

    for (const refused of [
      () => kioskOrder(kiosk, { status: "approved" }),
      () => kioskOrder(kiosk, { order_number: "260101#0001" }),
      () => approve(kiosk, made.kiosk_order_number),
    ])
      expect([400, 403]).toContain((await failure(refused())).status);

    await admin.collection("customers").create({ name: "Ada", phone: "555" });
    await admin.collection("orders").create({ order_number: "260101#0001", total: 3 });
    const online = await admin
      .collection("cloud_orders")
      .create({ cloud_id: "c-unseen", status: "pending" });
    for (const collection of ["kiosk_orders", "orders", "customers", "cloud_orders"])
      expect(await kiosk.collection(collection).getFullList()).toEqual([]);
    expect((await failure(kiosk.collection("kiosk_orders").getOne(made.id))).status).toBe(404);
    expect((await failure(kiosk.collection("cloud_orders").getOne(online.id))).status).toBe(404);
    expect([403, 404]).toContain(
      (await failure(kiosk.collection("kiosk_orders").update(made.id, { note: "x" }))).status,
    );
    expect([403, 404]).toContain(
      (await failure(kiosk.collection("kiosk_orders").delete(made.id))).status,
    );

    // The staff still see them.
    expect((await cashier.collection("kiosk_orders").getOne(made.id)).id).toBe(made.id);
    expect((await cashier.collection("customers").getFullList()).length).toBeGreaterThan(0);
    expect((await cashier.collection("cloud_orders").getOne(online.id)).id).toBe(online.id);
  });

  it("gets 50 distinct numbers from 50 creates at once", async () => {
    const made = await Promise.all(Array.from({ length: 50 }, () => kioskOrder()));
    expect(new Set(made.map((k) => k.kiosk_order_number)).size).toBe(50);
  });
});

describe("approving a kiosk order", () => {
  it("gives one order when two tills approve at once, keeping the kiosk's figures", async () => {
    const k = await kioskOrder();
    const results = await settle([
      approve(cashier, k.kiosk_order_number),
      approve(cashier2, k.kiosk_order_number),
    ]);
    expect(results.map(statusOf).sort()).toEqual([200, 409]);
    const rejected = results.find((r) => r.status === "rejected") as PromiseRejectedResult;
    expect(rejected.reason.response.data.error).toBe("kiosk_order_not_pending");

    const orders = await admin.collection("orders").getFullList({
      filter: admin.filter("order_number = {:n}", { n: k.kiosk_order_number }),
    });
    expect(orders).toHaveLength(1);
    expect(orders[0]).toMatchObject({
      source: "KIOSK",
      subtotal: 10,
      discount: 1,
      total: 9,
    });
    const stored = await admin.collection("kiosk_orders").getOne(k.id);
    expect(stored).toMatchObject({
      status: "approved",
      order_number: k.kiosk_order_number,
    });

    // The page's own update after the order is a no-op; anything else is refused.
    const again = await cashier
      .collection("kiosk_orders")
      .update(k.id, { status: "approved", order_number: k.kiosk_order_number });
    expect(again.updated).toBe(stored.updated);
    const refusals: [Record<string, unknown>, number, string][] = [
      [{ status: "pending" }, 409, "already_approved"],
      [{ status: "approved", order_number: "260101#0009" }, 409, "already_approved"],
    ];
    for (const [body, status, code] of refusals) {
      const e = await failure(cashier.collection("kiosk_orders").update(k.id, body));
      expect([e.status, e.response.data.error]).toEqual([status, code]);
    }
    const deleted = await failure(cashier.collection("kiosk_orders").delete(k.id));
    expect([deleted.status, deleted.response.data.error]).toEqual([409, "kiosk_order_approved"]);
  });

  it("lets a pending one only turn approved with an order number", async () => {
    const k = await kioskOrder();
    for (const body of [{ note: "changed" }, { status: "approved" }, { total: 0 }]) {
      const e = await failure(cashier.collection("kiosk_orders").update(k.id, body));
      expect([e.status, e.response.data.error]).toEqual([400, "invalid_kiosk_update"]);
    }
    const done = await cashier
      .collection("kiosk_orders")
      .update(k.id, { status: "approved", order_number: "X1", total: 0 });
    expect(done).toMatchObject({
      status: "approved",
      order_number: "X1",
      total: 9,
    });
  });

  it("gives one outcome when an approval races a cancel", async () => {
    for (let round = 0; round < 5; round++) {
      const k = await kioskOrder();
      const [order, cancel] = await settle<RecordModel | boolean>([
        approve(cashier, k.kiosk_order_number),
        cashier2.collection("kiosk_orders").delete(k.id),
      ]);
      const orders = await admin.collection("orders").getFullList({
        filter: admin.filter("order_number = {:n}", {
          n: k.kiosk_order_number,
        }),
      });
      if (cancel.status === "fulfilled") {
        expect(statusOf(order)).toBe(409);
        expect(orders).toHaveLength(0);
      } else {
        expect(statusOf(cancel)).toBe(409);
        expect(orders).toHaveLength(1);
      }
    }
  });
});

describe("a kiosk submission", () => {
  const submit = (clientId: string, order: Record<string, unknown> = {}) =>
    post(kiosk, "/api/kiosk/submit", {
      clientId,
      order: {
        items: [line],
        total: 9,
        subtotal: 10,
        discount: 1,
        tax: 0,
        order_type: "takeaway",
        timestamp: new Date().toISOString(),
        ...order,
      },
    });
  const pendingWith = (clientId: string) =>
    admin.collection("kiosk_orders").getFullList({ filter: `client_id = "${clientId}"` });

  it("sent twice with one client id, at once or as a retry, makes one pending order", async () => {
    const clientId = "kiosk-session-0001-abc";
    const [a, b] = await Promise.all([submit(clientId), submit(clientId)]);
    const again = await submit(clientId);
    for (const answer of [a, b, again]) expect(answer.status).toBe(200);
    expect([a, b, again].map((r) => r.body.duplicate).sort()).toEqual([false, true, true]);
    const ids = new Set([a, b, again].map((r) => r.body.order.id));
    expect(ids.size).toBe(1);
    expect(a.body.order).toMatchObject({ status: "pending", order_number: "" });
    expect(a.body.order.kiosk_order_number).toMatch(/^\d{6}#K\d{4}$/);
    expect(await pendingWith(clientId)).toHaveLength(1);
    // Another cart is another submission.
    expect((await submit("kiosk-session-0001-def")).body.duplicate).toBe(false);
  });

  it.each([
    ["a short client id", { clientId: "abc" }],
    ["a client id with a quote", { clientId: 'abcdefgh"' }],
    ["no order", { clientId: "kiosk-session-0002", order: null }],
  ])("refuses %s", async (_, body) => {
    expect((await post(kiosk, "/api/kiosk/submit", body)).status).toBe(400);
  });

  it("keeps the kiosk's own limits: pending only, no number, the kiosk right", async () => {
    const made = await submit("kiosk-session-0003", {
      status: "approved",
      order_number: "260101#0009",
    });
    expect(made.body.order).toMatchObject({
      status: "pending",
      order_number: "",
    });
    const waiter = await newMember(server, admin, "waiter-k@quenzo.test", {
      name: "w",
      role: "custom",
      role_key: "waiter",
    });
    expect([403, 400]).toContain(
      (
        await post(waiter, "/api/kiosk/submit", {
          clientId: "kiosk-session-0004",
          order: {},
        })
      ).status,
    );
    expect(await pendingWith("kiosk-session-0004")).toEqual([]);
  });

  it("counts the guest's promotions once when the till approves the order", async () => {
    const promo = await admin
      .collection("promotions")
      .create({ name: "Soup day", type: "coupon", usage_limit: 10 });
    const sent = await submit("kiosk-session-0005", {
      applied_promotions: [{ promotionId: promo.id, discountAmount: 1 }],
    });
    const number = sent.body.order.kiosk_order_number;
    const results = await settle([approve(cashier, number), approve(cashier2, number)]);
    expect(results.map(statusOf).sort()).toEqual([200, 409]);
    const order = (
      results.find((r) => r.status === "fulfilled") as PromiseFulfilledResult<{
        id: string;
      }>
    ).value;
    expect((await admin.collection("orders").getOne(order.id)).applied_promotions).toEqual([
      { promotionId: promo.id, discountAmount: 1 },
    ]);
    expect((await admin.collection("promotions").getOne(promo.id)).usage_count).toBe(1);
    const uses = await admin
      .collection("promotion_usages")
      .getFullList({ filter: `promotion_id = "${promo.id}"` });
    expect(uses.map((u) => [u.order_id, u.session_id])).toEqual([[order.id, "kiosk-session-0005"]]);
  });
});

describe("online orders", () => {
  it("makes one till order from 20 creates with one cloud_order_id", async () => {
    const results = await settle(
      Array.from({ length: 20 }, (_, i) =>
        (i % 2 ? cashier : cashier2).collection("orders").create({
          total: 12,
          status: "pending",
          source: "ONLINE",
          cloud_order_id: "cloud-42",
        }),
      ),
    );
    expect(results.filter((r) => r.status === "fulfilled")).toHaveLength(1);
    for (const r of results.filter((r) => r.status === "rejected"))
      expect((r as PromiseRejectedResult).reason.response.data.error).toBe("cloud_order_exists");
    const orders = await admin
      .collection("orders")
      .getFullList({ filter: 'cloud_order_id = "cloud-42"' });
    expect(orders).toHaveLength(1);
    expect(orders[0].order_number).toMatch(/^\d{6}#N\d{4}$/);
  });

  it("lets only a member who may take a sale accept or reject a queue row", async () => {
    await admin.collection("roles").create({
      key: "order_viewer",
      name: "Order viewer",
      grants: ["orders.view"],
    });
    const viewer = await newMember(server, admin, "viewer@quenzo.test", {
      name: "v",
      role: "custom",
      role_key: "order_viewer",
    });
    const row = await admin
      .collection("cloud_orders")
      .create({ cloud_id: "c-right", status: "pending" });
    for (const change of [
      { status: "mirrored", pos_order_id: "o1" },
      { status: "rejected", note: "no" },
      { pos_order_id: "o2" },
    ]) {
      const e = await failure(viewer.collection("cloud_orders").update(row.id, change));
      expect([e.status, e.response.data.error]).toEqual([403, "forbidden"]);
    }
    expect(await admin.collection("cloud_orders").getOne(row.id)).toMatchObject({
      status: "pending",
      pos_order_id: "",
      note: "",
    });
    // What the delivery page notes after a push is not a handling.
    await viewer.collection("cloud_orders").update(row.id, { last_pushed_status: "ready" });
    await cashier
      .collection("cloud_orders")
      .update(row.id, { status: "mirrored", pos_order_id: "o1" });
    expect(await admin.collection("cloud_orders").getOne(row.id)).toMatchObject({
      status: "mirrored",
      pos_order_id: "o1",
      last_pushed_status: "ready",
    });
  });

  it("lets a queue row leave pending once, the poller's writes passing", async () => {
    const row = await admin
      .collection("cloud_orders")
      .create({ cloud_id: "c-once", status: "pending" });
    const mark = (pb: PocketBase) =>
      pb.collection("cloud_orders").update(row.id, { status: "mirrored", pos_order_id: "o1" });
    const results = await settle([mark(cashier), mark(cashier2)]);
    expect(results.map(statusOf).sort()).toEqual([200, 409]);
    const e = await failure(
      cashier.collection("cloud_orders").update(row.id, { status: "rejected", note: "" }),
    );
    expect([e.status, e.response.data.error]).toEqual([409, "already_handled"]);
    await cashier.collection("cloud_orders").update(row.id, { last_pushed_status: "accepted" });
    await admin.collection("cloud_orders").update(row.id, { status: "mirrored", note: "poll" });
    expect(await admin.collection("cloud_orders").getOne(row.id)).toMatchObject({
      status: "mirrored",
      last_pushed_status: "accepted",
      note: "poll",
    });
  });
});
