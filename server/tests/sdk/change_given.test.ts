import { describe, expect, it } from "vitest";
import { post } from "./server";
import {
  checkoutBody,
  dishesAt,
  newCustomer,
  newRegister,
  serverWithStaff,
  storedCustomerBalance,
  storedRegisterBalance,
  takeawayOrder,
  TILL_STAFF,
} from "./fixtures";
import { expectAccountAgrees } from "./accounts";

// Cash handed over above what is due: a walk-in gets change, and only what was due goes in the
// drawer, on the order and in a refund; a customer's excess stays on their account.
const suite = serverWithStaff(TILL_STAFF);
const dish = dishesAt(suite, "Mint tea", [2.5, 15, 25]);

const movementsOf = (orderId: string) =>
  suite.admin.collection("cash_transactions").getFullList({
    filter: `related_order_id = "${orderId}"`,
    sort: "created",
  });
type Tender = { method: string; amount: number };
const checkout = (
  registerId: string,
  price: number,
  tenders: Tender[],
  extra: Record<string, unknown> = {},
) =>
  post(
    suite.cashier,
    "/api/pos/checkout",
    checkoutBody({
      order: takeawayOrder(dish(price)),
      registerId,
      tenders,
      ...extra,
    }),
  );

describe("a walk-in paying more cash than is due", () => {
  it("takes what was due, stores the change, and refunds no more than it took", async () => {
    const till = await newRegister(suite.owner, 40);
    const paid = await checkout(till, 2.5, [{ method: "cash", amount: 5 }]);
    expect(paid.status).toBe(200);
    const order = paid.body.order;
    expect(order).toMatchObject({
      amount_paid: 2.5,
      balance: 0,
      payment_status: "paid",
      cash_tendered: 5,
      change_given: 2.5,
    });
    expect((await movementsOf(order.id)).map((m) => m.amount)).toEqual([2.5]);
    expect(await storedRegisterBalance(suite.admin, till)).toBe(42.5);

    await post(suite.owner, "/api/cash-drawer/set-pin", { pin: "2468" });
    const refund = await post(suite.owner, "/api/refund/order", {
      orderId: order.id,
      registerId: till,
      reason: "spilt",
      pin: "2468",
    });
    expect(refund.status).toBe(200);
    expect(await storedRegisterBalance(suite.admin, till)).toBe(40);
  });

  it.each([
    [
      "card 10 and cash 10 on 15",
      [
        ["card", 10],
        ["cash", 10],
      ],
      [
        ["card", 10],
        ["cash", 5],
      ],
      5,
    ],
    [
      "two cash notes on 15, the change off the last",
      [
        ["cash", 10],
        ["cash", 10],
      ],
      [
        ["cash", 10],
        ["cash", 5],
      ],
      5,
    ],
    [
      "cash 5 and card 10 on 15, exact",
      [
        ["cash", 5],
        ["card", 10],
      ],
      [
        ["cash", 5],
        ["card", 10],
      ],
      0,
    ],
  ] as const)("%s", async (_, sent, kept, change) => {
    const till = await newRegister(suite.owner, 0);
    const tenders = sent.map(([method, amount]) => ({ method, amount }));
    const paid = await checkout(till, 15, tenders);
    expect(paid.status).toBe(200);
    expect(paid.body.order).toMatchObject({
      amount_paid: 15,
      change_given: change,
    });
    const movements = await movementsOf(paid.body.order.id);
    expect(movements.map((m) => [m.payment_method, m.amount])).toEqual(kept);
  });

  it("refuses a card or e-wallet tender above what is due, writing nothing", async () => {
    const till = await newRegister(suite.owner, 0);
    for (const tenders of [
      [{ method: "card", amount: 20 }],
      [
        { method: "ewallet", amount: 16 },
        { method: "cash", amount: 4 },
      ],
    ]) {
      const body = checkoutBody({
        order: takeawayOrder(dish(15)),
        registerId: till,
        tenders,
      });
      const refused = await post(suite.cashier, "/api/pos/checkout", body);
      expect([refused.status, refused.body.data?.code]).toEqual([400, "tender_above_due"]);
      expect(
        (await suite.admin.collection("orders").getList(1, 1, { filter: `id = "${body.orderId}"` }))
          .totalItems,
      ).toBe(0);
    }
    expect(await storedRegisterBalance(suite.admin, till)).toBe(0);
  });
});

describe("a customer paying more than is due", () => {
  it("keeps the excess on the account, term sale or not, and calls none of it change", async () => {
    const till = await newRegister(suite.owner, 0);
    const guest = await newCustomer(suite.owner, {
      enable_credit: true,
      credit_limit: 100,
    });
    const paid = await checkout(till, 2.5, [{ method: "cash", amount: 5 }], {
      customerId: guest,
    });
    expect(paid.status).toBe(200);
    expect(paid.body.order).toMatchObject({
      amount_paid: 5,
      balance: -2.5,
      change_given: 0,
    });
    expect(await storedCustomerBalance(suite.admin, guest)).toBe(-2.5);
    const onTerm = await checkout(till, 15, [{ method: "cash", amount: 20 }], {
      customerId: guest,
      term: true,
      dueDate: "2030-01-31",
    });
    expect(onTerm.status).toBe(200);
    expect(await storedCustomerBalance(suite.admin, guest)).toBe(-7.5);
    expect(await storedRegisterBalance(suite.admin, till)).toBe(25);
    await expectAccountAgrees(suite.admin, guest);
  });
});

describe("a driver collecting more cash than is due", () => {
  const delivery = (fields: Record<string, unknown> = {}) =>
    suite.admin.collection("orders").create({
      items: [{ id: dish(25).id, name: "Mint tea", quantity: 1, basePrice: 25 }],
      subtotal: 25,
      total: 25,
      order_type: "delivery",
      status: "pending",
      payment_status: "unpaid",
      livreur_name: "Ali",
      ...fields,
    });
  const collect = (orderId: string, registerId: string, amount: number) =>
    post(suite.cashier, "/api/deliveries/collect", {
      orderId,
      registerId,
      tenders: [{ method: "cash", amount }],
      tip: 0,
      expectedAmountPaid: 0,
    });

  it("hands a walk-in change and a customer credit", async () => {
    const till = await newRegister(suite.owner, 0);
    const walkIn = await delivery();
    expect((await collect(walkIn.id, till, 30)).status).toBe(200);
    expect(await suite.admin.collection("orders").getOne(walkIn.id)).toMatchObject({
      amount_paid: 25,
      balance: 0,
      payment_status: "paid",
      cash_tendered: 30,
      change_given: 5,
    });
    expect(await storedRegisterBalance(suite.admin, till)).toBe(25);

    const guest = await newCustomer(suite.owner);
    const theirs = await delivery({ customer_id: guest });
    expect((await collect(theirs.id, till, 30)).status).toBe(200);
    expect(await suite.admin.collection("orders").getOne(theirs.id)).toMatchObject({
      amount_paid: 30,
      balance: -5,
      change_given: 0,
    });
    expect(await storedCustomerBalance(suite.admin, guest)).toBe(-5);
    expect(await storedRegisterBalance(suite.admin, till)).toBe(55);
    await expectAccountAgrees(suite.admin, guest);
  });
});
