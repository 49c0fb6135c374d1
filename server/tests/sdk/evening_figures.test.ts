import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type PocketBase from "pocketbase";
import { newMember, post, startServer, type TestServer } from "./server";
import { newCustomer, newRegister } from "./fixtures";
import { EVENING } from "../../../web/tests/eveningFigures";

// One evening on one register, every money path stored as the till stores it: the sales report,
// a closure, the owner analytics and the shift's Z read the same figures from it.
let server: TestServer;
let admin: PocketBase;
let lead: PocketBase;
let till: string;
let range: { from: string; to: string };
let zSnapshot: Record<string, any>;

const stamp = () => new Date().toISOString().replace("T", " ");

// The figures are checked against EVENING, summed from the sales below.
function sale(fields: Record<string, unknown>) {
  return admin.collection("orders").create({
    status: "completed",
    payment_status: "paid",
    timestamp: stamp(),
    tip: 0,
    discount: 0,
    ...fields,
  });
}

const movement = (fields: Record<string, unknown>) =>
  admin.collection("cash_transactions").create({
    register_id: till,
    type: "encaissement",
    operation_type: "sale",
    ...fields,
  });

const tender = (orderId: string, method: string, amount: number) =>
  movement({ related_order_id: orderId, payment_method: method, amount });

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  await admin.collection("roles").create({
    key: "shift_lead",
    name: "Shift lead",
    grants: [
      "cash.view",
      "cash.opening_balance.edit",
      "cash.shift.close",
      "reports.z_report.view",
      "reports.z_report.closures.manage",
      "analytics.owner.view",
    ],
  });
  lead = await newMember(server, admin, "lead@quenzo.test", {
    name: "Lina",
    role: "custom",
    role_key: "shift_lead",
  });
  // The float is on the register from the day before: the shift opens at the drawer's cash.
  till = await newRegister(admin, 150, { accept: ["cash", "card"] });
  const from = new Date(Date.now() - 1000).toISOString();
  const shift = await post(lead, "/api/cash/sessions/open", {
    registerId: till,
    openingBalance: 150,
  });
  expect(shift.status).toBe(200);

  const split = await sale({
    payment_method: "split",
    subtotal: 18.5,
    tax: 1.85,
    total: 20.35,
    amount_paid: 20.35,
    items: [{ id: "tagine", name: "Tagine", quantity: 1, totalPrice: 18.5 }],
  });
  await tender(split.id, "cash", 10);
  await tender(split.id, "card", 10.35);
  const cash = await sale({
    payment_method: "cash",
    subtotal: 10,
    tax: 1,
    total: 11,
    amount_paid: 11,
    items: [{ id: "soup", name: "Soup", quantity: 2, totalPrice: 10 }],
  });
  await tender(cash.id, "cash", 11);
  const tipped = await sale({
    payment_method: "card",
    subtotal: 6.2,
    tax: 0.62,
    total: 6.82,
    tip: 2,
    amount_paid: 8.82,
    items: [{ id: "tea", name: "Tea", quantity: 2, totalPrice: 6.2 }],
  });
  await tender(tipped.id, "card", 8.82);
  const discounted = await sale({
    payment_method: "cash",
    subtotal: 30,
    discount: 5,
    applied_promotions: [{ promotionId: "happyhour", discountAmount: 2 }],
    tax: 2.5,
    total: 27.5,
    amount_paid: 27.5,
    items: [{ id: "couscous", name: "Couscous", quantity: 2, totalPrice: 30 }],
  });
  await tender(discounted.id, "cash", 27.5);
  const refunded = await sale({
    status: "refunded",
    payment_status: "refunded",
    payment_method: "cash",
    subtotal: 8,
    tax: 0.8,
    total: 8.8,
    amount_paid: 8.8,
    items: [{ id: "margherita", name: "Margherita", quantity: 1, totalPrice: 8 }],
  });
  await tender(refunded.id, "cash", 8.8);
  await movement({
    type: "decaissement",
    operation_type: "refund",
    related_order_id: refunded.id,
    payment_method: "cash",
    amount: 8.8,
  });
  const guest = await newCustomer(admin);
  await newCustomer(admin, { opening_balance: -5 }); // in the guest's favour: owes nothing
  await sale({
    status: "pending",
    payment_status: "unpaid",
    payment_method: "term",
    is_term_payment: true,
    customer_id: guest,
    // Rung up on the till, as the checkout stores it.
    register_id: till,
    subtotal: 20,
    tax: 2,
    total: 22,
    amount_paid: 0,
    items: [{ id: "tagine", name: "Tagine", quantity: 1, totalPrice: 20 }],
  });
  // Toward the account, naming no order: the guest then owes 2.00.
  await admin.collection("payments").create({ customer_id: guest, amount: 20, method: "cash" });
  await movement({
    operation_type: "payment",
    payment_method: "cash",
    amount: 20,
  });
  await movement({ operation_type: "manual_in", amount: 20 });
  await movement({ type: "sortie", operation_type: "manual_out", amount: 5 });

  const closed = await post(lead, "/api/cash/sessions/close", {
    sessionId: shift.body.session.id,
    countedCash: 233.5,
  });
  expect(closed.status).toBe(200);
  zSnapshot = closed.body.session.z_snapshot;
  range = { from, to: new Date(Date.now() + 1000).toISOString() };
});

afterAll(async () => {
  expect(await server.stop()).toBe(0);
});

describe("the day's figures", () => {
  it("the sales report gives each figure of the evening once", async () => {
    const { status, body } = await post(lead, "/api/reports/sales", range);
    expect(status).toBe(200);
    expect(body.day).toEqual(EVENING);
    // The report's own headings read the same figures.
    expect(body).toMatchObject({
      totalSales: 87.67,
      netSales: 79.7,
      refunds: 8.8,
      totalEncaissement: 87.67,
      takings: EVENING.received,
      outstandingCredit: 2,
      termSales: 22,
      openingFloat: 150,
    });
    // The refunded Margherita is no item sold; the lines add up to the gross sales.
    expect(body.allItems.map((i: { name: string }) => i.name)).not.toContain("Margherita");
    const lines = body.allItems.reduce((sum: number, i: { amount: number }) => sum + i.amount, 0);
    expect(Math.round(lines * 100) / 100).toBe(EVENING.grossSales);
  });

  it.each([
    // The split sale counts 10.00 under cash and 10.35 under card; the term sale under neither.
    ["cash", 48.5, { cash: 68.5, card: 0, ewallet: 0 }],
    ["card", 17.17, { cash: 0, card: 19.17, ewallet: 0 }],
    ["term", 22, { cash: 0, card: 0, ewallet: 0 }],
  ])("a %s filter keeps each sale's part paid so", async (method, total, received) => {
    const { body } = await post(lead, "/api/reports/sales", {
      ...range,
      methods: [method],
    });
    expect(body.day.totalSales).toBe(total);
    expect(body.day.received).toEqual(received);
    const { body: owner } = await post(lead, "/api/analytics/owner", {
      start: range.from,
      end: range.to,
      method,
    });
    expect(owner.profitability.revenue).toBe(total);
  });

  it("a closure stores the report's figures; the counted cash squares them", async () => {
    const { status, body } = await post(lead, "/api/reports/closures", {
      ...range,
      closingCash: 233.5,
    });
    expect(status).toBe(200);
    expect(body).toMatchObject({
      gross_sales: EVENING.grossSales,
      net_sales: EVENING.netSales,
      refunds: EVENING.refunds,
      total_encaissement: EVENING.receivedTotal,
      opening_cash: 150,
      expected_cash: 233.5,
      difference: 0,
      takings: EVENING.received,
      outstanding_credit: 2,
    });
    expect(body.figures).toEqual(EVENING);
  });

  it("the owner analytics read the same figures, the float and the cash-in no takings", async () => {
    const { body } = await post(lead, "/api/analytics/owner", {
      start: range.from,
      end: range.to,
    });
    expect(body.day).toEqual(EVENING);
    expect(body.profitability).toMatchObject({
      revenue: 87.67,
      refunds: 8.8,
      outstandingCredit: 2,
    });
    expect(body.cash).toMatchObject({
      encaissement: 87.67,
      openingCash: 150,
      expectedCash: 233.5,
    });
    expect(body.cash.byMethod.map((m: { method: string }) => m.method)).toEqual(["cash", "card"]);
    expect(body.cash.byMethod[0].amount).toBe(68.5);
  });

  it("the shift's Z carries the same sales, VAT, discounts and tips", () => {
    // The register's: the term sale took no tender but was rung up there, so its Z and the day
    // agree on the sales and on what was sold on account.
    expect(zSnapshot.financials).toEqual({
      grossSales: EVENING.grossSales,
      discounts: 3,
      promotions: 2,
      netSales: EVENING.netSales,
      tax: EVENING.vat,
      tips: 2,
      totalSales: EVENING.totalSales,
      refunds: 8.8,
    });
    expect(zSnapshot.payments).toEqual(EVENING.received);
    expect(zSnapshot.day).toMatchObject({
      onAccountSales: EVENING.onAccountSales,
      orders: EVENING.orders,
      cashTakings: 68.5,
      cashIn: 20,
      cashOut: 5,
      openingCash: 150,
      expectedCash: 233.5,
    });
    // The term sale is the customer's to pay: no order is left pending.
    expect(zSnapshot.stats.pendingOrders).toBe(0);
    expect(zSnapshot.cashDrawer).toMatchObject({
      expectedCash: 233.5,
      difference: 0,
    });
  });
});
