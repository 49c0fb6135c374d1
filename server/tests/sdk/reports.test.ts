import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type PocketBase from "pocketbase";
import { failure, post, startServer, type TestServer } from "./server";
import { OFFICE_STAFF, signInMembers } from "./fixtures";

// The sales report, the owner analytics and the closures computed by the data server from the
// range's rows, with the rights each route asks.
let server: TestServer;
let admin: PocketBase;
let manager: PocketBase; // reports.*
let cashier: PocketBase; // reports.z_report.view without closures.manage
let kitchen: PocketBase; // dashboard.view only
let nobody: PocketBase; // no right

const DAY = "2026-03-05";
const at = (time: string) => `${DAY} ${time}.000Z`;
const dayRange = { from: `${DAY}T00:00:00.000Z`, to: `${DAY}T23:59:00.000Z` };

let registerA: string;
let registerB: string;
let newCustomer: string;
const now = Date.now();
const nowRange = {
  from: new Date(now - 3600_000).toISOString(),
  to: new Date(now + 3600_000).toISOString(),
};

function order(fields: Record<string, unknown>) {
  return admin.collection("orders").create({
    status: "completed",
    payment_status: "paid",
    payment_method: "cash",
    items: [],
    ...fields,
  });
}

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  ({ manager, cashier, kitchen, nobody } = await signInMembers(server, admin, {
    ...OFFICE_STAFF,
    kitchen: { email: "kitchen@quenzo.test", name: "Kim", role_key: "kitchen" },
    nobody: {
      email: "nobody@quenzo.test",
      name: "Nils",
      role_key: "no-such-role",
    },
  }));

  const drinks = await admin.collection("categories").create({ name: "Drinks" });
  await admin.collection("products").create({
    id: "prodtea00000001",
    name: "Tea",
    category: drinks.id,
    cost_price: 2,
  });
  await admin
    .collection("products")
    .create({ id: "prodcake0000001", name: "Cake", category: "gone" });

  // The fixed day: no cash rows (those are stamped now), so figures come from the orders.
  await order({
    timestamp: at("10:00:00"),
    total: 20,
    amount_paid: 20,
    waiter_name: "Wendy",
    guests: 2,
    updatedBy: "Carl:till-1",
    items: [
      { id: "prodtea00000001", name: "Tea, hot", basePrice: 4.5, quantity: 2 },
      { id: "prodcake0000001", name: "Cake", basePrice: 11, quantity: 1 },
    ],
  });
  await order({
    timestamp: at("11:00:00"),
    total: 30,
    amount_paid: 12.5,
    payment_status: "partial",
    payment_method: "card",
    updatedBy: "Mona:till-2",
  });
  await order({
    timestamp: at("12:00:00"),
    status: "cancelled",
    total: 99,
    amount_paid: 99,
  });
  await order({
    timestamp: at("13:00:00"),
    total: 8,
    amount_paid: 8,
    payment_status: "refunded",
  });
  await order({ timestamp: at("23:59:30"), total: 1000, amount_paid: 1000 });
  await order({
    timestamp: at("09:00:00"),
    total: 5,
    amount_paid: 5,
    payment_method: "",
    items: [{ id: "unknownprod0001", name: "Soup", basePrice: 3, quantity: 0 }],
  });
  await order({
    timestamp: at("14:00:00"),
    total: 50,
    amount_paid: 20,
    payment_status: "partial",
    payment_method: "term",
    is_term_payment: true,
  });

  // Now: two registers with sales movements, a cash row without method and a transfer.
  registerA = (
    await admin
      .collection("cash_registers")
      .create({ name: "Front", initial_balance: 100, is_active: true })
  ).id;
  registerB = (
    await admin
      .collection("cash_registers")
      .create({ name: "Bar", initial_balance: 50, is_active: true })
  ).id;
  newCustomer = (await admin.collection("customers").create({ name: "Nora", phone: "0555" })).id;
  const stamp = new Date(now).toISOString().replace("T", " ");
  const sold = await order({
    timestamp: stamp,
    total: 10,
    amount_paid: 10,
    customer_id: newCustomer,
    updatedBy: "Carl:till-1",
    items: [{ id: "prodtea00000001", name: "Tea", quantity: 2, totalPrice: 10 }],
  });
  const bar = await order({
    timestamp: stamp,
    total: 7,
    amount_paid: 7,
    updatedBy: "Mona:till-2",
  });
  const card = await order({
    timestamp: stamp,
    total: 5,
    amount_paid: 5,
    payment_method: "card",
  });
  const movement = (registerId: string, amount: number, extra: Record<string, unknown>) =>
    admin.collection("cash_transactions").create({
      register_id: registerId,
      type: "encaissement",
      operation_type: "sale",
      amount,
      ...extra,
    });
  await movement(registerA, 10, {
    related_order_id: sold.id,
    payment_method: "cash",
  });
  await movement(registerA, 3, {});
  await movement(registerB, 7, {
    related_order_id: bar.id,
    payment_method: "cash",
  });
  await movement(registerB, 5, {
    related_order_id: card.id,
    payment_method: "card",
  });
  await admin.collection("cash_transactions").create({
    register_id: registerA,
    transfer_register_id: registerB,
    type: "transfert",
    operation_type: "transfer_out",
    amount: 6,
    category: "Transfert",
    is_system_generated: true,
  });
  const supplies = await admin.collection("expense_categories").create({ name: "Supplies" });
  await admin.collection("expenses").create({
    category: supplies.id,
    description: "Ice",
    amount: 2.5,
    date: stamp,
    payment_method: "cash",
    source_id: registerA,
  });
});

afterAll(async () => {
  expect(await server.stop()).toBe(0);
});

const sales = (body: Record<string, unknown>, who = manager) =>
  post(who, "/api/reports/sales", body);

describe("the sales report", () => {
  it("counts a day's orders as the report does", async () => {
    const { status, body } = await sales({ ...dayRange, lines: true });
    expect(status).toBe(200);
    // 23:59:30 lies outside "23:59"; the cancelled order counts nowhere.
    expect(body.totalTransactions).toBe(5);
    // What was sold, paid or not; the refunded order is no sale, and with no movement it gave
    // nothing back. Money in is the tenders, none on this day.
    expect(body.totalSales).toBe(105);
    expect(body.refunds).toBe(0);
    expect(body.netSales).toBe(105);
    expect(body.totalEncaissement).toBe(0);
    expect(body.termSales).toBe(50);
    expect(body.totalItems).toBe(3); // quantity 0 adds nothing here
    expect(body.totalGuests).toBe(2);
    expect(body.pendingOrders).toBe(2);
    expect(body.partialOrders).toBe(2);
    expect(body.outstandingCredit).toBe(0); // what the customers owe: no balance here
    expect(body.allItems).toEqual([
      { name: "Tea, hot", qty: 2, amount: 9 },
      { name: "Cake", qty: 1, amount: 11 },
      { name: "Soup", qty: 1, amount: 3 }, // quantity 0 counts 1
    ]);
    // A product naming a missing category and an unknown product are both uncategorised.
    expect(body.topCategories).toEqual([
      { name: "Uncategorized", value: 14 },
      { name: "Drinks", value: 9 },
    ]);
    expect(body.waitersPerformance).toEqual([
      { name: "System", orders: 4, sales: 37.5, tips: 0, system: true },
      { name: "Wendy", orders: 1, sales: 20, tips: 0 },
    ]);
    expect(body.lines.orders.map((o: any) => o.total)).toEqual([50, 8, 30, 20, 5]);
    expect(body.recentOrders).toHaveLength(5);
  });

  it.each([
    ["__empty__ keeps the order without a method", ["__empty__"], 1, 5],
    ["cash", ["cash"], 2, 20], // the refunded cash order is counted, but no sale
    ["term", ["term"], 1, 50],
  ])("the method %s", async (_, methods, count, total) => {
    const { body } = await sales({ ...dayRange, methods });
    expect(body.totalTransactions).toBe(count);
    expect(body.totalSales).toBe(total);
  });

  it("keeps a user's orders only and sums buckets, 24 zero hours on an empty day", async () => {
    const { body } = await sales({
      ...dayRange,
      userName: "Carl",
      buckets: [
        {
          name: "10:00",
          start: `${DAY}T10:00:00.000Z`,
          end: `${DAY}T10:59:59.999Z`,
        },
        {
          name: "11:00",
          start: `${DAY}T11:00:00.000Z`,
          end: `${DAY}T11:59:59.999Z`,
        },
      ],
    });
    expect(body.totalTransactions).toBe(1);
    expect(body.salesTrend).toEqual([
      { name: "10:00", sales: 20 },
      { name: "11:00", sales: 0 },
    ]);
    const hours = Array.from({ length: 24 }, (_, h) => ({
      name: `${String(h).padStart(2, "0")}:00`,
      start: `2026-01-01T${String(h).padStart(2, "0")}:00:00.000Z`,
      end: `2026-01-01T${String(h).padStart(2, "0")}:59:59.999Z`,
    }));
    const empty = await sales({
      from: "2026-01-01T00:00:00Z",
      to: "2026-01-01T23:59:00Z",
      buckets: hours,
    });
    expect(empty.body.salesTrend).toHaveLength(24);
    expect(empty.body.salesTrend.every((b: any) => b.sales === 0)).toBe(true);
    expect(empty.body.totalSales).toBe(0);
  });

  it("a reversed range is the same interval", async () => {
    const { body } = await sales({ from: dayRange.to, to: dayRange.from });
    expect(body.totalTransactions).toBe(5);
  });

  it("limits orders and cash to a register's movements", async () => {
    const { body } = await sales({ ...nowRange, registerId: registerA });
    // The sale of the register and its row without a method ("cash"); the transfer counts nothing.
    expect(body.scope).toEqual({
      sales: 13,
      collections: 13,
      refunds: 0,
      orders: 1,
    });
    // The register's sale; a row naming no order is a taking, not a sale.
    expect(body.totalSales).toBe(10);
    expect(body.totalTransactions).toBe(1);
    expect(body.totalExpenses).toBe(2.5);
    expect(body.totalDecaissement).toBe(2.5);
    expect(body.registerName).toBe("Front");
    const card = await sales({
      ...nowRange,
      registerId: registerA,
      methods: ["card"],
    });
    expect(card.body.scope.sales).toBe(0);
    expect(card.body.totalTransactions).toBe(0);
  });

  it("an unknown register gives zero order, cash and expense figures", async () => {
    const { body } = await sales({ ...nowRange, registerId: "nosuchregister" });
    expect([
      body.totalSales,
      body.totalTransactions,
      body.totalExpenses,
      body.totalEncaissement,
    ]).toEqual([0, 0, 0, 0]);
    expect(body.registerName).toBe("nosuchregister");
  });

  it.each([
    ["no from", { to: dayRange.to }, "from"],
    ["a to that is no date", { from: dayRange.from, to: "tomorrow" }, "to"],
    ["methods not a list", { ...dayRange, methods: "cash" }, "methods"],
    [
      "a bucket without end",
      { ...dayRange, buckets: [{ name: "x", start: dayRange.from }] },
      "end",
    ],
  ])("refuses %s with 400 naming it", async (_, body, field) => {
    const out = await sales(body);
    expect(out.status).toBe(400);
    expect(out.body.data[field]).toBeDefined();
  });

  it("needs reports.z_report.view", async () => {
    expect((await sales(dayRange, cashier)).status).toBe(200);
    expect((await sales(dayRange, kitchen)).status).toBe(403);
    expect((await sales(dayRange, nobody)).status).toBe(403);
  });
});

describe("orders of the same time", () => {
  // Created in the reverse of their ids, so that only the report's own order puts them right.
  const TIE = "2026-03-07 12:00:00.000Z";
  const tieRange = {
    from: "2026-03-07T00:00:00.000Z",
    to: "2026-03-07T23:59:00.000Z",
  };
  beforeAll(async () => {
    for (const [id, item] of [
      ["ordtiezzzzzzzz1", { id: "plum", name: "Plum", basePrice: 2, quantity: 1, totalPrice: 2 }],
      ["ordtieaaaaaaaa1", { id: "pear", name: "Pear", basePrice: 2, quantity: 1, totalPrice: 2 }],
    ] as const)
      await order({
        id,
        timestamp: TIE,
        total: 2,
        amount_paid: 2,
        items: [item],
      });
  });

  it("go by id: equal figures keep the first of them", async () => {
    const { body } = await sales({ ...tieRange, lines: true });
    expect(body.allItems.map((i: { name: string }) => i.name)).toEqual(["Pear", "Plum"]);
    expect(body.lines.orders.map((o: { id: string }) => o.id)).toEqual([
      "ordtieaaaaaaaa1",
      "ordtiezzzzzzzz1",
    ]);
    const { body: owner } = await post(manager, "/api/analytics/owner", {
      start: tieRange.from,
      end: tieRange.to,
    });
    expect(owner.topPerformers.topProduct.name).toBe("Pear");
  });
});

describe("the owner analytics", () => {
  const owner = (body: Record<string, unknown>, who = manager) =>
    post(who, "/api/analytics/owner", {
      start: nowRange.from,
      end: nowRange.to,
      ...body,
    });

  it("profit, cash per register and method, performers and new customers", async () => {
    const { status, body } = await owner({});
    expect(status).toBe(200);
    expect(body.profitability).toMatchObject({
      revenue: 22,
      cogs: 4,
      grossProfit: 18,
      operatingExpenses: 2.5,
      netProfit: 15.5,
      hasData: true,
    });
    expect(body.cash.encaissement).toBe(25);
    // The drawers' opening, the sales report's own for the range.
    const report = await sales(nowRange);
    expect(body.cash.openingCash).toBe(report.body.openingFloat);
    // The expense's movement leaves the front register; the transfer moves nothing.
    expect(body.cash.decaissement).toBe(2.5);
    expect(body.cash.byRegister).toEqual([
      { id: registerB, name: "Bar", netCash: 12 },
      { id: registerA, name: "Front", netCash: 10.5 },
    ]);
    expect(body.cash.byMethod).toEqual([
      { method: "cash", amount: 20, pct: 80 },
      { method: "card", amount: 5, pct: 20 },
    ]);
    expect(body.sales).toMatchObject({
      orders: 3,
      customersServed: 1,
      newCustomers: 1,
      returningCustomers: 0,
    });
    expect(body.topPerformers.topProduct).toEqual({
      name: "Tea",
      revenue: 10,
      units: 2,
    });
    expect(body.topPerformers.topCategory.name).toBe("Drinks");
    expect(body.topPerformers.topCashier).toEqual({ name: "Carl", amount: 10 });
    expect(body.topPerformers.topRegister).toEqual({
      name: "Bar",
      netCash: 12,
    });
  });

  it("filters by register, user and method", async () => {
    const front = await owner({ registerId: registerA });
    expect(front.body.profitability.revenue).toBe(10);
    const report = await sales({ ...nowRange, registerId: registerA });
    expect(front.body.cash.openingCash).toBe(report.body.openingFloat);
    const mona = await owner({ userId: "Mona" });
    expect(mona.body.profitability.revenue).toBe(7);
    expect(mona.body.cash.encaissement).toBe(7); // rows without an order drop out
    const card = await owner({ method: "card" });
    expect(card.body.profitability.revenue).toBe(5);
    expect(card.body.profitability.operatingExpenses).toBe(0);
  });

  it("a refunded order is no revenue; refunds are what was given back", async () => {
    const { body } = await post(manager, "/api/analytics/owner", {
      start: dayRange.from,
      end: dayRange.to,
    });
    expect(body.profitability.refunds).toBe(0); // no refund movement on this day
    expect(body.sales.refundedOrders).toBe(1);
    expect(body.profitability.revenue).toBe(105);
  });

  it("is open to the dashboard's right and refused without any", async () => {
    expect((await owner({}, kitchen)).status).toBe(200);
    expect((await owner({}, nobody)).status).toBe(403);
    expect(
      (
        await post(manager, "/api/analytics/owner", {
          start: "x",
          end: nowRange.to,
        })
      ).body.data.start,
    ).toBeDefined();
  });
});

describe("closures", () => {
  const save = (who = manager) =>
    post(who, "/api/reports/closures", {
      ...nowRange,
      registerId: registerA,
      methods: ["cash"],
      openingCash: "100",
      closingCash: 104.5,
      // Figures the page might send are not taken.
      totalSales: 9999,
    });

  it("ten parallel saves make ten records with the server's figures", async () => {
    const answers = await Promise.all(Array.from({ length: 10 }, () => save()));
    expect(answers.every((a) => a.status === 200)).toBe(true);
    expect(new Set(answers.map((a) => a.body.id)).size).toBe(10);
    for (const { body } of answers) {
      expect(body).toMatchObject({
        register_id: registerA,
        register_name: "Front",
        methods: ["cash"],
        opening_cash: 100,
        closing_cash: 104.5,
        gross_sales: 10, // the register's sale, its lines
        total_encaissement: 13,
        expenses: 2.5,
        // The drawer: 13 of cash in, the expense's 2.5 and the 6 carried to the bar out.
        expected_cash: 104.5,
        net_total: 104.5,
        drawer_cash_in: 13,
        drawer_cash_out: 8.5,
        difference: 0,
        created_by: "Mona",
      });
    }
    const stored = await manager.collection("zreport_snapshots").getFullList({ sort: "-created" });
    expect(stored).toHaveLength(10);
  });

  it("never changes, superusers included; deleting needs closures.manage", async () => {
    const { body } = await save();
    const refused = await failure(
      admin.collection("zreport_snapshots").update(body.id, { difference: 5 }),
    );
    expect(refused.status).toBe(403);
    expect(refused.response.data.code).toBe("closure_read_only");
    expect(
      (await failure(manager.collection("zreport_snapshots").update(body.id, { difference: 5 })))
        .status,
    ).toBeGreaterThanOrEqual(400);
    expect(
      (await failure(cashier.collection("zreport_snapshots").delete(body.id))).status,
    ).toBeGreaterThanOrEqual(400);
    await manager.collection("zreport_snapshots").delete(body.id);
  });

  it("saving needs closures.manage; reading needs the report's view; bad cash is refused", async () => {
    expect((await save(cashier)).status).toBe(403);
    expect(
      (await cashier.collection("zreport_snapshots").getList(1, 1)).totalItems,
    ).toBeGreaterThan(0);
    expect((await kitchen.collection("zreport_snapshots").getList(1, 1)).totalItems).toBe(0);
    expect(
      (await failure(manager.collection("zreport_snapshots").create({ gross_sales: 1 }))).status,
    ).toBeGreaterThanOrEqual(400);
    const bad = await post(manager, "/api/reports/closures", {
      ...nowRange,
      openingCash: "ten",
    });
    expect(bad.status).toBe(400);
    expect(bad.body.data.openingCash).toBeDefined();
  });
});
