import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type PocketBase from "pocketbase";
import { client, failure, newMember, post, startServer, until, type TestServer } from "./server";
import { signInMembers } from "./fixtures";

// Orders, their numbers and money as the server gives them.
let server: TestServer;
let admin: PocketBase;
let cashier: PocketBase;
let cashier2: PocketBase;
let manager: PocketBase;
let settingsId: string;
let soup: string; // the catalogue's Soup, at the lines' price

const allocate = (pb: PocketBase, source: string, stamp: string) =>
  post(pb, "/api/orders/allocate-number", { source, stamp });

const line = (name: string, extra: Record<string, unknown> = {}) => ({
  id: name,
  productId: soup,
  name,
  quantity: 1,
  basePrice: 10,
  totalPrice: 10,
  ...extra,
});

const order = (pb: PocketBase, fields: Record<string, unknown> = {}) =>
  pb
    .collection("orders")
    .create({ items: [line("soup")], total: 10, status: "pending", ...fields });

const setCounters = (orderCounters: unknown) =>
  admin.collection("settings").update(settingsId, { orderCounters });

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  ({ cashier, cashier2, manager } = await signInMembers(server, admin, {
    cashier: { email: "cashier@quenzo.test", name: "cashier", role_key: "cashier" },
    cashier2: { email: "cashier2@quenzo.test", name: "cashier", role_key: "cashier" },
    manager: { email: "manager@quenzo.test", name: "manager", role_key: "manager" },
  }));
  settingsId = (await admin.collection("settings").getFullList())[0].id;
  soup = (await admin.collection("products").create({ name: "Soup", price: 10 })).id;
});

afterAll(async () => {
  expect(await server.stop()).toBe(0);
});

describe("allocate-number", () => {
  it("follows the day rule for stamp 260305", async () => {
    const next = async (source: string, stamp = "260305") =>
      (await allocate(cashier, source, stamp)).body.orderNumber;
    expect(await next("POS")).toBe("260305#0001");
    expect(await next("KIOSK")).toBe("260305#K0001");
    expect(await next("ONLINE")).toBe("260305#N0001");

    await admin.collection("orders").create({ order_number: "260305#0007" });
    await admin.collection("orders").create({ order_number: "260305#K0012", source: "KIOSK" });
    await setCounters({ POS: { date: "260305", seq: 9 } });
    expect(await next("POS")).toBe("260305#0010");
    await setCounters({ POS: { date: "260304", seq: 9 } });
    expect(await next("POS")).toBe("260305#0008");

    // Kiosk numbers count the kiosk's own records and the orders made from them.
    expect(await next("KIOSK")).toBe("260305#K0013");
    await admin.collection("kiosk_orders").create({ kiosk_order_number: "260305#K0040" });
    expect(await next("KIOSK")).toBe("260305#K0041");

    await setCounters({ POS: { date: "260305", seq: 10249 } });
    expect(await next("POS")).toBe("260305#10250");
    const stored = (await admin.collection("settings").getOne(settingsId)).orderCounters;
    expect(stored).toEqual({ POS: { date: "260305", seq: 10250 } });
  });

  it("sends the settings' whole stored record in its event", async () => {
    await setCounters({ KIOSK: { date: "260307", seq: 4 } });
    const heard: Record<string, unknown>[] = [];
    await admin.collection("settings").subscribe(settingsId, (e) => heard.push(e.record));
    const number = (await allocate(cashier, "POS", "260307")).body.orderNumber;
    await until(() => heard.length > 0, "the settings event");
    await admin.realtime.unsubscribe();
    const stored = await admin.collection("settings").getOne(settingsId);
    expect(number).toBe("260307#0001");
    expect(heard).toEqual([stored]);
    expect(stored.orderCounters).toEqual({
      KIOSK: { date: "260307", seq: 4 },
      POS: { date: "260307", seq: 1 },
    });
  });

  it("takes the numeric maximum, #10000 above #9999", async () => {
    await setCounters({});
    await admin.collection("orders").create({ order_number: "260306#9999" });
    await admin.collection("orders").create({ order_number: "260306#10000" });
    expect((await allocate(cashier, "POS", "260306")).body.orderNumber).toBe("260306#10001");
  });

  it.each([
    ["an unknown source", { source: "pos", stamp: "260305" }, "invalid_source"],
    ["no source", { stamp: "260305" }, "invalid_source"],
    ["a stamp that is no date", { source: "POS", stamp: "261332" }, "invalid_stamp"],
    ["a stamp of letters", { source: "POS", stamp: "26O305" }, "invalid_stamp"],
    ["a stamp as a number", { source: "POS", stamp: 260305 }, "invalid_stamp"],
  ])("refuses %s with 400 naming it", async (_, body, code) => {
    const out = await post(cashier, "/api/orders/allocate-number", body);
    expect(out.status).toBe(400);
    expect(out.body.error).toBe(code);
  });

  it("refuses a malformed body and a caller without a sign-in", async () => {
    const malformed = await cashier
      .send("/api/orders/allocate-number", {
        method: "POST",
        body: "{not json",
        headers: { "Content-Type": "application/json" },
      })
      .catch((e) => e);
    expect(malformed.status).toBe(400);
    expect((await allocate(client(server), "POS", "260305")).status).toBe(403);
  });

  it("gives two clients at once every number once", async () => {
    const run = (pb: PocketBase) => [
      ...Array.from({ length: 50 }, () => allocate(pb, "POS", "260401")),
      ...Array.from({ length: 10 }, () => allocate(pb, "KIOSK", "260401")),
    ];
    const out = await Promise.all([...run(cashier), ...run(cashier2)]);
    const numbers = out.map((o) => o.body.orderNumber as string);
    const pos = numbers.filter((n) => !n.includes("#K")).sort();
    const kiosk = numbers.filter((n) => n.includes("#K")).sort();
    const seq = (n: number, prefix: string) => "260401#" + prefix + String(n + 1).padStart(4, "0");
    expect(pos).toEqual(Array.from({ length: 100 }, (_, i) => seq(i, "")));
    expect(kiosk).toEqual(Array.from({ length: 20 }, (_, i) => seq(i, "K")));
  });

  it("still numbers without a settings record, writing no counter", async () => {
    const probe = await server.admin();
    const before = await probe.collection("settings").getFullList();
    await probe.collection("settings").delete(before[0].id);
    expect((await allocate(cashier, "ONLINE", "260305")).body.orderNumber).toBe("260305#N0001");
    expect(await probe.collection("settings").getFullList()).toHaveLength(0);
  });
});

describe("orders", () => {
  it("numbers an order created without one and refuses a used number naming it", async () => {
    const made = await order(cashier, {
      order_number: "PENDING",
      source: "ONLINE",
    });
    expect(made.order_number).toMatch(/^\d{6}#N\d{4}$/);
    const err = await failure(order(cashier, { order_number: made.order_number }));
    expect(err.status).toBe(400);
    expect(err.response.data.order_number.code).toBe("validation_not_unique");
  });

  it("answers a retried create with the stored order", async () => {
    const id = "retriedorder001";
    const first = await order(cashier, { id, total: 12 });
    const again = await order(cashier, { id, total: 99 });
    expect(again.id).toBe(id);
    expect(again.order_number).toBe(first.order_number);
    expect(again.total).toBe(12);
  });

  it("refuses an unknown status naming it", async () => {
    const err = await failure(order(cashier, { status: "eaten" }));
    expect(err.status).toBe(400);
    expect(Object.keys(err.response.data)).toEqual(["status"]);
  });

  it("gives 'auto' queue numbers once each to two clients at once", async () => {
    const write = async (pb: PocketBase, i: number) => {
      const o = await order(pb, { note: "q" + i });
      return (await pb.collection("orders").update(o.id, { queue_number: "auto" })).queue_number;
    };
    const out = await Promise.all([
      ...Array.from({ length: 10 }, (_, i) => write(cashier, i)),
      ...Array.from({ length: 10 }, (_, i) => write(cashier2, i)),
    ]);
    expect(out.sort()).toEqual(
      Array.from({ length: 20 }, (_, i) => String(i + 1).padStart(3, "0")),
    );
  });

  it("keeps the server's fields: creator, cost of goods, profit, edit marks", async () => {
    const product = await admin
      .collection("products")
      .create({ name: "Steak", price: 20, cost_price: 7.5 });
    const made = await order(cashier, {
      items: [line("Steak", { productId: product.id, quantity: 2, basePrice: 20, totalPrice: 40 })],
      total: 40,
      total_cogs: 1,
      created_by: "someone",
      is_edited: true,
      loyalty_points_earned: 500,
    });
    expect(made).toMatchObject({
      created_by: cashier.authStore.record!.id,
      total_cogs: 15,
      gross_profit: 25,
      profit_margin: 62.5,
      is_edited: false,
      loyalty_points_earned: 0,
    });
    const edited = await manager.collection("orders").update(made.id, {
      updatedBy: "manager:terminal-1:order_edit",
      order_number: "260101#0001",
      total: 50,
    });
    expect(edited).toMatchObject({
      order_number: made.order_number,
      is_edited: true,
      last_edited_by: "manager",
      gross_profit: 35,
    });
    expect(edited.last_edited_at).not.toBe("");
  });

  it("lets a cashier neither cancel nor delete an order; a manager may", async () => {
    const made = await order(cashier);
    const cancel = await failure(
      cashier.collection("orders").update(made.id, { status: "cancelled" }),
    );
    expect(cancel.status).toBe(403);
    expect([403, 404]).toContain(
      (await failure(cashier.collection("orders").delete(made.id))).status,
    );
    expect((await admin.collection("orders").getOne(made.id)).status).toBe("pending");
    await manager.collection("orders").update(made.id, { status: "cancelled" });
    await manager.collection("orders").delete(made.id);
  });

  it("takes its payments and prints with it when deleted", async () => {
    const made = await order(cashier, { total: 30 });
    await admin.collection("payments").create({ order_id: made.id, amount: 30, method: "cash" });
    await cashier.collection("receipt_prints").create({ order_id: made.id, ordinal: 1, ok: true });
    await manager.collection("orders").delete(made.id);
    for (const c of ["payments", "receipt_prints"])
      expect(
        await admin.collection(c).getFullList({ filter: `order_id = "${made.id}"` }),
      ).toHaveLength(0);
  });
});

describe("payments", () => {
  it("two clients each paying 10 on an order of 30 leave it partial with 20 paid", async () => {
    const made = await order(cashier, { total: 30 });
    const pay = async (pb: PocketBase) => {
      // The payment is the server's record (a payment route's), the recompute the client's.
      const p = await admin.collection("payments").create({
        order_id: made.id,
        amount: 10,
        method: "cash",
        balance: 999,
      });
      expect(p.balance).toBe(10);
      return post(pb, "/api/orders/recalc-payments", { orderId: made.id });
    };
    const answers = await Promise.all([pay(cashier), pay(cashier2)]);
    expect(answers.map((a) => a.status)).toEqual([200, 200]);
    expect(await admin.collection("orders").getOne(made.id)).toMatchObject({
      amount_paid: 20,
      balance: 10,
      payment_status: "partial",
    });
  });

  it.each([
    [[10, 20], 0, "paid", 0],
    [[10, 25], 0, "paid", -5],
    [[], 0, "unpaid", 30],
    [[30], 5, "partial", 5],
    [[30, 5], 5, "paid", 0],
  ])(
    "payments %j of an order of 30 with a tip of %d make it %s with balance %d",
    async (amounts, tip, status, balance) => {
      const made = await order(cashier, { total: 30, tip });
      for (const amount of amounts)
        await admin.collection("payments").create({ order_id: made.id, amount, method: "card" });
      const out = await post(cashier, "/api/orders/recalc-payments", {
        orderId: made.id,
      });
      expect(out.body).toEqual({
        amountPaid: amounts.reduce((a, b) => a + b, 0),
        balance,
        paymentStatus: status,
      });
    },
  );

  it("answers a missing order with 404 and a missing id with 400", async () => {
    expect(
      (
        await post(cashier, "/api/orders/recalc-payments", {
          orderId: "nosuchorder0000",
        })
      ).status,
    ).toBe(404);
    expect((await post(cashier, "/api/orders/recalc-payments", {})).status).toBe(400);
  });

  it("keeps payment edits and deletes to their rights", async () => {
    const made = await order(cashier, { total: 5 });
    const p = await admin
      .collection("payments")
      .create({ order_id: made.id, amount: 5, method: "cash" });
    expect(
      (await failure(cashier.collection("payments").create({ order_id: made.id, amount: 5 })))
        .status,
    ).toBe(403);
    expect([403, 404]).toContain(
      (await failure(cashier.collection("payments").update(p.id, { amount: 1 }))).status,
    );
    expect([403, 404]).toContain(
      (await failure(cashier.collection("payments").delete(p.id))).status,
    );
  });
});

describe("delete-empty-held", () => {
  it("deletes held orders without lines or payments, keeping excludeId", async () => {
    const empty = await order(cashier, { items: [] });
    const kept = await order(cashier, { items: [] });
    const withLine = await order(cashier);
    const withPayment = await order(cashier, { items: [] });
    await admin.collection("payments").create({ order_id: withPayment.id, amount: 1 });
    const done = await order(cashier, { items: [], status: "completed" });
    const owner = await newMember(server, admin, "owner@quenzo.test", {
      role: "custom",
      role_key: "owner",
    });
    const out = await post(owner, "/api/orders/delete-empty-held", {
      excludeId: kept.id,
    });
    expect(out.status).toBe(200);
    expect(out.body.deleted).toBeGreaterThanOrEqual(1);
    await expect(admin.collection("orders").getOne(empty.id)).rejects.toMatchObject({
      status: 404,
    });
    for (const o of [kept, withLine, withPayment, done])
      await admin.collection("orders").getOne(o.id);
  });

  it("needs orders.delete_empty_held", async () => {
    const out = await post(cashier, "/api/orders/delete-empty-held", {
      excludeId: "",
    });
    expect(out).toMatchObject({ status: 403, body: { error: "forbidden" } });
  });
});

describe("logs and kiosk orders", () => {
  it("records the signed-in user on prints and pager events, raises print_count by one", async () => {
    const made = await order(cashier);
    const print = await cashier
      .collection("receipt_prints")
      .create({ order_id: made.id, user: "x", user_name: "Mallory" });
    expect(print).toMatchObject({
      user: cashier.authStore.record!.id,
      user_name: "cashier",
    });
    const event = await cashier
      .collection("pager_events")
      .create({ action: "assigned", pager_number: "4" });
    expect(event.user).toBe(cashier.authStore.record!.id);
    await cashier.collection("orders").update(made.id, { "print_count+": 1 });
    await cashier2.collection("orders").update(made.id, { "print_count+": 1 });
    expect((await admin.collection("orders").getOne(made.id)).print_count).toBe(2);
  });

  it("numbers a kiosk order, lets a cashier approve it and a kitchen member not", async () => {
    const kitchen = await newMember(server, admin, "kitchen@quenzo.test", {
      role: "custom",
      role_key: "kitchen",
    });
    // Kiosk orders are the kiosk account's to create (their rules are tested with the kiosk).
    const k = await admin.collection("kiosk_orders").create({ total: 9, status: "pending" });
    expect(k.kiosk_order_number).toMatch(/^\d{6}#K\d{4}$/);
    expect([403, 404]).toContain(
      (await failure(kitchen.collection("kiosk_orders").delete(k.id))).status,
    );
    const approved = await cashier
      .collection("kiosk_orders")
      .update(k.id, { status: "approved", order_number: "x" });
    expect(approved.status).toBe("approved");
    const dup = await failure(
      admin.collection("kiosk_orders").create({ kiosk_order_number: k.kiosk_order_number }),
    );
    expect(dup.status).toBe(400);
  });
});

describe("an order's cash and customer", () => {
  let register: string;
  const balance = async () =>
    (await admin.collection("cash_registers").getOne(register)).current_balance;
  // The sale's movements, as the checkout route writes them.
  const sale = (orderId: string, amount: number) =>
    admin.collection("cash_transactions").create({
      register_id: register,
      type: "encaissement",
      operation_type: "sale",
      category: "Vente",
      amount,
      related_order_id: orderId,
      is_system_generated: true,
    });
  const movements = (orderId: string) =>
    admin.collection("cash_transactions").getFullList({
      filter: `related_order_id = "${orderId}"`,
      sort: "created",
    });

  beforeAll(async () => {
    register = (
      await admin.collection("cash_registers").create({ name: "Main", initial_balance: 100 })
    ).id;
  });

  it("an order delete leaves no payment, print or movement and the register as before", async () => {
    const before = await balance();
    const made = await order(cashier, { total: 30 });
    await sale(made.id, 20);
    await sale(made.id, 10);
    await admin.collection("payments").create({ order_id: made.id, amount: 30 });
    await cashier.collection("receipt_prints").create({ order_id: made.id, ordinal: 1 });
    expect(await balance()).toBe(before + 30);
    await manager.collection("orders").delete(made.id);
    expect(await movements(made.id)).toHaveLength(0);
    for (const c of ["payments", "receipt_prints"])
      expect(
        await admin.collection(c).getFullList({ filter: `order_id = "${made.id}"` }),
      ).toHaveLength(0);
    expect(await balance()).toBe(before);
  });

  it("removes a cancelled order's movements only, with orders.cancel", async () => {
    const before = await balance();
    const made = await order(cashier, { total: 15 });
    await sale(made.id, 15);
    expect(
      await post(manager, "/api/cash/order-movements/remove", {
        orderId: made.id,
      }),
    ).toMatchObject({
      status: 409,
      body: { error: "order_not_cancelled" },
    });
    await manager.collection("orders").update(made.id, { status: "cancelled" });
    expect(
      (
        await post(cashier, "/api/cash/order-movements/remove", {
          orderId: made.id,
        })
      ).status,
    ).toBe(403);
    expect(
      await post(manager, "/api/cash/order-movements/remove", {
        orderId: made.id,
      }),
    ).toMatchObject({
      status: 200,
      body: { removed: 1 },
    });
    expect(await balance()).toBe(before);
  });

  it("makes an edited order's movements add up to its total, the oldest taking the rest", async () => {
    const made = await order(cashier, { total: 30 });
    await sale(made.id, 20);
    await sale(made.id, 10);
    const before = await balance();
    const out = await post(manager, "/api/cash/order-movements/follow-total", {
      orderId: made.id,
      total: 25,
    });
    expect(out).toMatchObject({
      status: 200,
      body: { updated: true, amount: 15 },
    });
    const followed = await movements(made.id);
    expect(followed.map((m) => m.amount)).toEqual([15, 10]);
    // The moved one records when; the cash screen marks it edited.
    expect(followed[0].description).toMatch(
      /^ \[UPDATED ON: \d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z\]$/,
    );
    expect(followed[1].description).toBe("");
    expect(await balance()).toBe(before - 5);
    await post(manager, "/api/cash/order-movements/follow-total", {
      orderId: made.id,
      total: 4,
    });
    expect((await movements(made.id)).map((m) => m.amount)).toEqual([0, 10]);
    expect(
      (
        await post(manager, "/api/cash/order-movements/follow-total", {
          orderId: made.id,
          total: -1,
        })
      ).status,
    ).toBe(400);
    expect(
      (
        await post(cashier, "/api/cash/order-movements/follow-total", {
          orderId: made.id,
          total: 4,
        })
      ).status,
    ).toBe(403);
  });

  it("adopts the named order and the guest orders whose phone matches, never another customer's", async () => {
    const guest = await admin
      .collection("customers")
      .create({ name: "Nadia", phone: "+44 7700 900123" });
    const other = await admin
      .collection("customers")
      .create({ name: "Omar", phone: "07700 900123" });
    const named = await order(cashier, { customer_phone: "" });
    const national = await order(cashier, { customer_phone: "07700 900123" });
    const spaced = await order(cashier, { customer_phone: "7700-900-123" });
    const elsewhere = await order(cashier, { customer_phone: "07700 900999" });
    const owned = await order(cashier, {
      customer_phone: "07700 900123",
      customer_id: other.id,
    });
    const out = await post(cashier, "/api/customers/adopt-guest-orders", {
      customer_id: guest.id,
      phone: "+44 7700 900123",
      order_id: named.id,
    });
    expect(out).toMatchObject({ status: 200, body: { adopted: 3 } });
    for (const o of [named, national, spaced])
      expect((await admin.collection("orders").getOne(o.id)).customer_id).toBe(guest.id);
    expect((await admin.collection("orders").getOne(elsewhere.id)).customer_id).toBe("");
    expect((await admin.collection("orders").getOne(owned.id)).customer_id).toBe(other.id);
    const missing = await post(cashier, "/api/customers/adopt-guest-orders", {
      customer_id: "nosuchcustomer1",
    });
    expect(missing.status).toBe(404);
    const waiter = await newMember(server, admin, "waiter@quenzo.test", {
      role: "custom",
      role_key: "waiter",
    });
    expect(
      (
        await post(waiter, "/api/customers/adopt-guest-orders", {
          customer_id: guest.id,
        })
      ).status,
    ).toBe(403);
  });

  it("keeps a customer that a payment names", async () => {
    const c = await admin.collection("customers").create({ name: "Paula", phone: "0611111111" });
    await admin.collection("payments").create({ customer_id: c.id, amount: 5 });
    const err = await failure(admin.collection("customers").delete(c.id));
    expect(err.status).toBe(400);
    await admin.collection("customers").getOne(c.id);
  });
});
