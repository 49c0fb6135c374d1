import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type PocketBase from "pocketbase";
import { failure, newMember, post, startServer, type TestServer } from "./server";
import { newRegister, recordId, storedRegisterBalance } from "./fixtures";
import { expectAccountAgrees } from "./accounts";

// What an order owes and what a register holds move only through the payment routes: a member's
// own write of a payment figure, a movement of a sale or a payment is refused and changes
// nothing, and a page's stale copy of an order never lands over another terminal's change.
let server: TestServer;
let admin: PocketBase;
const members: Record<string, PocketBase> = {};
const ROLES = ["waiter", "cashier", "kitchen", "accountant", "manager", "owner"] as const;
type Role = (typeof ROLES)[number];

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  for (const role of ROLES)
    members[role] = await newMember(server, admin, `${role}@quenzo.test`, {
      name: role[0].toUpperCase() + role.slice(1),
      role: "custom",
      role_key: role,
    });
});

afterAll(async () => {
  expect(await server.stop()).toBe(0);
});

const register = (initial = 100) => newRegister(admin, initial);
const registerBalance = (id: string) => storedRegisterBalance(admin, id);

/** An open order of 50.00, written as the server. */
const openOrder = (fields: Record<string, unknown> = {}) =>
  admin.collection("orders").create({
    items: [{ id: "p1", name: "Tagine", quantity: 1, basePrice: 50 }],
    subtotal: 50,
    total: 50,
    balance: 50,
    status: "pending",
    payment_status: "unpaid",
    source: "POS",
    ...fields,
  });

const paidOrder = (fields: Record<string, unknown> = {}) =>
  openOrder({
    status: "completed",
    payment_status: "paid",
    payment_method: "cash",
    amount_paid: 50,
    balance: 0,
    ...fields,
  });

/** The held order paid whole in cash at this till, as the till pays it. */
const payHeldInCash = (pb: PocketBase, orderId: string, registerId: string) =>
  post(pb, "/api/orders/pay-held", { orderId, method: "cash", registerId });

/** A payment figure, the value a member tries to give it, and what the order must hold. */
const FIGURES: [string, unknown][] = [
  ["amount_paid", 50],
  ["payment_status", "paid"],
  ["payment_method", "cash"],
  ["is_term_payment", true],
  ["due_date", "2030-01-31 00:00:00.000Z"],
  ["balance", 7],
  // The register a sale was rung up on, which its shift's Z counts it on.
  ["register_id", "frontregister01"],
];

describe("an order's payment figures", () => {
  it.each(ROLES.flatMap((role) => FIGURES.map(([field, value]) => [role, field, value] as const)))(
    "%s updating %s gets 403 and nothing changes",
    async (role, field, value) => {
      const order = await openOrder();
      const err = await failure(
        members[role].collection("orders").update(order.id, { [field]: value }),
      );
      expect(err.status).toBe(403);
      expect(err.response.data.error ?? err.response.error).toBe("forbidden");
      const stored = await admin.collection("orders").getOne(order.id);
      expect(stored.updated).toBe(order.updated);
      expect(stored[field]).toEqual(order[field]);
    },
  );

  it.each(ROLES.flatMap((role) => FIGURES.map(([field, value]) => [role, field, value] as const)))(
    "%s creating an order with %s gets 403 and nothing is written",
    async (role, field, value) => {
      const id = recordId();
      const err = await failure(
        members[role].collection("orders").create({
          id,
          items: [],
          subtotal: 50,
          total: 50,
          status: "pending",
          source: "POS",
          [field]: value,
        }),
      );
      expect(err.status).toBe(403);
      expect(
        (await admin.collection("orders").getList(1, 1, { filter: `id = "${id}"` })).totalItems,
      ).toBe(0);
    },
  );

  it.each(ROLES)("%s changing the tip of a paid order gets 403", async (role) => {
    const order = await paidOrder({ tip: 5, amount_paid: 55 });
    const err = await failure(members[role].collection("orders").update(order.id, { tip: 0 }));
    expect(err.status).toBe(403);
    expect((await admin.collection("orders").getOne(order.id)).tip).toBe(5);
  });

  it("lets a member send back the figures as they are, and a new order starts unpaid", async () => {
    const order = await paidOrder();
    const same = await members.manager.collection("orders").update(order.id, {
      amount_paid: 50,
      payment_status: "paid",
      payment_method: "cash",
      balance: 0,
      note: "no onions",
    });
    expect(same).toMatchObject({
      note: "no onions",
      amount_paid: 50,
      balance: 0,
    });
    const fresh = await members.waiter.collection("orders").create({
      items: [],
      subtotal: 20,
      total: 20,
      tip: 2,
      status: "pending",
      payment_status: "unpaid",
      amount_paid: 0,
      balance: 0,
      source: "POS",
    });
    expect(fresh).toMatchObject({
      amount_paid: 0,
      balance: 22,
      payment_status: "unpaid",
    });
  });

  it("keeps the customer of a sale whose rest is on that customer's account", async () => {
    const first = await admin.collection("customers").create({ name: "Nadia" });
    const second = await admin.collection("customers").create({ name: "Omar" });
    const order = await openOrder({
      customer_id: first.id,
      is_term_payment: true,
      due_date: "2030-01-31",
      payment_status: "partial",
      amount_paid: 10,
      balance: 40,
    });
    const err = await failure(
      members.manager.collection("orders").update(order.id, { customer_id: second.id }),
    );
    expect(err.status).toBe(403);
    const unpaid = await openOrder({ customer_id: first.id });
    const moved = await members.manager
      .collection("orders")
      .update(unpaid.id, { customer_id: second.id });
    expect(moved.customer_id).toBe(second.id);
  });

  it("still pays through the routes, for the roles that hold their rights", async () => {
    const till = await register(0);
    const order = await openOrder();
    const paid = await payHeldInCash(members.cashier, order.id, till);
    expect(paid.status).toBe(200);
    expect(paid.body.order).toMatchObject({
      payment_status: "paid",
      amount_paid: 50,
      balance: 0,
    });
    expect(await registerBalance(till)).toBe(50);
    const refused = await payHeldInCash(members.waiter, (await openOrder()).id, till);
    expect(refused.status).toBe(403);
  });
});

describe("an edit of a paid order", () => {
  const followTotal = (orderId: string, total: number) =>
    post(members.manager, "/api/cash/order-movements/follow-total", {
      orderId,
      total,
    });

  it("changes what it owes and never the register", async () => {
    const till = await register(0);
    const order = await openOrder();
    await payHeldInCash(members.cashier, order.id, till);
    expect(await registerBalance(till)).toBe(50);
    const edited = await members.manager
      .collection("orders")
      .update(order.id, { total: 60, subtotal: 60, note: "one more tea" });
    expect(edited.balance).toBe(10);
    const follow = await followTotal(order.id, 60);
    expect(follow.body.updated).toBe(false);
    expect(await registerBalance(till)).toBe(50);
    const lowered = await members.manager
      .collection("orders")
      .update(order.id, { total: 40, subtotal: 40 });
    expect(lowered.balance).toBe(-10);
    expect(await registerBalance(till)).toBe(50);
  });

  it("moves nothing when a note changes on an order part paid", async () => {
    const till = await register(0);
    const order = await openOrder({ total: 100, subtotal: 100, balance: 100 });
    await admin.collection("cash_transactions").create({
      register_id: till,
      type: "encaissement",
      operation_type: "sale",
      amount: 40,
      related_order_id: order.id,
      is_system_generated: true,
    });
    await admin.collection("orders").update(order.id, {
      amount_paid: 40,
      payment_status: "partial",
      balance: 60,
    });
    await members.manager.collection("orders").update(order.id, { note: "birthday" });
    const follow = await followTotal(order.id, 100);
    expect(follow.body.updated).toBe(false);
    expect(await registerBalance(till)).toBe(40);
  });
});

describe("cash movements and payments", () => {
  const movement = (register_id: string, fields: Record<string, unknown>) => ({
    register_id,
    amount: 500,
    description: "x",
    ...fields,
  });
  const SYSTEM_KINDS: [string, Record<string, unknown>][] = [
    [
      "sale",
      {
        type: "encaissement",
        operation_type: "sale",
        is_system_generated: true,
      },
    ],
    ["refund", { type: "sortie", operation_type: "refund", is_system_generated: true }],
    [
      "payment",
      {
        type: "encaissement",
        operation_type: "payment",
        is_system_generated: true,
      },
    ],
    ["untyped in", { type: "encaissement" }],
    ["expense", { type: "sortie", operation_type: "expense" }],
  ];

  it.each(
    ROLES.flatMap((role) => SYSTEM_KINDS.map(([kind, fields]) => [role, kind, fields] as const)),
  )("%s creating a %s movement gets 403 and the register stays", async (role, _kind, fields) => {
    const till = await register(100);
    const err = await failure(
      members[role].collection("cash_transactions").create(movement(till, fields)),
    );
    expect(err.status).toBe(403);
    expect(await registerBalance(till)).toBe(100);
  });

  it.each(
    ROLES.flatMap((role) => SYSTEM_KINDS.map(([kind, fields]) => [role, kind, fields] as const)),
  )(
    "%s editing or deleting a %s movement gets 403 and the register stays",
    async (role, _kind, fields) => {
      const till = await register(100);
      const stored = await admin.collection("cash_transactions").create(movement(till, fields));
      const before = await registerBalance(till);
      const edit = await failure(
        members[role].collection("cash_transactions").update(stored.id, { amount: 1 }),
      );
      expect(edit.status).toBe(403);
      const remove = await failure(members[role].collection("cash_transactions").delete(stored.id));
      expect(remove.status).toBe(403);
      expect(await registerBalance(till)).toBe(before);
    },
  );

  it("takes a member's own cash in, out and transfer with cash.transaction.create and cash.transfer", async () => {
    const till = await register(100);
    const other = await register(0);
    const cases: [Role, Record<string, unknown>, number][] = [
      ["cashier", { type: "encaissement", operation_type: "manual_in" }, 403],
      ["waiter", { type: "sortie", operation_type: "manual_out" }, 403],
      [
        "cashier",
        {
          type: "transfert",
          operation_type: "transfer_out",
          transfer_register_id: other,
        },
        403,
      ],
      ["accountant", { type: "encaissement", operation_type: "manual_in", amount: 20 }, 200],
      ["manager", { type: "sortie", operation_type: "manual_out", amount: 10 }, 200],
      [
        "accountant",
        {
          type: "transfert",
          operation_type: "transfer_out",
          transfer_register_id: other,
          amount: 30,
        },
        200,
      ],
    ];
    for (const [role, fields, status] of cases) {
      const answer = await members[role]
        .collection("cash_transactions")
        .create(movement(till, fields))
        .then(() => 200)
        .catch((e) => e.status);
      expect([role, fields.operation_type, answer]).toEqual([role, fields.operation_type, status]);
    }
    expect(await registerBalance(till)).toBe(80);
    expect(await registerBalance(other)).toBe(30);
  });

  it.each(ROLES)("%s writing a payment record gets refused and nothing is stored", async (role) => {
    const order = await openOrder();
    const err = await failure(
      members[role].collection("payments").create({
        order_id: order.id,
        amount: 500,
        method: "cash",
        status: "completed",
      }),
    );
    expect([400, 403]).toContain(err.status);
    const stored = await admin
      .collection("payments")
      .create({ order_id: order.id, amount: 5, method: "cash" });
    const edit = await failure(
      members[role].collection("payments").update(stored.id, { amount: 500 }),
    );
    expect([403, 404]).toContain(edit.status);
    const remove = await failure(members[role].collection("payments").delete(stored.id));
    expect([403, 404]).toContain(remove.status);
    const left = await admin
      .collection("payments")
      .getFullList({ filter: `order_id = "${order.id}"` });
    expect(left.map((p) => p.amount)).toEqual([5]);
  });

  it("lets a member holding orders.delete delete an order with its payments and movements", async () => {
    const till = await register(0);
    const order = await openOrder();
    await payHeldInCash(members.cashier, order.id, till);
    await members.manager.collection("orders").delete(order.id);
    expect(
      (await admin.collection("payments").getFullList({ filter: `order_id = "${order.id}"` }))
        .length,
    ).toBe(0);
    expect(await registerBalance(till)).toBe(0);
  });
});

describe("a customer's balance by hand", () => {
  it("needs customers.edit and a reason, and leaves a log row", async () => {
    const guest = await admin.collection("customers").create({ name: "Yara" });
    const route = "/api/customers/balance-delta";
    for (const role of ["cashier", "waiter", "accountant"] as Role[])
      expect(
        (
          await post(members[role], route, {
            customerId: guest.id,
            delta: 500,
            reason: "gift",
          })
        ).status,
      ).toBe(403);
    const blank = await post(members.manager, route, {
      customerId: guest.id,
      delta: 5,
      reason: " ",
    });
    expect([blank.status, blank.body.error ?? blank.body.data?.error]).toEqual([
      400,
      "reason_required",
    ]);
    const moved = await post(members.manager, route, {
      customerId: guest.id,
      delta: 12.5,
      reason: "old tab",
    });
    expect(moved.status).toBe(200);
    expect(moved.body.current_balance).toBe(12.5);
    const logs = await members.manager
      .collection("customer_balance_logs")
      .getFullList({ filter: `customer_id = "${guest.id}"` });
    expect(
      logs.map((l) => [l.delta, l.balance_before, l.balance_after, l.reason, l.actor_name]),
    ).toEqual([[12.5, 0, 12.5, "old tab", "Manager"]]);
    expect(
      await failure(
        members.manager.collection("customer_balance_logs").create({ customer_id: guest.id }),
      ),
    ).toBeTruthy();
  });

  it("takes an opening balance only from a member holding customers.edit", async () => {
    const err = await failure(
      members.cashier.collection("customers").create({ name: "Lina", opening_balance: 40 }),
    );
    expect(err.status).toBe(403);
    expect(err.response.data.opening_balance).toBeDefined();
    const plain = await members.cashier
      .collection("customers")
      .create({ name: "Lina", opening_balance: 0 });
    // A member without customers.edit does not reach the customer's update at all.
    expect([403, 404]).toContain(
      (
        await failure(
          members.cashier.collection("customers").update(plain.id, { opening_balance: 9 }),
        )
      ).status,
    );
    expect((await admin.collection("customers").getOne(plain.id)).opening_balance).toBe(0);
    const set = await members.manager
      .collection("customers")
      .update(plain.id, { opening_balance: 9 });
    expect(set.opening_balance).toBe(9);
  });

  it.each([
    // A delivery or an online order taken for a customer owes on the order, not on the account.
    ["a member's order off term leaves the account", () => members.cashier, {}, 0],
    [
      "an order written on term goes on it once, by what it owes",
      () => admin,
      { is_term_payment: true },
      33,
    ],
  ])("charged to a customer, %s", async (_, writer, fields, owed) => {
    const guest = await admin.collection("customers").create({ name: "Sami" });
    await writer()
      .collection("orders")
      .create({
        items: [],
        subtotal: 30,
        total: 30,
        tip: 3,
        status: "preparing",
        payment_status: "unpaid",
        customer_id: guest.id,
        source: "POS",
        charge_customer: true,
        ...fields,
      });
    expect((await admin.collection("customers").getOne(guest.id)).current_balance).toBe(owed);
    await expectAccountAgrees(admin, guest.id);
  });
});

describe("two terminals writing one order", () => {
  it("lands the fresh write and refuses the stale one with 409, losing nothing", async () => {
    const order = await openOrder();
    const till = await register(0);
    const one = members.manager;
    const two = members.owner;
    const read = await one.collection("orders").getOne(order.id);
    // The second terminal takes the payment meanwhile.
    await payHeldInCash(members.cashier, order.id, till);
    const err = await failure(
      one.collection("orders").update(order.id, { note: "stale", if_updated: read.updated }),
    );
    expect(err.status).toBe(409);
    expect(err.response.data.error ?? err.response.error).toBe("order_changed");
    const stored = await two.collection("orders").getOne(order.id);
    expect(stored).toMatchObject({
      payment_status: "paid",
      amount_paid: 50,
      note: "",
    });
    const fresh = await one.collection("orders").update(order.id, {
      note: "fresh",
      if_updated: stored.updated.replace(" ", "T"),
    });
    expect(fresh).toMatchObject({ note: "fresh", payment_status: "paid" });
  });

  it("refuses the slower of two writes read at the same moment", async () => {
    const order = await openOrder();
    const read = await members.manager.collection("orders").getOne(order.id);
    const answers = await Promise.all(
      [members.manager, members.owner].map((pb, i) =>
        pb
          .collection("orders")
          .update(order.id, { note: `terminal ${i}`, if_updated: read.updated })
          .then(() => 200)
          .catch((e) => e.status),
      ),
    );
    expect(answers.sort()).toEqual([200, 409]);
  });

  it("moves an order's updated on with every write, so no two writes share one", async () => {
    const order = await openOrder();
    const stamps = await Promise.all(
      Array.from({ length: 20 }, (_, i) =>
        members.manager
          .collection("orders")
          .update(order.id, { note: `write ${i}` })
          .then((r) => r.updated as string),
      ),
    );
    expect(new Set(stamps).size).toBe(20);
    // Each read stamp is spent by the next write: a write naming any of them but the last is
    // refused.
    const last = (await admin.collection("orders").getOne(order.id)).updated;
    for (const stamp of stamps.filter((s) => s !== last).slice(0, 5))
      expect(
        (
          await failure(
            members.owner
              .collection("orders")
              .update(order.id, { note: "stale", if_updated: stamp }),
          )
        ).status,
      ).toBe(409);
    expect((await admin.collection("orders").getOne(order.id)).updated).toBe(last);
  });
});

describe("what a till sends back as it read it", () => {
  it("takes the paid echo, an unpaid order stored without a status, and a due date in another form", async () => {
    const paid = await paidOrder({ due_date: "2030-01-31 00:00:00.000Z" });
    const echo = await members.cashier.collection("orders").update(paid.id, {
      payment_status: "paid",
      payment_method: "cash",
      amount_paid: 50,
      balance: 0,
      due_date: "2030-01-31T00:00:00.000Z",
      if_updated: paid.updated,
    });
    expect(echo).toMatchObject({ payment_status: "paid", amount_paid: 50 });
    const bare = await openOrder({ payment_status: "" });
    const sent = await members.waiter.collection("orders").update(bare.id, {
      payment_status: "unpaid",
      note: "table 4",
    });
    expect(sent.note).toBe("table 4");
  });

  it("lets an accepted online order keep the method its guest chose, and nothing else", async () => {
    const cloudId = "cloud-" + recordId();
    await admin.collection("cloud_orders").create({
      cloud_id: cloudId,
      status: "pending",
      payload: {
        id: cloudId,
        payment_status: "unpaid",
        payment_method: "cash",
      },
    });
    // A new, empty order to be paid in cash, as a till creates it from its source.
    const cashOrder = (fields: Record<string, unknown>) =>
      members.cashier.collection("orders").create({
        items: [],
        subtotal: 0,
        total: 0,
        status: "pending",
        payment_status: "unpaid",
        payment_method: "cash",
        ...fields,
      });
    const made = await cashOrder({ source: "ONLINE", cloud_order_id: cloudId });
    expect([made.payment_method, made.payment_status]).toEqual(["cash", "unpaid"]);
    const err = await failure(cashOrder({ source: "POS" }));
    expect(err.status).toBe(403);
  });
});
