import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type PocketBase from "pocketbase";
import { post, startServer, type TestServer } from "./server";
import { checkoutBody, recordId, signInMember, TILL_STAFF } from "./fixtures";

// A restaurant's day as the owner closes it: a split sale, a card sale, a cash sale refunded and
// a cash-out. The drawer holds only the cash, the takings by method are the tenders', the
// products are sold with their add-ons, and a closure keeps what the owner counted against.
let server: TestServer;
let admin: PocketBase;
let owner: PocketBase;
let front: string;
let back: string;
const ids: Record<string, string> = {};

const stamp = (d: Date) => d.toISOString().replace("T", " ");
const now = Date.now();
const range = {
  from: new Date(now - 3600_000).toISOString(),
  to: new Date(now + 3600_000).toISOString(),
};

const MARGHERITA = {
  id: "pmargherita0001",
  name: "Margherita",
  quantity: 1,
  basePrice: 12,
  selectedVariant: { id: "large", name: "Large", price: 12 },
  selectedAddons: [{ id: "olives", name: "Olives", price: 1.5 }],
  totalPrice: 13.5,
};
const COLAS = {
  id: "pcola0000000001",
  name: "Cola",
  quantity: 2,
  basePrice: 2.5,
  selectedAddons: [],
  totalPrice: 5,
};

async function sell(
  name: string,
  total: number,
  items: unknown[],
  tenders: { method: string; amount: number }[],
) {
  const orderId = recordId();
  // The server checks the sale's arithmetic: lines + tax − discount is its total.
  const subtotal = (items as { totalPrice: number }[]).reduce((sum, l) => sum + l.totalPrice, 0);
  const tax = Math.round((total - subtotal) * 100) / 100;
  const res = await post(
    owner,
    "/api/pos/checkout",
    checkoutBody({
      orderId,
      order: {
        items,
        customer_name: "Walk-in Customer",
        order_type: "dine-in",
        subtotal,
        tax,
        total,
        source: "POS",
        timestamp: stamp(new Date()),
        updatedBy: "Olga:client-1",
        guests: name === "split" ? 2 : 0,
      },
      tenders,
      registerId: front,
    }),
  );
  expect(res.status, JSON.stringify(res.body)).toBe(200);
  ids[name] = orderId;
}

const sales = (body: Record<string, unknown> = {}) =>
  post(owner, "/api/reports/sales", {
    ...range,
    registerId: "",
    userName: "",
    methods: [],
    ...body,
  });

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  owner = await signInMember(server, admin, TILL_STAFF.owner);
  expect((await post(owner, "/api/cash-drawer/set-pin", { pin: "2468" })).status).toBe(200);
  front = (
    await owner
      .collection("cash_registers")
      .create({ name: "Front", initial_balance: 100, is_active: true })
  ).id;
  back = (
    await owner
      .collection("cash_registers")
      .create({ name: "Back", initial_balance: 0, is_active: true })
  ).id;

  // 18.50 of lines and 1.85 of tax, paid 10.00 cash and 10.35 card.
  await sell(
    "split",
    20.35,
    [MARGHERITA, COLAS],
    [
      { method: "cash", amount: 10 },
      { method: "card", amount: 10.35 },
    ],
  );
  await sell(
    "card",
    6,
    [{ ...COLAS, totalPrice: 6, basePrice: 3 }],
    [{ method: "card", amount: 6 }],
  );
  await sell(
    "refunded",
    8,
    [{ ...COLAS, quantity: 1, totalPrice: 8, basePrice: 8 }],
    [{ method: "cash", amount: 8 }],
  );
  const refund = await post(owner, "/api/refund/order", {
    orderId: ids.refunded,
    registerId: front,
    reason: "cold",
    pin: "2468",
  });
  expect(refund).toMatchObject({ status: 200, body: { cashRefunded: 8 } });
  await owner.collection("cash_transactions").create({
    register_id: front,
    type: "sortie",
    operation_type: "manual_out",
    amount: 5,
    description: "Change for the bank",
  });
  // Cash carried to another drawer leaves the front one; both together hold the same.
  await owner.collection("cash_transactions").create({
    register_id: front,
    type: "transfert",
    operation_type: "transfer_out",
    amount: 2,
    transfer_register_id: back,
    transfer_tx_id: "TRANSFER-" + now,
    description: "Float",
  });
});

afterAll(async () => {
  expect(await server.stop()).toBe(0);
});

describe("the drawer of a day", () => {
  it("expects the cash only: opening + cash in − cash out, card takings beside it", async () => {
    const all = await sales();
    expect(all.status).toBe(200);
    // In: 10.00 of the split sale and 8.00 of the cash sale. Out: its 8.00 refund and 5.00.
    expect(all.body.drawer).toEqual({ cashIn: 18, cashOut: 13, net: 5 });
    expect(all.body.takings).toEqual({ cash: 10, card: 16.35, ewallet: 0 });

    const one = await sales({ registerId: front });
    expect(one.body.drawer).toEqual({ cashIn: 18, cashOut: 15, net: 3 });
    const other = await sales({ registerId: back });
    expect(other.body.drawer).toEqual({ cashIn: 2, cashOut: 0, net: 2 });
  });

  it("is the same whatever methods the other figures follow", async () => {
    for (const methods of [["card"], ["cash"], ["Split"], ["term"]])
      expect((await sales({ methods })).body.drawer).toEqual({
        cashIn: 18,
        cashOut: 13,
        net: 5,
      });
  });

  it("a closure counted right differs by 0.00 and stores the takings by method", async () => {
    const res = await post(owner, "/api/reports/closures", {
      ...range,
      registerId: front,
      userName: "",
      methods: [],
      openingCash: 100,
      closingCash: "103",
    });
    expect(res.status, JSON.stringify(res.body)).toBe(200);
    expect(res.body).toMatchObject({
      opening_cash: 100,
      closing_cash: 103,
      expected_cash: 103,
      net_total: 103,
      difference: 0,
      drawer_cash_in: 18,
      drawer_cash_out: 15,
      takings: { cash: 10, card: 16.35, ewallet: 0 },
    });
  });

  it("a register's balance and its totals are its cash; the summary counts every tender", async () => {
    const r = await admin.collection("cash_registers").getOne(front);
    // 100 + 18 in − 15 out: the 16.35 of card money passes through no drawer.
    expect([r.current_balance, r.total_in, r.total_out]).toEqual([103, 18, 15]);
    const summary = await post(owner, "/api/cash/tx-summary", {
      registerId: front,
    });
    expect(summary.body).toMatchObject({
      totalIn: 34.35,
      totalOut: 15,
      balanceAtTop: 103,
      takings: { cash: 18, card: 16.35, ewallet: 0 },
      // The drawer's cash alone adds up to its balance: 100 + 18 − 15.
      cashIn: 18,
      cashOut: 15,
    });
  });
});

describe("figures by method", () => {
  it.each([
    // The split sale counts 10.00 under cash and 10.35 under card (its lines in the same
    // shares: 9.09 and 9.41 before VAT); the refunded sale is no sale, its 8.00 given back in
    // cash is the refunds.
    [["cash"], { totalSales: 10, refunds: 8, netSales: 9.09, filteredOrders: 2 }],
    [["card"], { totalSales: 16.35, refunds: 0, netSales: 15.41, filteredOrders: 2 }],
    [["ewallet"], { totalSales: 0, refunds: 0, netSales: 0, filteredOrders: 0 }],
    [["Split"], { totalSales: 20.35, refunds: 0, netSales: 18.5, filteredOrders: 1 }],
    [[], { totalSales: 26.35, refunds: 8, netSales: 24.5, filteredOrders: 3 }],
  ])("%j sums the tenders", async (methods, expected) => {
    const res = await sales({ methods });
    expect(res.body).toMatchObject(expected);
  });

  it("the owner's takings by method are the tenders'", async () => {
    const res = await post(owner, "/api/analytics/owner", {
      start: range.from,
      end: range.to,
      registerId: "",
      userId: "",
      method: "",
    });
    const byMethod = Object.fromEntries(
      res.body.cash.byMethod.map((m: { method: string; amount: number }) => [m.method, m.amount]),
    );
    expect(byMethod).toEqual({ cash: 10, card: 16.35 });
    // The drawers' opening and their net: the sales report's own.
    const report = (await sales()).body;
    expect(res.body.cash.expectedCash).toBe(
      Math.round((report.openingFloat + report.drawer.net) * 100) / 100,
    );
    expect(res.body.cash.openingCash).toBe(report.openingFloat);
  });
});

describe("products", () => {
  it("are sold with their variant and add-ons: the lines add up to the lines' total", async () => {
    const res = await sales({ methods: ["Split"] });
    expect(res.body.allItems).toEqual([
      { name: "Cola", qty: 2, amount: 5 },
      { name: "Margherita", qty: 1, amount: 13.5 },
    ]);
    expect(res.body.topCategories.reduce((s: number, c: { value: number }) => s + c.value, 0)).toBe(
      18.5,
    );
  });

  it("a line without a total sums its base price and add-ons", async () => {
    const line = {
      ...MARGHERITA,
      id: "pcalzone0000001",
      name: "Calzone",
      quantity: 2,
    };
    delete (line as { totalPrice?: number }).totalPrice;
    await admin.collection("orders").create({
      status: "completed",
      payment_status: "paid",
      payment_method: "ewallet",
      total: 27,
      amount_paid: 27,
      timestamp: stamp(new Date()),
      items: [line],
    });
    // Written without a tender, it counts by its own method.
    const res = await sales({ methods: ["ewallet"] });
    expect(res.body).toMatchObject({
      totalSales: 27,
      allItems: [{ name: "Calzone", qty: 2, amount: 27 }],
    });
  });
});
