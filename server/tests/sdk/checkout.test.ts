import { beforeAll, describe, expect, it } from "vitest";
import type PocketBase from "pocketbase";
import { post } from "./server";
import {
  newCustomer,
  newRegister,
  newTable,
  recordId,
  serverWithStaff,
  storedCustomerBalance,
  storedRegisterBalance,
  TILL_STAFF,
} from "./fixtures";
import { expectAccountAgrees } from "./accounts";

// The till's checkout writes the sale, its movements, payments, account, points and table in
// one transaction: whole, or nothing with a code.
const suite = serverWithStaff(TILL_STAFF);

const ROUTE = "/api/pos/checkout";
const TEXTS = {
  pos_order_desc: "POS Order #{{orderNumber}} - {{customer}} ({{method}})",
  pos_payment_note: "POS Payment for Order #{{orderNumber}}",
  current_user: "Current User",
};

beforeAll(async () => {
  for (const price of TAGINE_PRICES)
    tagines.set(
      price,
      (await suite.admin.collection("products").create({ name: "Tagine", price })).id,
    );
});

const register = (initial = 100) => newRegister(suite.owner, initial);
const registerBalance = (id: string) => storedRegisterBalance(suite.admin, id);
const customer = (fields: Record<string, unknown> = {}) =>
  newCustomer(suite.owner, { enable_credit: true, credit_limit: 100, ...fields });
const customerBalance = (id: string) => storedCustomerBalance(suite.admin, id);
const occupiedTable = () => newTable(suite.admin, { status: "occupied" });
const movementsOf = (orderId: string) =>
  suite.admin.collection("cash_transactions").getFullList({
    filter: `related_order_id = "${orderId}"`,
    sort: "created,id",
  });
const paymentsOf = (orderId: string) =>
  suite.admin.collection("payments").getFullList({ filter: `order_id = "${orderId}"` });

// The catalogue's Tagine at each price a sale here is made of, as the till sells it.
const TAGINE_PRICES = [8, 9, 10, 11, 12, 13, 14, 15, 16, 25, 30, 50];
const tagines = new Map<number, string>();
function tagineAt(price: number): string {
  const id = tagines.get(price);
  if (!id) throw new Error(`no Tagine at ${price}: add the price to TAGINE_PRICES`);
  return id;
}

interface Sale {
  orderId?: string;
  create?: boolean;
  total: number;
  tip?: number;
  tenders: { method: string; amount: unknown; registerId?: string }[];
  registerId: string;
  customerId?: string;
  term?: boolean;
  dueDate?: string;
  promotionIds?: string[];
  order?: Record<string, unknown>;
  checkoutId?: string;
}

/** A sale put on the guest's account from this till, due at the end of January. */
const onAccount = (registerId: string, customerId: string) => ({
  registerId,
  customerId,
  term: true,
  dueDate: "2030-01-31",
});

function body(sale: Sale) {
  return {
    checkoutId: sale.checkoutId ?? recordId(),
    orderId: sale.orderId ?? recordId(),
    create: sale.create ?? !sale.orderId,
    order: {
      items: [
        {
          id: tagineAt(sale.total),
          name: "Tagine",
          quantity: 1,
          basePrice: sale.total,
        },
      ],
      customer_name: sale.customerId ? "" : "Walk-in Customer",
      order_type: "takeaway",
      subtotal: sale.total,
      total: sale.total,
      source: "POS",
      updatedBy: "Carl:client-1",
      ...sale.order,
    },
    tenders: sale.tenders,
    tip: sale.tip ?? 0,
    term: sale.term ?? false,
    dueDate: sale.dueDate ?? "",
    registerId: sale.registerId,
    customerId: sale.customerId ?? "",
    promotionIds: sale.promotionIds ?? [],
    sessionId: "client-1",
    texts: TEXTS,
  };
}

const pay = (pb: PocketBase, sale: Sale) => post(pb, ROUTE, body(sale));

describe("a checkout", () => {
  it("writes a split sale with one movement per tender, numbered inside the write", async () => {
    const till = await register(100);
    const res = await pay(suite.cashier, {
      total: 30,
      tenders: [
        { method: "cash", amount: 20 },
        { method: "card", amount: 10 },
      ],
      registerId: till,
    });
    expect(res.status).toBe(200);
    const { order } = res.body;
    expect(order.order_number).toMatch(/^\d{6}#\d{4,}$/);
    expect(order).toMatchObject({
      payment_method: "Split",
      payment_status: "paid",
      amount_paid: 30,
      balance: 0,
      status: "completed",
    });
    const movements = await movementsOf(order.id);
    expect(
      movements.map((m) => [m.description, m.payment_method, m.amount]).sort((a, b) => b[2] - a[2]),
    ).toEqual([
      [`POS Order #${order.order_number} - Walk-in Customer (cash)`, "cash", 20],
      [`POS Order #${order.order_number} - Walk-in Customer (card)`, "card", 10],
    ]);
    for (const m of movements)
      expect(m).toMatchObject({
        type: "encaissement",
        operation_type: "sale",
        category: "Vente",
        related_invoice_ref: "ORD-" + order.order_number,
        created_by: "Carl",
        is_system_generated: true,
      });
    // The balance is the drawer's cash: the card tender counts in the totals only.
    expect(await registerBalance(till)).toBe(120);
  });

  it("puts the unpaid rest of a term sale on the account once", async () => {
    const till = await register(0);
    const guest = await customer();
    const res = await pay(suite.cashier, {
      total: 50,
      tenders: [{ method: "cash", amount: 10 }],
      ...onAccount(till, guest),
    });
    expect(res.status).toBe(200);
    expect(res.body.order).toMatchObject({
      payment_status: "partial",
      payment_method: "term",
      is_term_payment: true,
      amount_paid: 10,
      balance: 40,
    });
    expect(await movementsOf(res.body.order.id)).toHaveLength(1);
    const payments = await paymentsOf(res.body.order.id);
    expect(payments.map((p) => [p.amount, p.customer_id, p.notes])).toEqual([
      [10, guest, `POS Payment for Order #${res.body.order.order_number}`],
    ]);
    expect(await customerBalance(guest)).toBe(40);
  });

  it.each([
    ["a new order", false],
    ["the live order", true],
  ])("with nothing paid on %s raises the account by the whole total", async (_, live) => {
    const till = await register(0);
    const guest = await customer();
    const orderId = live
      ? (
          await suite.cashier
            .collection("orders")
            .create({ total: 50, status: "pending", customer_id: guest })
        ).id
      : undefined;
    const res = await pay(suite.cashier, {
      orderId,
      total: 50,
      tenders: [],
      ...onAccount(till, guest),
    });
    expect(res.status).toBe(200);
    expect(res.body.order).toMatchObject({
      payment_status: "unpaid",
      balance: 50,
    });
    expect(await movementsOf(res.body.order.id)).toHaveLength(0);
    expect(await paymentsOf(res.body.order.id)).toHaveLength(0);
    expect(await customerBalance(guest)).toBe(50);
  });

  it("keeps a kitchen state when the status is left out, and writes one that is sent", async () => {
    const till = await register(0);
    const live = await suite.cashier.collection("orders").create({ total: 12, status: "ready" });
    const kept = await pay(suite.cashier, {
      orderId: live.id,
      total: 12,
      tenders: [{ method: "card", amount: 12 }],
      registerId: till,
    });
    // The kitchen had finished it: paid in full, it is done.
    expect(kept.body.order).toMatchObject({
      status: "completed",
      payment_status: "paid",
    });
    const delivery = await pay(suite.cashier, {
      total: 8,
      tenders: [{ method: "cash", amount: 8 }],
      registerId: till,
      order: { status: "preparing", order_type: "delivery" },
    });
    // Sent as written; this kitchen prints only (no display has moved a card), so the server
    // completes the paid order at once.
    expect(delivery.body.order.status).toBe("completed");
  });

  it("keeps the sale when a promotion is over its limit", async () => {
    const till = await register(0);
    const promo = await suite.admin.collection("promotions").create({
      name: "Once",
      type: "discount_fixed",
      usage_limit: 1,
      isActive: true,
    });
    await post(suite.admin, "/api/promotions/claim-usage", { promotionId: promo.id });
    const res = await pay(suite.cashier, {
      total: 9,
      tenders: [{ method: "cash", amount: 9 }],
      registerId: till,
      promotionIds: [promo.id],
    });
    expect(res.status).toBe(200);
    expect(res.body.order.payment_status).toBe("paid");
    expect(res.body.claims).toEqual([
      expect.objectContaining({
        promotionId: promo.id,
        counted: false,
        error: "usage_limit_reached",
      }),
    ]);
  });

  it("answers a repeat with the stored outcome and a second payment with already_paid", async () => {
    const till = await register(0);
    const sale = body({
      total: 15,
      tenders: [{ method: "cash", amount: 15 }],
      registerId: till,
    });
    const first = await post(suite.cashier, ROUTE, sale);
    const again = await post(suite.cashier2, ROUTE, sale);
    expect(again.status).toBe(200);
    expect([again.body.duplicate, again.body.claims]).toEqual([true, []]);
    expect(again.body.order.id).toBe(first.body.order.id);
    expect(await movementsOf(first.body.order.id)).toHaveLength(1);
    expect(await registerBalance(till)).toBe(15);
    const other = await post(suite.cashier2, ROUTE, {
      ...sale,
      checkoutId: recordId(),
      create: false,
    });
    expect([other.status, other.body.error]).toEqual([409, "already_paid"]);
  });

  it("refuses bad input with a code and writes nothing", async () => {
    const till = await register(0);
    const guest = await customer({ credit_limit: 20 });
    const live = await suite.cashier.collection("orders").create({ total: 25, status: "pending" });
    const cases: [string, Partial<Sale>, number, string][] = [
      ["a waiter", {}, 403, "forbidden"],
      ["an unknown register", { registerId: "nosuchregister0" }, 400, "register_not_found"],
      ["a negative tender", { tenders: [{ method: "cash", amount: -5 }] }, 400, "invalid_amount"],
      ["a text tender", { tenders: [{ method: "cash", amount: "abc" }] }, 400, "invalid_amount"],
      [
        "a term over the limit",
        { tenders: [], term: true, customerId: guest, dueDate: "2030-01-01" },
        409,
        "credit_limit_exceeded",
      ],
    ];
    for (const [name, change, status, code] of cases) {
      const sale: Sale = {
        orderId: live.id,
        total: 25,
        tenders: [{ method: "cash", amount: 25 }],
        registerId: till,
        ...change,
      };
      const res = await pay(name === "a waiter" ? suite.waiter : suite.cashier, sale);
      expect([name, res.status, res.body.error]).toEqual([name, status, code]);
    }
    const stored = await suite.admin.collection("orders").getOne(live.id);
    expect(stored.payment_status).not.toBe("paid");
    expect(stored.checkout_id).toBe("");
    expect(await movementsOf(live.id)).toHaveLength(0);
    expect(await registerBalance(till)).toBe(0);
    expect(await customerBalance(guest)).toBe(0);
  });
});

describe("a sale on account", () => {
  it.each([
    ["the live order at a table", true],
    ["a new order", false],
  ])(
    "on %s is closed: its table freed, never open again, never checked out or paid twice",
    async (_, live) => {
      const till = await register(0);
      const guest = await customer();
      const table = await occupiedTable();
      const orderId = live
        ? (
            await suite.cashier.collection("orders").create({
              total: 50,
              status: "pending",
              table_id: table,
              customer_id: guest,
            })
          ).id
        : undefined;
      const sale = {
        orderId,
        total: 50,
        tenders: [{ method: "card", amount: 20 }],
        ...onAccount(till, guest),
        order: { table_id: table },
      };
      const first = await pay(suite.cashier, sale);
      expect(first.status).toBe(200);
      const id = first.body.order.id;
      expect(first.body.table).toEqual({
        id: table,
        status: "available",
        orderId: "",
      });
      expect(await customerBalance(guest)).toBe(30);

      // The next party at the table finds it free, whatever the first still owes.
      const next = await suite.cashier.collection("orders").create({ total: 10, table_id: table });
      const claimed = await post(suite.cashier, "/api/tables/occupy", {
        tableId: table,
        orderId: next.id,
      });
      expect(claimed.status).toBe(200);
      const open = await suite.cashier.collection("orders").getFullList({
        filter:
          'payment_status != "paid" && status != "cancelled" && status != "refunded" && status != "completed" && is_term_payment != true',
      });
      expect(open.map((o) => o.id)).not.toContain(id);

      const again = await pay(suite.cashier, { ...sale, orderId: id, create: false });
      expect(again.status).toBe(409);
      expect(again.body.error).toBe("already_settled");
      const held = await post(suite.cashier, "/api/orders/pay-held", {
        orderId: id,
        method: "cash",
        registerId: till,
      });
      expect(held.status).toBe(409);
      expect(held.body.error).toBe("already_settled");
      expect(await customerBalance(guest)).toBe(30);
      expect(await movementsOf(id)).toHaveLength(1);
      expect(await registerBalance(till)).toBe(0);
    },
  );

  it.each([["on term, its rest on the customer's account", true, "already_settled"]])(
    "closed %s is refused at the till with that said",
    async (_, term, code) => {
      const till = await register(0);
      const guest = await customer();
      const order = await suite.admin.collection("orders").create({
        items: [{ id: tagineAt(50), name: "Tagine", quantity: 1, basePrice: 50 }],
        subtotal: 50,
        total: 50,
        amount_paid: 20,
        balance: 30,
        status: "completed",
        payment_status: "partial",
        is_term_payment: term,
        customer_id: guest,
      });
      const again = await pay(suite.cashier, {
        orderId: order.id,
        create: false,
        total: 50,
        tenders: [{ method: "cash", amount: 30 }],
        registerId: till,
      });
      const held = await post(suite.cashier, "/api/orders/pay-held", {
        orderId: order.id,
        method: "cash",
        registerId: till,
      });
      expect([again.status, again.body.error, held.status, held.body.error]).toEqual([
        409,
        code,
        409,
        code,
      ]);
      expect(await movementsOf(order.id)).toHaveLength(0);
      expect(await registerBalance(till)).toBe(0);
    },
  );

  it("a sale handed over before it was paid is paid at the till, as held or at the checkout", async () => {
    const till = await register(0);
    const handedOver = () =>
      suite.admin.collection("orders").create({
        items: [{ id: tagineAt(50), name: "Tagine", quantity: 1, basePrice: 50 }],
        subtotal: 50,
        total: 50,
        status: "completed",
        payment_status: "unpaid",
      });
    const first = await handedOver();
    const paid = await pay(suite.cashier, {
      orderId: first.id,
      create: false,
      total: 50,
      tenders: [{ method: "cash", amount: 50 }],
      registerId: till,
    });
    expect(paid.status).toBe(200);
    expect(paid.body.order).toMatchObject({
      status: "completed",
      payment_status: "paid",
    });
    const second = await handedOver();
    const held = await post(suite.cashier, "/api/orders/pay-held", {
      orderId: second.id,
      method: "cash",
      registerId: till,
    });
    expect(held.status).toBe(200);
    expect((await suite.admin.collection("orders").getOne(second.id)).payment_status).toBe("paid");
    expect(await registerBalance(till)).toBe(100);
  });

  it("retried under its checkout identity is recorded and put on the account once", async () => {
    const till = await register(0);
    const guest = await customer();
    const sale = body({
      total: 50,
      tenders: [],
      ...onAccount(till, guest),
    });
    const answers = [];
    for (const pb of [suite.cashier, suite.cashier2, suite.cashier])
      answers.push(await post(pb, ROUTE, sale));
    expect(answers.map((a) => [a.status, a.body.duplicate])).toEqual([
      [200, false],
      [200, true],
      [200, true],
    ]);
    expect(
      await suite.admin.collection("orders").getFullList({ filter: `customer_id = "${guest}"` }),
    ).toHaveLength(1);
    expect(await customerBalance(guest)).toBe(50);
  });
});

describe("a table", () => {
  it("is freed by the last open order on it, and kept by another", async () => {
    const till = await register(0);
    const shared = await occupiedTable();
    const openAtTable = () =>
      suite.cashier.collection("orders").create({ total: 10, table_id: shared });
    const payInCash = (orderId: string) =>
      pay(suite.cashier, {
        orderId,
        total: 10,
        tenders: [{ method: "cash", amount: 10 }],
        registerId: till,
        order: { table_id: shared },
      });
    const first = await openAtTable();
    const second = await openAtTable();
    const paid = await payInCash(first.id);
    expect(paid.body.table).toEqual({
      id: shared,
      status: "dine-in",
      orderId: second.id,
    });
    expect(await suite.admin.collection("tables").getOne(shared)).toMatchObject({
      status: "occupied",
      order_id: second.id,
    });
    const last = await payInCash(second.id);
    expect(last.body.table).toEqual({
      id: shared,
      status: "available",
      orderId: "",
    });
    expect((await suite.admin.collection("tables").getOne(shared)).status).toBe("available");
  });
});

describe("two terminals on one register", () => {
  it("lose no movement and keep every account equal to its term sales' rests", async () => {
    const till = await register(200);
    const guests = [
      await customer({ is_unlimited_credit: true }),
      await customer({ is_unlimited_credit: true }),
    ];
    const run = (pb: PocketBase, n: number) =>
      Promise.all(
        Array.from({ length: 50 }, (_, i) =>
          pay(pb, {
            total: 10 + (i % 7),
            tip: i % 3,
            tenders: [
              { method: "cash", amount: 5 },
              { method: "card", amount: i % 4 },
            ],
            registerId: till,
            customerId: guests[(i + n) % 2],
            term: i % 2 === 0,
            dueDate: "2030-01-01",
          }),
        ),
      );
    const answers = (await Promise.all([run(suite.cashier, 0), run(suite.cashier2, 1)])).flat();
    expect(answers.every((a) => a.status === 200)).toBe(true);
    const movements = await suite.admin
      .collection("cash_transactions")
      .getFullList({ filter: `register_id = "${till}"` });
    const tendersAbove0 = (i: number) => 1 + (i % 4 > 0 ? 1 : 0);
    const perTerminal = Array.from({ length: 50 }, (_, i) => tendersAbove0(i)).reduce(
      (a, b) => a + b,
    );
    expect(movements.length).toBe(2 * perTerminal);
    const cash = movements
      .filter((m) => m.payment_method === "cash")
      .reduce((s, m) => s + m.amount, 0);
    expect(await registerBalance(till)).toBeCloseTo(200 + cash, 2);
    for (const guest of guests) {
      const terms = await suite.admin.collection("orders").getFullList({
        filter: `customer_id = "${guest}" && is_term_payment = true`,
      });
      // Every one of the 25 term sales of each guest counted once, at once with the other.
      expect(terms).toHaveLength(25);
      expect(await customerBalance(guest)).toBeGreaterThan(0);
      await expectAccountAgrees(suite.admin, guest);
    }
  });
});
