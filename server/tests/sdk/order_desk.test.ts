import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type PocketBase from "pocketbase";
import { newMember, post, startServer, type TestServer } from "./server";
import {
  checkoutBody,
  newCustomer,
  newRegister,
  recordId,
  signInMembers,
  takeawayOrder,
} from "./fixtures";
import { pb } from "../../../web/shell/pb";
import { customersApi } from "../../../web/customers/customersApi";
import { countQuery } from "../../../web/pos/orders/orderFilter";
import type { OrderFilters } from "../../../web/pos/orders/orderTypes";

// The order desk's money routes and the order trail against the real data server: every amount
// booked once, registers equal to their opening plus their movements, accounts equal to what
// the pages compute, and the trail's actor taken from the sign-in.
let server: TestServer;
let admin: PocketBase;
let owner: PocketBase;
let owner2: PocketBase;
let cashier: PocketBase;
let manager: PocketBase;

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  ({ owner, owner2, cashier, manager } = await signInMembers(server, admin, {
    owner: { email: "owner@q.test", name: "Olga", role_key: "owner" },
    owner2: { email: "owner2@q.test", name: "Omar", role_key: "owner" },
    cashier: { email: "cash@q.test", name: "Carl", role_key: "cashier" },
    manager: { email: "mgr@q.test", name: "Mina", role_key: "manager" },
  }));
  for (const m of [owner, owner2])
    expect((await post(m, "/api/cash-drawer/set-pin", { pin: "2468" })).status).toBe(200);
  pb.baseURL = server.url;
  await pb.collection("users").authWithPassword("owner@q.test", "password-123");
});

afterAll(async () => {
  pb.authStore.clear();
  expect(await server.stop()).toBe(0);
});

const register = (initial: number) => newRegister(owner, initial, { is_active: true });

/** A register's stored balance must be its opening plus its movements. */
async function expectLedgerHolds(registerId: string) {
  const r = await admin.collection("cash_registers").getOne(registerId);
  const moves = await admin
    .collection("cash_transactions")
    .getFullList({ filter: `register_id = "${registerId}"` });
  // The balance is the register's cash: card and app movements count in its totals only.
  const sum = moves
    .filter((m) => !m.payment_method || m.payment_method === "cash")
    .reduce((s, m) => s + (m.type === "encaissement" ? 1 : -1) * Math.round(m.amount * 100), 0);
  expect(r.current_balance).toBe((Math.round(r.initial_balance * 100) + sum) / 100);
  return r.current_balance as number;
}

async function expectAccountHolds(customerId: string) {
  const stored = (await admin.collection("customers").getOne(customerId)).current_balance;
  expect(stored).toBe(await customersApi.calculateBalance(customerId));
  return stored as number;
}

const customer = () => newCustomer(owner, { enable_credit: true, credit_limit: 1000 });

/** A sale through the till's checkout: `paid` in cash on `till`. */
async function sale(
  total: number,
  paid: number,
  till: string,
  customerId = "",
  items: unknown[] = [{ id: "p1", name: "Tagine", quantity: 1, basePrice: total }],
) {
  const res = await post(
    owner,
    "/api/pos/checkout",
    checkoutBody({
      order: {
        items,
        order_type: "takeaway",
        subtotal: total,
        total,
        source: "POS",
        status: "completed",
        customer_id: customerId,
      },
      tenders: paid > 0 ? [{ method: "cash", amount: paid }] : [],
      term: paid < total,
      dueDate: paid < total ? "2030-01-31" : "",
      registerId: till,
      customerId,
    }),
  );
  expect(res.status).toBe(200);
  return res.body.order as { id: string; order_number: string };
}

const heldOrder = async (total: number, fields: Record<string, unknown> = {}) =>
  owner.collection("orders").create({
    items: [{ id: "p1", name: "Soup", quantity: 1, basePrice: total }],
    subtotal: total,
    total,
    status: "pending",
    payment_status: "unpaid",
    source: "POS",
    ...fields,
  });

const trail = (orderId: string) =>
  admin.collection("order_audit_logs").getFullList({
    filter: `order_id = "${orderId}"`,
    sort: "created,id",
  });

describe("the order trail", () => {
  it("writes an entry per change with the signed-in actor and the terminal", async () => {
    const order = await heldOrder(20, {
      updatedBy: "Somebody Else:term-7:order_edit",
    });
    await owner.collection("orders").update(order.id, {
      items: [{ id: "p1", name: "Soup", quantity: 2, basePrice: 20 }],
      total: 40,
      subtotal: 40,
      updatedBy: "Somebody Else:term-7:order_edit",
    });
    await owner.collection("orders").update(order.id, { discount: 5, total: 35 });
    await owner.collection("orders").update(order.id, { table_name: "T4", table_id: "t4" });
    await owner.collection("orders").update(order.id, { print_count: 3 });
    await owner.collection("orders").update(order.id, { status: "cancelled" });
    await owner.collection("orders").delete(order.id);
    const rows = await trail(order.id);
    expect(rows.map((r) => r.action_type)).toEqual([
      "order_created",
      "items_modified",
      "discount_changed",
      "table_changed",
      "order_voided",
      "other",
    ]);
    const me = owner.authStore.record!.id;
    for (const r of rows) expect([r.actor_id, r.actor_name]).toEqual([me, "Olga"]);
    expect(rows[0].terminal).toBe("term-7");
    expect(rows[1].before.items[0].quantity).toBe(1);
    expect(rows[1].snapshot.items[0].quantity).toBe(2);
    expect(rows[1].financial_delta).toBe(20);
    expect(rows[4].financial_delta).toBe(-35);
    expect(rows[5].summary).toBe("Order deleted");
  });

  it("is read with the audit right only and written by nobody", async () => {
    const order = await heldOrder(5);
    expect((await owner.collection("order_audit_logs").getList(1, 5)).totalItems).toBeGreaterThan(
      0,
    );
    expect((await cashier.collection("order_audit_logs").getList(1, 5)).totalItems).toBe(0);
    await expect(
      owner.collection("order_audit_logs").create({ order_id: order.id, action_type: "other" }),
    ).rejects.toMatchObject({ status: 403 });
  });

  it("fills completed_at when an order completes", async () => {
    const order = await heldOrder(5);
    const done = await owner.collection("orders").update(order.id, { status: "completed" });
    expect(done.completed_at).not.toBe("");
  });
});

describe("the records API's order checks", () => {
  it("keeps refunded to the refund and closed orders' amounts to the invoice right", async () => {
    const till = await register(0);
    const order = await sale(12, 12, till);
    await expect(
      owner.collection("orders").update(order.id, { status: "refunded" }),
    ).rejects.toMatchObject({ status: 403 });
    await expect(
      cashier.collection("orders").update(order.id, { total: 10 }),
    ).rejects.toMatchObject({ status: 403 });
    await expect(
      cashier.collection("orders").update(order.id, { note: "extra napkins" }),
    ).resolves.toMatchObject({ note: "extra napkins" });
    await expect(
      manager.collection("orders").update(order.id, { total: 12.5 }),
    ).resolves.toMatchObject({ total: 12.5 });
  });

  it("lets a delete through with either delete right", async () => {
    const order = await heldOrder(3);
    await expect(cashier.collection("orders").delete(order.id)).rejects.toBeTruthy();
    await manager.collection("orders").delete(order.id);
  });
});

describe("a refund", () => {
  it("asks before a register goes negative, then refunds once", async () => {
    const sold = await register(0);
    const small = await register(10);
    const order = await sale(25, 25, sold);
    const body = {
      orderId: order.id,
      registerId: small,
      reason: "cold",
      pin: "2468",
    };

    expect(await post(owner, "/api/refund/order", { ...body, pin: "1111" })).toMatchObject({
      status: 403,
      body: { error: "invalid_pin" },
    });
    expect(await post(manager, "/api/refund/order", body)).toMatchObject({
      status: 403,
      body: { error: "pin_not_set" },
    });
    expect(await post(cashier, "/api/refund/order", body)).toMatchObject({
      status: 403,
      body: { error: "forbidden" },
    });

    const ask = await post(owner, "/api/refund/order", body);
    expect(ask).toMatchObject({
      status: 200,
      body: {
        needsConfirmation: true,
        currentBalance: 10,
        refundAmount: 25,
        resultingBalance: -15,
      },
    });
    expect((await admin.collection("orders").getOne(order.id)).status).toBe("completed");
    expect(await expectLedgerHolds(small)).toBe(10);

    const done = await post(owner, "/api/refund/order", {
      ...body,
      confirmNegative: true,
    });
    expect(done).toMatchObject({ status: 200, body: { cashRefunded: 25 } });
    expect(await expectLedgerHolds(small)).toBe(-15);
    expect(await expectLedgerHolds(sold)).toBe(25);
    const stored = await admin.collection("orders").getOne(order.id);
    expect([stored.status, stored.payment_status]).toEqual(["refunded", "refunded"]);
    const refunds = await admin
      .collection("order_refunds")
      .getFullList({ filter: `order_id = "${order.id}"` });
    expect(refunds).toMatchObject([
      { amount: 25, register_id: small, reason: "cold", actor_name: "Olga" },
    ]);
    expect((await trail(order.id)).at(-1)).toMatchObject({
      action_type: "order_voided",
      actor_name: "Olga",
      financial_delta: -25,
    });

    expect(
      await post(owner, "/api/refund/order", {
        ...body,
        confirmNegative: true,
      }),
    ).toMatchObject({
      status: 409,
      body: { error: "already_refunded" },
    });
    expect(await expectLedgerHolds(small)).toBe(-15);
  });

  it("gives a split sale back by its tenders: the drawer pays out only its cash", async () => {
    const sold = await register(0);
    const small = await register(4);
    const res = await post(
      owner,
      "/api/pos/checkout",
      checkoutBody({
        order: takeawayOrder({ id: "p1", name: "Tagine", price: 20.35 }),
        tenders: [
          { method: "cash", amount: 10 },
          { method: "card", amount: 10.35 },
        ],
        registerId: sold,
      }),
    );
    expect(res.status, JSON.stringify(res.body)).toBe(200);
    const orderId = res.body.order.id as string;
    expect(await expectLedgerHolds(sold)).toBe(10);
    const body = { orderId, registerId: small, reason: "", pin: "2468" };

    // Only the 10.00 of cash leaves the drawer, so only it can take it below zero.
    expect(await post(owner, "/api/refund/order", body)).toMatchObject({
      status: 200,
      body: {
        needsConfirmation: true,
        currentBalance: 4,
        refundAmount: 10,
        resultingBalance: -6,
      },
    });
    const done = await post(owner, "/api/refund/order", {
      ...body,
      confirmNegative: true,
    });
    expect(done).toMatchObject({ status: 200, body: { cashRefunded: 20.35 } });
    const refunds = await admin.collection("cash_transactions").getFullList({
      filter: `related_order_id = "${orderId}" && operation_type = "refund"`,
      sort: "amount",
    });
    expect(refunds.map((m) => [m.payment_method, m.amount, m.register_id, m.type])).toEqual([
      ["cash", 10, small, "decaissement"],
      ["card", 10.35, small, "decaissement"],
    ]);
    expect(await expectLedgerHolds(small)).toBe(-6);
    const r = await admin.collection("cash_registers").getOne(small);
    // The drawer paid back the cash part; the card part went back to the card.
    expect(r.total_out).toBe(10);
    expect((await trail(orderId)).at(-1)).toMatchObject({
      action_type: "order_voided",
      financial_delta: -20.35,
    });
  });

  it("gives a card sale back to the card without asking for the drawer's cash", async () => {
    const till = await register(0);
    const res = await post(
      owner,
      "/api/pos/checkout",
      checkoutBody({
        order: takeawayOrder({ id: "p1", name: "Tagine", price: 6 }),
        tenders: [{ method: "card", amount: 6 }],
        registerId: till,
      }),
    );
    expect(res.status, JSON.stringify(res.body)).toBe(200);
    const orderId = res.body.order.id as string;
    const done = await post(owner, "/api/refund/order", {
      orderId,
      registerId: till,
      reason: "",
      pin: "2468",
    });
    expect(done).toMatchObject({ status: 200, body: { cashRefunded: 6 } });
    const [refund, ...more] = await admin.collection("cash_transactions").getFullList({
      filter: `related_order_id = "${orderId}" && operation_type = "refund"`,
    });
    expect(more).toEqual([]);
    expect([refund.payment_method, refund.amount]).toEqual(["card", 6]);
    expect(await expectLedgerHolds(till)).toBe(0);
  });

  it("refuses an order that is not completed and frees the account of what was owed", async () => {
    const till = await register(100);
    const held = await heldOrder(8);
    expect(
      await post(owner, "/api/refund/order", {
        orderId: held.id,
        registerId: till,
        pin: "2468",
      }),
    ).toMatchObject({ status: 409, body: { error: "not_refundable" } });

    const nadia = await customer();
    const order = await sale(30, 10, till, nadia);
    expect((await admin.collection("customers").getOne(nadia)).current_balance).toBe(20);
    const done = await post(owner, "/api/refund/order", {
      orderId: order.id,
      registerId: till,
      pin: "2468",
    });
    expect(done).toMatchObject({ status: 200, body: { cashRefunded: 10 } });
    expect((await admin.collection("customers").getOne(nadia)).current_balance).toBe(0);
    expect(await expectLedgerHolds(till)).toBe(100);
  });
});

describe("a refund's stock", () => {
  it("puts back what the sale consumed, once", async () => {
    const rice = (
      await admin.collection("ingredients").create({ name: "Rice " + recordId(), unit: "kg" })
    ).id;
    await admin.collection("stock_movements").create({
      ingredient_id: rice,
      type: "adjustment",
      direction: "in",
      qty: 10,
      unit_cost: 2,
      ref_type: "opening",
    });
    const dish = (
      await admin
        .collection("products")
        .create({ name: "Paella", price: 12, track_inventory: true })
    ).id;
    expect(
      (
        await post(owner, "/api/recipes/replace", {
          productId: dish,
          links: [
            {
              ownerType: "product",
              ownerId: dish,
              ingredientId: rice,
              qty: 0.5,
            },
          ],
        })
      ).status,
    ).toBe(200);
    const stock = async () => (await admin.collection("ingredients").getOne(rice)).stock;
    const till = await register(100);
    const order = await sale(24, 24, till, "", [
      { id: dish, name: "Paella", quantity: 2, basePrice: 12 },
    ]);
    expect(await stock()).toBe(9);

    const body = { orderId: order.id, registerId: till, pin: "2468" };
    const refunds = await Promise.all([
      post(owner, "/api/refund/order", body),
      post(owner2, "/api/refund/order", body),
    ]);
    expect(refunds.map((r) => r.status).sort()).toEqual([200, 409]);
    expect(await stock()).toBe(10);
    const moves = await admin.collection("stock_movements").getFullList({
      filter: `ref_type = "order" && ref_id = "${order.id}"`,
      sort: "created",
    });
    expect(moves.map((m) => [m.type, m.direction, m.qty, m.reason])).toEqual([
      ["consume", "out", 1, "sale"],
      ["consume", "in", 1, "refund"],
    ]);
    expect(await expectLedgerHolds(till)).toBe(100);
  });
});

describe("a payment edit", () => {
  const onTerm = { isTerm: true, dueDate: "2030-01-31" };
  const edit = (pbc: PocketBase, body: Record<string, unknown>) =>
    post(pbc, "/api/orders/edit-payment", {
      tip: 0,
      isTerm: false,
      dueDate: "",
      pin: "",
      ...body,
    });

  it("lets one of two terminals with the same amount paid through", async () => {
    const till = await register(0);
    const nadia = await customer();
    const order = await sale(100, 0, till, nadia);
    // The term sale stays on term: its rest stays on the account.
    const body = {
      orderId: order.id,
      payments: [{ method: "cash", amount: 40, registerId: till }],
      expectedAmountPaid: 0,
      ...onTerm,
    };
    const [a, b] = await Promise.all([edit(owner, body), edit(owner2, body)]);
    const answers = [a, b].sort((x, y) => x.status - y.status);
    expect(answers[0]).toMatchObject({
      status: 200,
      body: { paymentStatus: "partial" },
    });
    expect(answers[1]).toMatchObject({
      status: 409,
      body: { error: "stale_order", currentAmountPaid: 40 },
    });
    expect(await expectLedgerHolds(till)).toBe(40);
    expect(await expectAccountHolds(nadia)).toBe(60);
  });

  it("replaces the tenders, rebooks the registers and follows the tip", async () => {
    const a = await register(0);
    const b = await register(0);
    const nadia = await customer();
    const order = await sale(100, 0, a, nadia);
    expect(
      (
        await edit(owner, {
          orderId: order.id,
          payments: [{ method: "cash", amount: 40, registerId: a }],
          ...onTerm,
        })
      ).status,
    ).toBe(200);

    const next = {
      orderId: order.id,
      payments: [
        { method: "cash", amount: 60, registerId: a },
        { method: "card", amount: 45, registerId: b },
        { method: "card", amount: 0, registerId: b },
      ],
      tip: 5,
      expectedAmountPaid: 40,
    };
    expect(await edit(owner, next)).toMatchObject({
      status: 403,
      body: { error: "invalid_pin" },
    });
    expect(await edit(cashier, { ...next, pin: "2468" })).toMatchObject({
      status: 403,
      body: { error: "forbidden" },
    });
    expect(await edit(owner, { ...next, pin: "2468" })).toMatchObject({
      status: 200,
      body: { paymentStatus: "paid" },
    });
    const stored = await admin.collection("orders").getOne(order.id);
    expect(stored).toMatchObject({
      amount_paid: 105,
      tip: 5,
      balance: 0,
      payment_status: "paid",
      payment_method: "Split",
      is_edited: true,
      last_edited_by: "Olga",
    });
    const payments = await admin
      .collection("payments")
      .getFullList({ filter: `order_id = "${order.id}"`, sort: "amount" });
    expect(payments.map((p) => [p.method, p.amount, p.reference])).toEqual([
      ["card", 45, b],
      ["cash", 60, a],
    ]);
    expect(await expectLedgerHolds(a)).toBe(60);
    // The card tender is in b's takings, not its cash.
    expect(await expectLedgerHolds(b)).toBe(0);
    expect(await expectAccountHolds(nadia)).toBe(0);
    const entry = (await trail(order.id)).at(-1)!;
    expect(entry).toMatchObject({
      action_type: "payment_edited",
      financial_delta: 65,
    });
    expect(entry.payment_before).toHaveLength(1);
    expect(entry.payment_after).toHaveLength(2);

    expect(
      await edit(owner, {
        ...next,
        pin: "2468",
        expectedAmountPaid: 105,
        payments: [],
        // Back on term, the whole order is on the account again.
        ...onTerm,
      }),
    ).toMatchObject({ status: 200, body: { paymentStatus: "unpaid" } });
    expect(await expectLedgerHolds(a)).toBe(0);
    expect(await expectAccountHolds(nadia)).toBe(105);
  });

  it("refuses a cancelled order and a term payment without a customer", async () => {
    const till = await register(0);
    const gone = await heldOrder(10, { status: "cancelled" });
    expect(
      await edit(owner, {
        orderId: gone.id,
        payments: [{ method: "cash", amount: 10, registerId: till }],
      }),
    ).toMatchObject({ status: 409, body: { error: "not_editable" } });
    const walkIn = await heldOrder(10);
    expect(
      await edit(owner, {
        orderId: walkIn.id,
        payments: [],
        isTerm: true,
        dueDate: "2030-01-01",
      }),
    ).toMatchObject({ status: 400, body: { error: "customer_required" } });
    expect(await expectLedgerHolds(till)).toBe(0);
  });
});

describe("settling a balance", () => {
  it("books the rest once as the batch's cash row and lowers the account by it", async () => {
    const till = await register(0);
    const nadia = await customer();
    const order = await sale(30, 10, till, nadia);
    const res = await post(owner, "/api/orders/settle-balance", {
      orderId: order.id,
      registerId: till,
    });
    expect(res).toMatchObject({ status: 200, body: { settled: 20 } });
    const rows = await admin.collection("cash_transactions").getFullList({
      filter: `related_order_id = "${order.id}"`,
      sort: "created,id",
    });
    expect(rows.at(-1)).toMatchObject({
      amount: 20,
      description: `[BATCH] Order #${order.order_number} validation`,
      category: "Vente",
      created_by: "System (Batch)",
      related_invoice_ref: "ORD-" + order.order_number,
    });
    expect(await admin.collection("orders").getOne(order.id)).toMatchObject({
      status: "completed",
      payment_status: "paid",
      amount_paid: 30,
    });
    expect(await expectLedgerHolds(till)).toBe(30);
    expect(await expectAccountHolds(nadia)).toBe(0);
    expect(
      await post(cashier, "/api/orders/settle-balance", {
        orderId: order.id,
        registerId: till,
      }),
    ).toMatchObject({ status: 200, body: { settled: 0 } });
    expect(await expectLedgerHolds(till)).toBe(30);
  });
});

describe("the held-order recovery", () => {
  it("counts, starts with the PIN, pays with the run's token and ends it", async () => {
    const till = await register(0);
    const summary0 = (await post(owner, "/api/orders/recover-held/summary")).body;
    const order = await heldOrder(15, { tip: 1, amount_paid: 0 });
    const nadia = await customer();
    await sale(9, 0, till, nadia);
    const summary = await post(owner, "/api/orders/recover-held/summary");
    expect(summary.status).toBe(200);
    expect(summary.body.held).toBe(summary0.held + 1);
    expect(summary.body.termExcluded).toBe(summary0.termExcluded + 1);
    expect(summary.body.outstanding).toBe(summary0.outstanding + 16);

    const start = {
      action: "complete",
      registerId: till,
      registerName: "Till",
      note: "import cleanup",
      expectedCount: summary.body.held,
      expectedTotal: summary.body.totalSales,
    };
    expect(
      await post(owner, "/api/orders/recover-held/start", {
        ...start,
        pin: "0000",
      }),
    ).toMatchObject({
      status: 403,
      body: { error: "invalid_pin" },
    });
    expect(
      await post(manager, "/api/orders/recover-held/start", {
        ...start,
        pin: "1234",
      }),
    ).toMatchObject({
      status: 403,
    });
    const started = await post(owner, "/api/orders/recover-held/start", {
      ...start,
      pin: "2468",
    });
    expect(started.status).toBe(200);
    const { runToken, auditId } = started.body;
    expect(auditId).toBeTruthy();

    const pay = {
      orderId: order.id,
      payments: [{ method: "cash", amount: 16, registerId: till }],
      tip: 1,
      expectedAmountPaid: 0,
      isTerm: false,
      dueDate: "",
      pin: "",
    };
    // Another member cannot borrow the token.
    expect(
      await post(owner2, "/api/orders/edit-payment", {
        ...pay,
        expectedAmountPaid: 16,
        runToken,
      }),
    ).toMatchObject({
      status: 409,
    });
    expect(await post(owner, "/api/orders/edit-payment", { ...pay, runToken })).toMatchObject({
      status: 200,
      body: { paymentStatus: "paid" },
    });
    expect(await expectLedgerHolds(till)).toBe(16);
    await post(owner, "/api/orders/recover-held/finish", {
      ...start,
      processed: 1,
      failed: 0,
      recoveredTotal: 16,
      startAuditId: auditId,
      runToken,
      aborted: false,
    });
    const again = { ...pay, expectedAmountPaid: 16, runToken };
    expect(await post(owner, "/api/orders/edit-payment", again)).toMatchObject({
      status: 403,
      body: { error: "invalid_pin" },
    });
    const entries = await admin.collection("order_audit_logs").getFullList({
      filter: 'action_type ~ "held_recovery"',
      sort: "created,id",
    });
    expect(entries.map((e) => e.action_type)).toEqual([
      "held_recovery_started",
      "held_recovery_completed",
    ]);
    expect(entries[1].metadata).toMatchObject({
      processed: 1,
      startAuditId: auditId,
    });
  });

  it("lets the recovery's right cancel a held order and take its cash back", async () => {
    const steward = await newMember(server, admin, "steward@q.test", {
      name: "Sam",
      role: "custom",
      role_key: "cashier",
      permission_overrides: { grant: ["orders.recover_held"] },
    });
    const order = await heldOrder(7);
    await steward
      .collection("orders")
      .update(order.id, { status: "cancelled", updatedBy: "Sam:recovery" });
    expect(
      await post(steward, "/api/cash/order-movements/remove", {
        orderId: order.id,
      }),
    ).toMatchObject({ status: 200 });
  });
});

describe("the desk's counters", () => {
  /** The six counts as six list requests of the same member would total them. */
  async function listCounts(m: PocketBase, filters: OrderFilters) {
    const q = countQuery(filters);
    const out: Record<string, number> = {};
    for (const [key, condition] of Object.entries(q.counts)) {
      const filter = [q.filter, condition].filter(Boolean).join(" && ");
      out[key] = (await m.collection("orders").getList(1, 1, { fields: "id", filter })).totalItems;
    }
    return out;
  }

  it("count in one request what the six lists count, under the caller's list rule", async () => {
    const tag = "Qc" + recordId().slice(0, 6);
    const rows: [string, string, string, string][] = [
      // waiter, status, payment status, method
      ["Carl", "pending", "unpaid", "cash"],
      ["Carl", "completed", "paid", "cash"],
      ["Carl", "completed", "unpaid", "term"],
      ["Carl", "completed", "paid", "term"],
      ["Carl", "cancelled", "", ""],
      ["Mina", "pending", "", "card"],
      ["Mina", "completed", "partial", "term"],
      ["Mina", "cancelled", "unpaid", "cash"],
    ];
    for (const [waiter, status, payment, method] of rows)
      await admin.collection("orders").create({
        items: [],
        total: 10,
        customer_name: `${tag} ${waiter}`,
        waiter_name: waiter,
        status,
        payment_status: payment,
        payment_method: method,
        source: "POS",
        timestamp: new Date().toISOString(),
      });
    const orders = await admin.collections.getOne("orders");
    const rule = orders.listRule as string;
    // Members see only the orders they served.
    await admin.collections.update("orders", {
      listRule: `${rule} && waiter_name = @request.auth.name`,
    });
    try {
      const cases: [PocketBase, OrderFilters, number][] = [
        [cashier, { search: tag }, 5],
        [manager, { search: tag }, 3],
        [cashier, { search: tag, method: "term" }, 2],
        [manager, { search: tag, source: "POS", from: new Date() }, 3],
        [admin, { search: tag }, 8],
      ];
      for (const [m, filters, all] of cases) {
        const answer = await post(m, "/api/orders/counts", countQuery(filters));
        expect(answer.status).toBe(200);
        expect(answer.body).toEqual(await listCounts(m, filters));
        expect(answer.body.all).toBe(all);
      }
      expect((await post(cashier, "/api/orders/counts", countQuery({ search: tag }))).body).toEqual(
        {
          all: 5,
          pending: 1,
          completed: 2,
          cancelled: 1,
          unpaid: 3,
          on_account: 1,
        },
      );
      // A condition is read as a list filter is: a bad one is refused, as the list refuses it.
      expect(
        await post(cashier, "/api/orders/counts", {
          filter: "",
          counts: { all: "nope ~" },
        }),
      ).toMatchObject({ status: 400 });
      await admin.collections.update("orders", { listRule: null });
      expect((await post(cashier, "/api/orders/counts", countQuery({ search: tag }))).status).toBe(
        403,
      );
    } finally {
      await admin.collections.update("orders", { listRule: rule });
    }
  });
});
