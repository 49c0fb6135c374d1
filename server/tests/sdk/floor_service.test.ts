import { beforeAll, describe, expect, it } from "vitest";
import type PocketBase from "pocketbase";
import { failure, newMember, post } from "./server";
import {
  newRegister,
  newTable,
  serverWithStaff,
  storedRegisterBalance,
  TILL_STAFF,
} from "./fixtures";
import { expectAccountAgrees } from "./accounts";
import { pb } from "../../../web/shell/pb";

// Seating, freeing tables, removing waiters, collecting deliveries and taking online bookings
// in: each in one server transaction, so two terminals at once never seat a free table twice,
// collect one delivery twice or take one booking in twice.
const suite = serverWithStaff(TILL_STAFF);

beforeAll(async () => {
  // The pages' own client, so the account is checked against what the pages compute.
  pb.baseURL = suite.server.url;
  await pb.collection("users").authWithPassword("owner@quenzo.test", "password-123");
});

const table = (fields: Record<string, unknown> = {}) => newTable(suite.admin, fields);
const order = async (fields: Record<string, unknown>) =>
  await suite.admin
    .collection("orders")
    .create({ status: "pending", payment_status: "unpaid", ...fields });

describe("seating a table", () => {
  it("two terminals seating one free table at once: one seats it, the other gets table_taken", async () => {
    const id = await table();
    const answers = await Promise.all([
      post(suite.cashier, "/api/tables/occupy", {
        tableId: id,
        orderId: "ordera000000001",
      }),
      post(suite.waiter, "/api/tables/occupy", {
        tableId: id,
        orderId: "orderb000000001",
      }),
    ]);
    const statuses = answers.map((a) => a.status).sort();
    expect(statuses).toEqual([200, 409]);
    const refused = answers.find((a) => a.status === 409)!;
    expect(refused.body.data.error).toBe("table_taken");
    expect(refused.body.data.tableStatus).toBe("occupied");
    const won = answers.find((a) => a.status === 200)!;
    const stored = await suite.admin.collection("tables").getOne(id);
    expect(stored.status).toBe("occupied");
    expect(stored.order_id).toBe(won.body.orderId);
  });

  it.each([
    ["reserved", 409],
    ["cleaning", 409],
    ["", 200],
  ])("a table stored %s answers %i", async (status, expected) => {
    const id = await table({ status });
    const answer = await post(suite.cashier, "/api/tables/occupy", { tableId: id });
    expect(answer.status).toBe(expected);
    if (expected === 409) expect(answer.body.data.tableStatus).toBe(status);
  });

  it("the same order claiming its table again passes; a missing table is 404; no right is 403", async () => {
    const id = await table();
    const claim = { tableId: id, orderId: "orderc000000001" };
    expect((await post(suite.cashier, "/api/tables/occupy", claim)).status).toBe(200);
    expect((await post(suite.cashier, "/api/tables/occupy", claim)).status).toBe(200);
    expect(
      (
        await post(suite.cashier, "/api/tables/occupy", {
          tableId: "nosuchtable0000",
        })
      ).status,
    ).toBe(404);
    const kitchen = await newMember(suite.server, suite.admin, "cook@quenzo.test", {
      name: "Cook",
      role: "custom",
      role_key: "kitchen",
    });
    expect((await post(kitchen, "/api/tables/occupy", { tableId: id })).status).toBe(403);
  });
});

describe("freeing idle tables", () => {
  it("frees only occupied tables that no server order keeps", async () => {
    const idle = await table({
      status: "occupied",
      order_id: "gone00000000001",
    });
    const served = await table({ status: "occupied" });
    // Partly paid: a paid one is completed at once in this kitchen, which only prints.
    await order({
      table_id: served,
      status: "sent_to_kitchen",
      payment_status: "partial",
    });
    const withLines = await table({ status: "occupied" });
    await order({
      table_id: withLines,
      items: [{ id: "p", name: "Tea", quantity: 1 }],
      status: "served",
    });
    const emptyOpen = await table({ status: "occupied" });
    await order({ table_id: emptyOpen, items: [], status: "served" });
    const reserved = await table({ status: "reserved" });
    const answer = await post(suite.waiter, "/api/tables/release-idle", {
      tableIds: [idle, served, withLines, emptyOpen, reserved, "nosuchtable0000"],
    });
    expect(answer.status).toBe(200);
    expect(answer.body.released.sort()).toEqual([idle, emptyOpen].sort());
    const after = await suite.admin.collection("tables").getOne(idle);
    expect([after.status, after.order_id]).toEqual(["available", ""]);
    expect((await suite.admin.collection("tables").getOne(served)).status).toBe("occupied");
    expect((await suite.admin.collection("tables").getOne(reserved)).status).toBe("reserved");
  });
});

describe("removing a waiter", () => {
  it("deletes a waiter no order names; deactivates one that orders name and refuses its plain delete", async () => {
    const free = await suite.owner.collection("waiters").create({ name: "Nour", is_active: true });
    const named = await suite.owner.collection("waiters").create({ name: "Sami", is_active: true });
    await order({ waiter_id: named.id, waiter_name: "Sami" });

    const refused = await failure(suite.owner.collection("waiters").delete(named.id));
    expect(refused.status).toBe(400);
    expect((await post(suite.waiter, "/api/waiters/remove", { id: free.id })).status).toBe(403);

    expect((await post(suite.owner, "/api/waiters/remove", { id: free.id })).body).toEqual({
      result: "deleted",
    });
    expect((await post(suite.owner, "/api/waiters/remove", { id: named.id })).body).toEqual({
      result: "deactivated",
    });
    expect((await suite.admin.collection("waiters").getOne(named.id)).is_active).toBe(false);
    expect(await failure(suite.admin.collection("waiters").getOne(free.id))).toMatchObject({
      status: 404,
    });
  });

  it("any member lists waiters and drivers; writing them needs their rights", async () => {
    await suite.owner.collection("livreurs").create({ name: "Ali", status: "active" });
    expect((await suite.waiter.collection("livreurs").getFullList()).length).toBeGreaterThan(0);
    expect((await suite.waiter.collection("waiters").getFullList()).length).toBeGreaterThan(0);
    expect((await failure(suite.waiter.collection("livreurs").create({ name: "X" }))).status).toBe(
      400,
    );
    expect((await failure(suite.waiter.collection("waiters").create({ name: "X" }))).status).toBe(
      400,
    );
  });
});

describe("collecting a delivery", () => {
  const register = (initial = 100) => newRegister(suite.owner, initial);
  const balanceOf = (id: string) => storedRegisterBalance(suite.admin, id);
  const movementsOf = (orderId: string) =>
    suite.admin.collection("cash_transactions").getFullList({
      filter: `related_order_id = "${orderId}"`,
      sort: "created,id",
    });
  const customer = async () =>
    (
      await suite.owner
        .collection("customers")
        .create({ name: "Sam", phone: String(Math.random()).slice(2, 12) })
    ).id;
  const delivery = (fields: Record<string, unknown>) =>
    order({
      order_type: "delivery",
      customer_name: "Sam",
      livreur_id: "livreur00000001",
      livreur_name: "Ali",
      ...fields,
    });
  const collect = (pb: PocketBase, body: Record<string, unknown>) =>
    post(pb, "/api/deliveries/collect", body);

  it.each([
    ["walk-in 25 collected 30 with tip 5", 25, 0, [30], 5, "paid", 30, 0],
    ["walk-in 25 collected 20 with tip 5", 25, 0, [20], 5, "partial", 20, 10],
    ["10 paid of 25, then 15 collected", 25, 10, [15], 0, "paid", 25, 0],
  ])("%s", async (_, total, paidBefore, amounts, tip, status, paid, balance) => {
    const till = await register();
    const o = await delivery({
      total,
      amount_paid: paidBefore,
      payment_status: paidBefore ? "partial" : "unpaid",
    });
    const answer = await collect(suite.cashier, {
      orderId: o.id,
      registerId: till,
      tenders: amounts.map((amount) => ({ method: "cash", amount })),
      tip,
      expectedAmountPaid: paidBefore,
    });
    expect(answer.status).toBe(200);
    expect(answer.body.paymentStatus).toBe(status);
    const stored = await suite.admin.collection("orders").getOne(o.id);
    expect([stored.payment_status, stored.amount_paid, stored.balance, stored.status]).toEqual([
      status,
      paid,
      balance,
      "completed",
    ]);
    const movements = await movementsOf(o.id);
    expect(
      movements.map((m) => [m.description, m.category, m.created_by, m.related_invoice_ref]),
    ).toEqual([
      [
        `Delivery Order #${stored.order_number} - Sam (cash via Driver: Ali)`,
        "Vente Delivery",
        "System",
        "ORD-" + stored.order_number,
      ],
    ]);
    expect(await balanceOf(till)).toBe(100 + amounts[0]!);
  });

  // A new customer's delivery of 25, and the till that collects it.
  const customersDelivery = async () => {
    const till = await register();
    const who = await customer();
    return { till, who, o: await delivery({ total: 25, customer_id: who }) };
  };

  it.each([
    ["unpaid 25 collected 20", 0, [20], "partial", 5],
    ["unpaid 25 collected 30 with tip 5", 5, [30], "paid", 0],
    ["unpaid 25 collected 20 with tip 5", 5, [20], "partial", 10],
  ])(
    "a customer's %s: one payment, the rest owed on the order and not on the account",
    async (_, tip, amounts, status, balance) => {
      const { till, who, o } = await customersDelivery();
      const answer = await collect(suite.cashier, {
        orderId: o.id,
        registerId: till,
        tenders: amounts.map((amount) => ({ method: "cash", amount })),
        tip,
        expectedAmountPaid: 0,
      });
      expect(answer.status).toBe(200);
      const stored = await suite.admin.collection("orders").getOne(o.id);
      expect([stored.payment_status, stored.amount_paid, stored.tip, stored.balance]).toEqual([
        status,
        amounts[0],
        tip,
        balance,
      ]);
      const payments = await suite.admin
        .collection("payments")
        .getFullList({ filter: `order_id = "${o.id}"` });
      expect(payments.map((p) => [p.amount, p.notes])).toEqual([
        [amounts[0], "COD Payment collected for Order #" + stored.order_number],
      ]);
      // Collected on delivery, not on term: only a term sale's rest goes on the account.
      const account = await suite.admin.collection("customers").getOne(who);
      expect(account.current_balance).toBe(0);
      await expectAccountAgrees(suite.admin, who);
    },
  );

  it("a customer's delivery collected 10 on term puts the 15 left on the account, once", async () => {
    const { till, who, o } = await customersDelivery();
    const answer = await collect(suite.cashier, {
      orderId: o.id,
      registerId: till,
      tenders: [{ method: "cash", amount: 10 }],
      tip: 0,
      term: true,
      dueDate: "2030-01-31",
      expectedAmountPaid: 0,
    });
    expect(answer.status).toBe(200);
    expect((await suite.admin.collection("customers").getOne(who)).current_balance).toBe(15);
    await expectAccountAgrees(suite.admin, who);
  });

  it("cash 10 + card 15 store Split with two rows on their registers", async () => {
    const drawer = await register(0);
    const terminal = await register(0);
    const o = await delivery({ total: 25 });
    const answer = await collect(suite.cashier, {
      orderId: o.id,
      registerId: drawer,
      tenders: [
        { method: "cash", amount: 10 },
        { method: "card", amount: 15, registerId: terminal },
      ],
      expectedAmountPaid: 0,
    });
    expect(answer.status).toBe(200);
    expect((await suite.admin.collection("orders").getOne(o.id)).payment_method).toBe("Split");
    // Both rows share one timestamp, so they are compared by amount, not in stored order.
    expect(
      (await movementsOf(o.id)).map((m) => [m.register_id, m.amount]).sort((a, b) => a[1] - b[1]),
    ).toEqual([
      [drawer, 10],
      [terminal, 15],
    ]);
    // The terminal took a card: its balance, the cash it holds, stays 0.
    expect([await balanceOf(drawer), await balanceOf(terminal)]).toEqual([10, 0]);
  });

  it("two terminals collecting with one expectedAmountPaid: one collects, the other gets stale_order", async () => {
    const till = await register(50);
    const o = await delivery({ total: 25 });
    const body = {
      orderId: o.id,
      registerId: till,
      tenders: [{ method: "cash", amount: 10 }],
      expectedAmountPaid: 0,
    };
    const answers = await Promise.all([
      collect(suite.cashier, body),
      collect(suite.cashier2, body),
    ]);
    expect(answers.map((a) => a.status).sort()).toEqual([200, 409]);
    expect(answers.find((a) => a.status === 409)!.body.data.error).toBe("stale_order");
    // The register holds its opening plus exactly one movement.
    expect(await balanceOf(till)).toBe(60);
    expect((await movementsOf(o.id)).length).toBe(1);
    const stored = await suite.admin.collection("orders").getOne(o.id);
    expect([stored.amount_paid, stored.balance]).toEqual([10, 15]);
  });

  it.each([
    ["paid", { payment_status: "paid" }],
    ["cancelled", { status: "cancelled" }],
    ["refunded", { payment_status: "refunded" }],
  ])("a %s order is not collectable", async (_, fields) => {
    const till = await register();
    const o = await delivery({ total: 25, ...fields });
    const answer = await collect(suite.cashier, {
      orderId: o.id,
      registerId: till,
      tenders: [{ method: "cash", amount: 25 }],
      expectedAmountPaid: 0,
    });
    expect([answer.status, answer.body.data.error]).toEqual([409, "not_collectable"]);
    expect((await movementsOf(o.id)).length).toBe(0);
  });

  it("refuses a collection without amount, a term without due date, and a member without the right", async () => {
    const till = await register();
    const o = await delivery({ total: 25 });
    const base = { orderId: o.id, registerId: till, expectedAmountPaid: 0 };
    expect((await collect(suite.cashier, { ...base, tenders: [] })).body.data.error).toBe(
      "no_payment_amount",
    );
    expect((await collect(suite.cashier, { ...base, term: true })).body.data.error).toBe(
      "due_date_required",
    );
    expect(
      (
        await collect(suite.waiter, {
          ...base,
          tenders: [{ method: "cash", amount: 1 }],
        })
      ).status,
    ).toBe(403);
    const term = await collect(suite.cashier, {
      ...base,
      term: true,
      dueDate: "2026-12-31",
    });
    expect(term.status).toBe(200);
    const stored = await suite.admin.collection("orders").getOne(o.id);
    expect([stored.status, stored.payment_status, stored.payment_method]).toEqual([
      "pending",
      "unpaid",
      "term",
    ]);
  });
});

describe("reservations", () => {
  it("one online booking taken in twice at once is stored once", async () => {
    const booking = {
      customer_name: "Lina",
      date: "2026-03-02",
      time: "20:00",
      cloud_reservation_id: "cloud-77",
    };
    // Both terminals may take bookings in; a cashier may not, and would be refused by its rule.
    const manager = await newMember(suite.server, suite.admin, "manager@quenzo.test", {
      name: "Mona",
      role: "custom",
      role_key: "manager",
    });
    const answers = await Promise.allSettled([
      suite.owner.collection("reservations").create(booking),
      manager.collection("reservations").create(booking),
    ]);
    const refused = answers.filter((a) => a.status === "rejected") as PromiseRejectedResult[];
    expect(refused.length).toBe(1);
    // The whole answer is compared, so a refusal of another kind shows what it was.
    const { status, response } = refused[0]!.reason as {
      status?: number;
      response?: unknown;
    };
    expect({ status, response }).toMatchObject({
      status: 400,
      response: {
        data: { cloud_reservation_id: { code: "validation_not_unique" } },
      },
    });
    const stored = await suite.admin
      .collection("reservations")
      .getFullList({ filter: 'cloud_reservation_id = "cloud-77"' });
    expect(stored.length).toBe(1);
    expect(stored[0]!.date.slice(0, 10)).toBe("2026-03-02");
    // Bookings entered locally carry no online id and never collide.
    await suite.owner.collection("reservations").create({ customer_name: "A", date: "2026-03-02" });
    await suite.owner.collection("reservations").create({ customer_name: "B", date: "2026-03-02" });
  });

  it("a member without the create right gets one refusal whether the online booking is taken or not", async () => {
    await suite.owner
      .collection("reservations")
      .create({ customer_name: "Taken", cloud_reservation_id: "cloud-taken" });
    const answer = async (cloud_reservation_id: string) => {
      const e = await failure(
        suite.cashier
          .collection("reservations")
          .create({ customer_name: "Probe", cloud_reservation_id }),
      );
      return { status: e.status, response: e.response };
    };
    const taken = await answer("cloud-taken");
    expect(taken).toEqual(await answer("cloud-free"));
    expect(taken).toMatchObject({ status: 400, response: { data: {} } });
    const stored = await suite.admin.collection("reservations").getFullList({
      filter: 'cloud_reservation_id = "cloud-taken" || customer_name = "Probe"',
    });
    expect(stored.map((r) => r.customer_name)).toEqual(["Taken"]);
  });

  it("a cancellation needs the cancel right; a delete needs edit and cancel", async () => {
    const r = await suite.owner
      .collection("reservations")
      .create({ customer_name: "Omar", status: "pending" });
    expect(await suite.waiter.collection("reservations").getFullList()).toEqual([]);
    const noCancel = await newMember(suite.server, suite.admin, "host@quenzo.test", {
      name: "Host",
      role: "custom",
      role_key: "waiter",
      permission_overrides: {
        grant: ["reservations.view", "reservations.edit"],
      },
    });
    await noCancel.collection("reservations").update(r.id, { time: "19:00" });
    expect(
      (await failure(noCancel.collection("reservations").update(r.id, { status: "cancelled" })))
        .status,
    ).toBe(404);
    expect((await failure(noCancel.collection("reservations").delete(r.id))).status).toBe(404);
    await suite.owner
      .collection("reservations")
      .update(r.id, { status: "cancelled", cancel_reason: "No Show" });
    await suite.owner.collection("reservations").delete(r.id);
  });
});
