import { beforeAll, describe, expect, it } from "vitest";
import type PocketBase from "pocketbase";
import type { RecordModel } from "pocketbase";
import { post } from "./server";
import {
  checkoutBody,
  newCustomer,
  newRegister,
  newTable,
  serverWithStaff,
  storedRegisterBalance,
  takeawayOrder,
  TILL_STAFF,
} from "./fixtures";

// Held orders settled at the till: paid whole in one transaction (once, even when two tills pay
// the same orders at once), and emptied ones deleted with their tables and pagers freed.
const suite = serverWithStaff(TILL_STAFF);

const PAY_HELD = "/api/orders/pay-held";
const DELETE_EMPTY = "/api/orders/delete-empty";
const DELETE_EMPTY_HELD = "/api/orders/delete-empty-held";
// The catalogue's Tagine, made at 30 before the tests.
const TAGINE = "tagine000000030";
const LINE = { id: TAGINE, name: "Tagine", quantity: 1, basePrice: 30 };

beforeAll(async () => {
  await suite.admin.collection("products").create({ id: TAGINE, name: "Tagine", price: 30 });
});

const register = (initial: number) => newRegister(suite.owner, initial);
const balanceOf = (id: string) => storedRegisterBalance(suite.admin, id);
const table = () => newTable(suite.owner, { capacity: 4, status: "occupied" });
const held = (fields: Record<string, unknown> = {}) =>
  suite.admin.collection("orders").create({
    items: [LINE],
    order_type: "dine-in",
    status: "pending",
    payment_status: "unpaid",
    source: "POS",
    subtotal: 30,
    total: 30,
    ...fields,
  });
const countOf = async (collection: string, filter: string) =>
  (await suite.admin.collection(collection).getList(1, 1, { filter })).totalItems;

describe("paying a held order", () => {
  it("pays the rest: total and tip less what was paid, the order completed with balance 0", async () => {
    const till = await register(100);
    const seat = await table();
    const order = await held({
      total: 30,
      tip: 2,
      amount_paid: 10,
      payment_status: "partial",
      table_id: seat,
    });
    await suite.owner.collection("tables").update(seat, { order_id: order.id });
    const paid = await post(suite.cashier, PAY_HELD, {
      orderId: order.id,
      method: "card",
      registerId: till,
      note: "Pay All Now",
    });
    expect(paid.status).toBe(200);
    expect(paid.body.amount).toBe(22);
    expect(paid.body.table).toMatchObject({ id: seat, status: "available" });
    const stored = await suite.admin.collection("orders").getOne(order.id);
    expect(stored).toMatchObject({
      status: "completed",
      payment_status: "paid",
      payment_method: "card",
      amount_paid: 32,
      balance: 0,
    });
    expect(stored.completed_at).not.toBe("");
    const [payment] = await suite.admin
      .collection("payments")
      .getFullList({ filter: `order_id = "${order.id}"` });
    expect(payment).toMatchObject({
      amount: 22,
      method: "card",
      notes: "Pay All Now",
    });
    const [movement] = await suite.admin
      .collection("cash_transactions")
      .getFullList({ filter: `related_order_id = "${order.id}"` });
    expect(movement).toMatchObject({
      register_id: till,
      type: "encaissement",
      operation_type: "payment",
      amount: 22,
      payment_method: "card",
      created_by: "system",
      is_system_generated: true,
      description: `Pay All Now – Order ${stored.order_number}`,
      related_payment_id: payment.id,
    });
    // Paid by card: in the register's takings, not its cash.
    expect(await balanceOf(till)).toBe(100);
    expect((await suite.admin.collection("tables").getOne(seat)).status).toBe("available");
  });

  it("refuses a term sale, whose rest stays on the customer's account", async () => {
    const till = await register(0);
    const customer = await newCustomer(suite.admin, {
      enable_credit: true,
      is_unlimited_credit: true,
    });
    const orderId = "termsale0000001";
    const term = await post(
      suite.cashier,
      "/api/pos/checkout",
      checkoutBody({
        checkoutId: "termcheckout001",
        orderId,
        order: takeawayOrder({ id: TAGINE, name: "Tagine", price: 30 }),
        term: true,
        dueDate: "2030-01-31",
        registerId: till,
        customerId: customer,
      }),
    );
    expect(term.status).toBe(200);
    const account = async () =>
      (await suite.admin.collection("customers").getOne(customer)).current_balance;
    expect(await account()).toBe(30);
    const paid = await post(suite.cashier, PAY_HELD, {
      orderId,
      method: "cash",
      registerId: till,
    });
    expect([paid.status, paid.body.error]).toEqual([409, "already_settled"]);
    expect(await account()).toBe(30);
  });

  it("keeps the table occupied while another open order sits on it", async () => {
    const seat = await table();
    const first = await held({ table_id: seat });
    const second = await held({ table_id: seat });
    const paid = await post(suite.cashier, PAY_HELD, {
      orderId: first.id,
      method: "cash",
    });
    expect(paid.status).toBe(200);
    expect(paid.body.table).toMatchObject({
      status: "dine-in",
      orderId: second.id,
    });
    expect((await suite.admin.collection("tables").getOne(seat)).status).toBe("occupied");
  });

  it.each([
    ["paid", { payment_status: "paid", amount_paid: 30 }],
    ["cancelled", { status: "cancelled" }],
    ["refunded", { status: "refunded", payment_status: "refunded" }],
  ])("refuses an order already %s and writes nothing", async (_, fields) => {
    const till = await register(50);
    const order = await held(fields);
    const refused = await post(suite.cashier, PAY_HELD, {
      orderId: order.id,
      method: "cash",
      registerId: till,
    });
    expect(refused).toMatchObject({
      status: 409,
      body: { error: "already_paid" },
    });
    expect(await countOf("payments", `order_id = "${order.id}"`)).toBe(0);
    expect(await countOf("cash_transactions", `related_order_id = "${order.id}"`)).toBe(0);
    expect(await balanceOf(till)).toBe(50);
  });

  it("refuses a member without a sale's rights, and bad bodies", async () => {
    const order = await held();
    expect((await post(suite.waiter, PAY_HELD, { orderId: order.id })).status).toBe(403);
    expect(
      (await post(suite.cashier, PAY_HELD, { orderId: order.id, method: "bitcoin" })).body.error,
    ).toBe("invalid_method");
    expect(
      (
        await post(suite.cashier, PAY_HELD, {
          orderId: order.id,
          registerId: "nosuchregister1",
        })
      ).body.error,
    ).toBe("register_not_found");
    expect((await post(suite.cashier, PAY_HELD, { orderId: "nosuchorder0001" })).status).toBe(404);
    expect((await suite.admin.collection("orders").getOne(order.id)).payment_status).toBe("unpaid");
  });

  it("two tills paying the same 20 orders at once pay each once", async () => {
    const till = await register(100);
    const orders: RecordModel[] = [];
    for (let i = 0; i < 20; i++)
      orders.push(
        await held({
          items: [{ ...LINE, basePrice: 10 + i }],
          subtotal: 10 + i,
          total: 10 + i,
        }),
      );
    const payAll = (pb: PocketBase) =>
      Promise.all(
        orders.map((o) =>
          post(pb, PAY_HELD, {
            orderId: o.id,
            method: "cash",
            registerId: till,
          }),
        ),
      );
    const [a, b] = await Promise.all([payAll(suite.cashier), payAll(suite.cashier2)]);
    for (let i = 0; i < 20; i++) expect([a[i].status, b[i].status].sort()).toEqual([200, 409]);
    const sum = orders.reduce((s, o) => s + o.total, 0);
    for (const o of orders) {
      expect(await countOf("payments", `order_id = "${o.id}"`)).toBe(1);
      expect(await countOf("cash_transactions", `related_order_id = "${o.id}"`)).toBe(1);
    }
    expect(await balanceOf(till)).toBe(100 + sum);
  });
});

describe("deleting empty held orders", () => {
  it("a cashier deletes an empty open order and frees its table, not one with lines", async () => {
    const seat = await table();
    const empty = await held({ items: [], table_id: seat, total: 0 });
    const full = await held();
    const refused = await post(suite.cashier, DELETE_EMPTY, { orderId: full.id });
    expect(refused).toMatchObject({
      status: 409,
      body: { error: "not_empty" },
    });
    const paid = await held({ items: [], total: 0, payment_status: "paid" });
    expect((await post(suite.cashier, DELETE_EMPTY, { orderId: paid.id })).status).toBe(409);
    expect(await post(suite.cashier, DELETE_EMPTY, { orderId: empty.id })).toMatchObject({
      status: 200,
      body: { deleted: 1 },
    });
    expect(await countOf("orders", `id = "${empty.id}"`)).toBe(0);
    expect(await countOf("orders", `id = "${full.id}" || id = "${paid.id}"`)).toBe(2);
    expect((await suite.admin.collection("tables").getOne(seat)).status).toBe("available");
    expect((await post(suite.cashier, DELETE_EMPTY, { orderId: empty.id })).status).toBe(404);
  });

  it("takes an order emptied after the kitchen had it, and leaves a closed or paid one", async () => {
    const emptied = await held({
      items: [],
      total: 0,
      status: "sent_to_kitchen",
    });
    const closed = await held({ items: [], total: 0, status: "cancelled" });
    const partly = await held({
      items: [],
      total: 0,
      status: "ready",
      amount_paid: 0,
      payment_status: "partial",
    });
    expect(await post(suite.cashier, DELETE_EMPTY, { orderId: emptied.id })).toMatchObject({
      status: 200,
      body: { deleted: 1 },
    });
    for (const kept of [closed, partly])
      expect((await post(suite.cashier, DELETE_EMPTY, { orderId: kept.id })).status).toBe(409);
  });

  it("the clean-up frees the deleted orders' tables and logs a held pager's release", async () => {
    const seat = await table();
    const live = await held({ items: [] });
    const withPager = await held({
      items: [],
      table_id: seat,
      pager_number: "7",
      pager_status: "assigned",
    });
    const full = await held();
    const answer = await post(suite.owner, DELETE_EMPTY_HELD, { excludeId: live.id });
    expect(answer.status).toBe(200);
    expect(answer.body.deleted).toBeGreaterThanOrEqual(1);
    expect(await countOf("orders", `id = "${withPager.id}"`)).toBe(0);
    expect(await countOf("orders", `id = "${live.id}" || id = "${full.id}"`)).toBe(2);
    expect((await suite.admin.collection("tables").getOne(seat)).status).toBe("available");
    const [event] = await suite.admin
      .collection("pager_events")
      .getFullList({ filter: `order_id = "${withPager.id}"` });
    expect(event).toMatchObject({
      action: "auto_released",
      pager_number: "7",
      user_name: "Olga",
    });
    expect((await post(suite.cashier, DELETE_EMPTY_HELD, { excludeId: "" })).status).toBe(403);
  });
});
