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

// What a customer owes is one figure the server keeps on every path that moves it; an order's
// payment status follows its figures; a till payment edited or deleted moves its register.
const suite = serverWithStaff(TILL_STAFF);
const dish = dishesAt(suite, "Couscous", [20, 30, 40]);

const account = (id: string) => storedCustomerBalance(suite.admin, id);
const creditCustomer = (fields: Record<string, unknown> = {}) =>
  newCustomer(suite.owner, { enable_credit: true, credit_limit: 500, ...fields });
async function sell(
  price: number,
  registerId: string,
  extra: Record<string, unknown> = {},
): Promise<{ id: string } & Record<string, any>> {
  const answer = await post(
    suite.cashier,
    "/api/pos/checkout",
    checkoutBody({
      order: takeawayOrder(dish(price)),
      registerId,
      ...extra,
    }),
  );
  expect(answer.status).toBe(200);
  return answer.body.order;
}
const onTerm = (customerId: string, tenders: unknown[] = []) => ({
  customerId,
  term: true,
  dueDate: "2030-01-31",
  tenders,
});
// A member's edit of the stored order, as the order screen sends it.
async function edit(order: { id: string }, fields: Record<string, unknown>) {
  const stored = await suite.admin.collection("orders").getOne(order.id);
  return suite.owner
    .collection("orders")
    .update(order.id, { ...fields, if_updated: stored.updated });
}
const line = (price: number) => ({
  items: [
    {
      id: dish(price).id,
      name: "Couscous",
      quantity: 1,
      basePrice: price,
    },
  ],
  subtotal: price,
  total: price,
});

describe("a term sale", () => {
  it("edited, cancelled and deleted moves the account in the same write", async () => {
    const till = await newRegister(suite.owner, 0);
    const guest = await creditCustomer();
    const cancelled = await sell(40, till, onTerm(guest));
    const deleted = await sell(30, till, onTerm(guest, [{ method: "cash", amount: 10 }]));
    expect(await account(guest)).toBe(60);

    await edit(cancelled, line(30));
    expect(await account(guest)).toBe(50);
    await edit(cancelled, { status: "cancelled" });
    expect(await account(guest)).toBe(20);
    await suite.owner.collection("orders").delete(deleted.id);
    expect(await account(guest)).toBe(0);
    await expectAccountAgrees(suite.admin, guest);
  });

  it("refunded leaves the account, and the balance route leaves out the sale it is asked to", async () => {
    const till = await newRegister(suite.owner, 100);
    const guest = await creditCustomer();
    const sold = await sell(40, till, onTerm(guest, [{ method: "cash", amount: 15 }]));
    expect(await account(guest)).toBe(25);
    const balance = (excludeOrderId = "") =>
      post(suite.cashier, "/api/customers/balance", {
        customerId: guest,
        excludeOrderId,
      });
    expect((await balance()).body).toEqual({ balance: 25 });
    expect((await balance(sold.id)).body).toEqual({ balance: 0 });

    await post(suite.owner, "/api/cash-drawer/set-pin", { pin: "2468" });
    const refund = await post(suite.owner, "/api/refund/order", {
      orderId: sold.id,
      registerId: till,
      reason: "wrong dish",
      pin: "2468",
    });
    expect(refund.status).toBe(200);
    expect(await account(guest)).toBe(0);
    expect(await storedRegisterBalance(suite.admin, till)).toBe(100);
  });
});

describe("an opening balance", () => {
  it("typed, changed and corrected by hand counts at once", async () => {
    const guest = await creditCustomer({ opening_balance: 15 });
    expect(await account(guest)).toBe(15);
    await suite.owner.collection("customers").update(guest, { opening_balance: 20 });
    expect(await account(guest)).toBe(20);
    const moved = await post(suite.owner, "/api/customers/balance-delta", {
      customerId: guest,
      delta: -5,
      reason: "Counted again",
    });
    expect(moved.status).toBe(200);
    expect(moved.body.current_balance).toBe(15);
    const log = await suite.admin
      .collection("customer_balance_logs")
      .getFullList({ filter: `customer_id = "${guest}"` });
    expect(log.map((l) => [l.delta, l.balance_before, l.balance_after])).toEqual([[-5, 20, 15]]);
    await expectAccountAgrees(suite.admin, guest);
  });
});

describe("a paid order raised", () => {
  it("owes again, and is paid again once lowered back", async () => {
    const till = await newRegister(suite.owner, 0);
    const paid = await sell(20, till, {
      tenders: [{ method: "cash", amount: 20 }],
    });
    const raised = await edit(paid, { ...line(30), payment_status: "paid" });
    expect([raised.payment_status, raised.balance]).toEqual(["partial", 10]);
    const back = await edit(paid, line(20));
    expect([back.payment_status, back.balance]).toEqual(["paid", 0]);
  });
});

describe("a till payment", () => {
  it("edited or deleted moves its register and its order in the same write", async () => {
    const till = await newRegister(suite.owner, 50);
    const other = await newRegister(suite.owner, 0);
    const guest = await creditCustomer();
    const sold = await sell(20, till, {
      customerId: guest,
      tenders: [{ method: "cash", amount: 20 }],
    });
    expect(await storedRegisterBalance(suite.admin, till)).toBe(70);
    const [payment] = await suite.admin
      .collection("payments")
      .getFullList({ filter: `order_id = "${sold.id}"` });

    const edited = await post(suite.owner, "/api/customers/payments", {
      id: payment!.id,
      orderId: sold.id,
      amount: 15,
      method: "cash",
      registerId: other,
    });
    expect(edited.status).toBe(200);
    expect(edited.body.order).toMatchObject({
      amountPaid: 15,
      paymentStatus: "partial",
    });
    expect([
      await storedRegisterBalance(suite.admin, till),
      await storedRegisterBalance(suite.admin, other),
    ]).toEqual([50, 15]);

    const removed = await post(suite.owner, "/api/customers/payments/delete", {
      id: payment!.id,
    });
    expect(removed.status).toBe(200);
    expect([
      await storedRegisterBalance(suite.admin, till),
      await storedRegisterBalance(suite.admin, other),
    ]).toEqual([50, 0]);
    const order = await suite.admin.collection("orders").getOne(sold.id);
    expect([order.amount_paid, order.payment_status]).toEqual([0, "unpaid"]);
    await expectAccountAgrees(suite.admin, guest);
  });
});
