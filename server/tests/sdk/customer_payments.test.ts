import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type PocketBase from "pocketbase";
import { newMember, post, signIn, startServer, type TestServer } from "./server";
import {
  checkoutBody,
  newCustomer,
  newRegister,
  signInMembers,
  storedRegisterBalance,
  takeawayOrder,
} from "./fixtures";
import { expectAccountAgrees as accountAgrees } from "./accounts";

// A customer's payment, its cash movement and its order's figures change in one route
// transaction: a failed movement leaves no payment, and concurrent payments all count.
let server: TestServer;
let admin: PocketBase;
let owner: PocketBase; // every right
let cashier: PocketBase; // payments.apply only

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  ({ owner, cashier } = await signInMembers(server, admin, {
    owner: { email: "owner@quenzo.test", name: "Olga", role_key: "owner" },
    cashier: {
      email: "cashier@quenzo.test",
      name: "Carl",
      role_key: "cashier",
      role: "cashier",
    },
  }));
});

afterAll(async () => {
  expect(await server.stop()).toBe(0);
});

const register = (initial: number) => newRegister(owner, initial);
const balance = (id: string) => storedRegisterBalance(admin, id);
const customer = async (name: string) =>
  (await owner.collection("customers").create({ name, phone: String(Math.random()).slice(2, 12) }))
    .id;
const account = async (id: string) =>
  (await admin.collection("customers").getOne(id)).current_balance as number;
const expectAccountAgrees = (customerId: string) => accountAgrees(admin, customerId);
/** The owner's cash payments from the guest at this till, with the fields each one adds. */
const cashPayment = (customerId: string, registerId: string) => (fields: Record<string, unknown>) =>
  post(owner, "/api/customers/payments", { customerId, method: "cash", registerId, ...fields });
const paymentsOf = (customerId: string) =>
  admin.collection("payments").getFullList({ filter: `customer_id = "${customerId}"` });

describe("a customer payment", () => {
  it("is written, edited and deleted with its movement and its order's figures", async () => {
    const till = await register(100);
    const other = await register(0);
    const guest = await customer("Blue Door");
    const order = await owner.collection("orders").create({ status: "completed", total: 50 });

    const added = await post(cashier, "/api/customers/payments", {
      customerId: guest,
      orderId: order.id,
      amount: 20,
      method: "cash",
      registerId: till,
    });
    expect(added.status).toBe(200);
    expect(added.body.payment).toMatchObject({
      customer_id: guest,
      amount: 20,
      reference: till,
    });
    expect(added.body.movement).toMatchObject({
      register_id: till,
      type: "encaissement",
      operation_type: "payment",
      description: "Client Payment (Blue Door)",
      category: "CASH_IN",
      created_by: "Carl",
      related_payment_id: added.body.payment.id,
      is_system_generated: true,
    });
    expect(added.body.order).toEqual({
      amountPaid: 20,
      balance: 30,
      paymentStatus: "partial",
    });
    expect(await balance(till)).toBe(120);

    const edit = {
      id: added.body.payment.id,
      orderId: order.id,
      amount: 50,
      method: "cash",
      registerId: other,
    };
    expect((await post(cashier, "/api/customers/payments", edit)).status).toBe(403);
    const edited = await post(owner, "/api/customers/payments", edit);
    expect(edited.body.movement).toMatchObject({
      register_id: other,
      amount: 50,
      description: "Manual Payment Update",
    });
    expect(edited.body.order.paymentStatus).toBe("paid");
    expect([await balance(till), await balance(other)]).toEqual([100, 50]);

    const gone = { id: added.body.payment.id };
    expect((await post(cashier, "/api/customers/payments/delete", gone)).status).toBe(403);
    const deleted = await post(owner, "/api/customers/payments/delete", gone);
    expect(deleted.body).toMatchObject({
      movements: 1,
      order: { paymentStatus: "unpaid" },
    });
    expect(await balance(other)).toBe(0);
    expect(await paymentsOf(guest)).toEqual([]);
    expect((await admin.collection("orders").getOne(order.id)).amount_paid).toBe(0);
  });

  it("describes a noted payment by its note", async () => {
    const till = await register(0);
    const r = await post(cashier, "/api/customers/payments", {
      customerId: await customer("Noted"),
      amount: 5,
      method: "cash",
      note: "cheque 12",
      registerId: till,
    });
    expect(r.body.movement.description).toBe("Cust. Payment: cheque 12");
    expect(r.body.order).toBeNull();
  });

  it("refuses bad input, and leaves no payment when its movement fails", async () => {
    const till = await register(10);
    const guest = await customer("Refused");
    const base = {
      customerId: guest,
      amount: 5,
      method: "cash",
      registerId: till,
    };
    const cases: [Record<string, unknown>, string][] = [
      [{ amount: -1 }, "invalid_amount"],
      [{ amount: "12" }, "invalid_amount"],
      [{ amount: null }, "invalid_amount"],
      [{ method: "cheque" }, "invalid_method"],
      [{ registerId: "" }, "invalid_request"],
      [{ customerId: "nobody" }, "customer_not_found"],
      [{ registerId: "missingregister" }, "movement_failed"],
    ];
    for (const [change, code] of cases) {
      const r = await post(cashier, "/api/customers/payments", {
        ...base,
        ...change,
      });
      expect([change, r.status, r.body.data?.code]).toEqual([change, 400, code]);
    }
    const waiter = await newMember(server, admin, "waiter@quenzo.test", {
      role: "waiter",
      role_key: "waiter",
    });
    expect((await post(waiter, "/api/customers/payments", base)).status).toBe(403);
    expect(await paymentsOf(guest)).toEqual([]);
    expect(await balance(till)).toBe(10);
  });

  it("counts every one of two clients' 50 payments on one register", async () => {
    const till = await register(100);
    const guest = await customer("Busy");
    const second = await signIn(server, "cashier@quenzo.test");
    const amounts = Array.from({ length: 50 }, (_, i) => 0.1 + i);
    const results = await Promise.all(
      [cashier, second].flatMap((pb) =>
        amounts.map((amount) =>
          post(pb, "/api/customers/payments", {
            customerId: guest,
            amount,
            method: "cash",
            registerId: till,
          }),
        ),
      ),
    );
    expect(results.every((r) => r.status === 200)).toBe(true);
    const sum = 2 * amounts.reduce((a, b) => a + Math.round(b * 100), 0);
    expect(Math.round((await balance(till)) * 100)).toBe(10000 + sum);
    expect((await paymentsOf(guest)).length).toBe(100);
    // Every one lowered what the customer owes.
    expect(Math.round((await account(guest)) * 100)).toBe(-sum);
    await expectAccountAgrees(guest);
  });
});

describe("what a customer owes", () => {
  const creditCustomer = () => newCustomer(owner, { enable_credit: true, credit_limit: 500 });
  let product = "";
  const sale = async (fields: {
    customerId: string;
    till: string;
    paid: number;
    term: boolean;
    tip?: number;
  }) => {
    if (!product)
      product = (await admin.collection("products").create({ name: "Couscous", price: 40 })).id;
    const orderId = Math.random().toString(36).slice(2, 9).padEnd(15, "0");
    const res = await post(
      cashier,
      "/api/pos/checkout",
      checkoutBody({
        checkoutId: orderId.split("").reverse().join(""),
        orderId,
        order: takeawayOrder({ id: product, name: "Couscous", price: 40 }, { status: "completed" }),
        tenders: fields.paid > 0 ? [{ method: "cash", amount: fields.paid }] : [],
        tip: fields.tip ?? 0,
        term: fields.term,
        dueDate: fields.term ? "2030-01-31" : "",
        registerId: fields.till,
        customerId: fields.customerId,
      }),
    );
    expect(res.status).toBe(200);
    return res.body.order as { id: string };
  };
  // A credit customer's order paid 15 of its 40 at a new till, not on term.
  const partlyPaid = async () => {
    const till = await register(0);
    const guest = await creditCustomer();
    const partial = await sale({ customerId: guest, till, paid: 15, term: false });
    return { till, guest, partial };
  };

  it("takes only a term sale's rest on the account, and settles only that rest off it", async () => {
    // Paid in part, not on term: the rest is owed on the order alone.
    const { till, guest, partial } = await partlyPaid();
    expect(await account(guest)).toBe(0);
    await expectAccountAgrees(guest);
    const onTerm = await sale({
      customerId: guest,
      till,
      paid: 10,
      term: true,
      tip: 2,
    });
    expect(await account(guest)).toBe(32);
    await expectAccountAgrees(guest);

    const settle = (orderId: string) =>
      post(owner, "/api/orders/settle-balance", { orderId, registerId: till });
    expect(await settle(partial.id)).toMatchObject({
      status: 200,
      body: { settled: 25 },
    });
    expect(await account(guest)).toBe(32);
    await expectAccountAgrees(guest);
    expect(await settle(onTerm.id)).toMatchObject({
      status: 200,
      body: { settled: 32 },
    });
    expect(await account(guest)).toBe(0);
    await expectAccountAgrees(guest);
    expect(await balance(till)).toBe(15 + 25 + 10 + 32);
  });

  it.each([
    ["a term sale's rest comes off the account", true, 30],
    ["a sale not on term leaves the account", false, 0],
  ])("refunded, %s", async (_, term, owedBefore) => {
    const till = await register(100);
    const guest = await creditCustomer();
    const sold = await sale({ customerId: guest, till, paid: 10, term });
    expect(await account(guest)).toBe(owedBefore);
    await post(owner, "/api/cash-drawer/set-pin", { pin: "2468" });
    const refunded = await post(owner, "/api/refund/order", {
      orderId: sold.id,
      registerId: till,
      reason: "cold",
      pin: "2468",
    });
    expect(refunded.status).toBe(200);
    expect(await account(guest)).toBe(0);
    await expectAccountAgrees(guest);
  });

  it("follows a payment edit that takes a sale off term, or puts it on term", async () => {
    const till = await register(0);
    const guest = await creditCustomer();
    const onTerm = await sale({ customerId: guest, till, paid: 0, term: true });
    expect(await account(guest)).toBe(40);
    await post(owner, "/api/cash-drawer/set-pin", { pin: "2468" });
    const edit = (fields: Record<string, unknown>) =>
      post(owner, "/api/orders/edit-payment", {
        orderId: onTerm.id,
        tip: 0,
        dueDate: "",
        pin: "2468",
        expectedAmountPaid: 0,
        ...fields,
      });
    const off = await edit({
      payments: [{ method: "cash", amount: 10, registerId: till }],
      isTerm: false,
    });
    expect(off.status).toBe(200);
    // Off term, the 30 left is owed on the order alone.
    expect(await account(guest)).toBe(0);
    await expectAccountAgrees(guest);
    const back = await edit({
      payments: [{ method: "cash", amount: 10, registerId: till }],
      isTerm: true,
      dueDate: "2030-02-28",
      expectedAmountPaid: 10,
    });
    expect(back.status).toBe(200);
    expect(await account(guest)).toBe(30);
    await expectAccountAgrees(guest);
  });

  it("pays a non-term order's rest without touching the account; a loose payment lowers it", async () => {
    const { till, guest, partial } = await partlyPaid();
    const pay = cashPayment(guest, till);
    const onOrder = await pay({ orderId: partial.id, amount: 25 });
    expect(onOrder.body.order.paymentStatus).toBe("paid");
    expect(await account(guest)).toBe(0);
    await expectAccountAgrees(guest);
    // Edited onto no order, it becomes a payment on the account; deleted, it is owed again.
    await pay({ id: onOrder.body.payment.id, amount: 25 });
    const moved = await pay({
      id: onOrder.body.payment.id,
      orderId: "",
      amount: 5,
    });
    expect(moved.status).toBe(200);
    expect(await account(guest)).toBe(-5);
    await expectAccountAgrees(guest);
    await post(owner, "/api/customers/payments/delete", {
      id: onOrder.body.payment.id,
    });
    expect(await account(guest)).toBe(0);
    await expectAccountAgrees(guest);
  });

  it("follows a term sale, its payments, their edit and their delete", async () => {
    const till = await register(0);
    const guest = await newCustomer(owner, {
      enable_credit: true,
      credit_limit: 100,
    });
    const product = (await admin.collection("products").create({ name: "Tagine", price: 50 })).id;
    const sale = await post(
      cashier,
      "/api/pos/checkout",
      checkoutBody({
        checkoutId: "owedsale0000001",
        orderId: "owedorder000001",
        order: takeawayOrder({ id: product, name: "Tagine", price: 50 }),
        term: true,
        dueDate: "2030-01-31",
        registerId: till,
        customerId: guest,
      }),
    );
    expect(sale.status).toBe(200);
    expect(await account(guest)).toBe(50);
    await expectAccountAgrees(guest);

    const pay = cashPayment(guest, till);
    const onOrder = await pay({ orderId: "owedorder000001", amount: 30 });
    expect(onOrder.status).toBe(200);
    expect(await account(guest)).toBe(20);
    await expectAccountAgrees(guest);
    const loose = await pay({ amount: 20 });
    expect(await account(guest)).toBe(0);
    await expectAccountAgrees(guest);

    const edited = await pay({ id: loose.body.payment.id, amount: 5 });
    expect(edited.status).toBe(200);
    expect(await account(guest)).toBe(15);
    await expectAccountAgrees(guest);
    const removed = await post(owner, "/api/customers/payments/delete", {
      id: onOrder.body.payment.id,
    });
    expect(removed.status).toBe(200);
    expect(await account(guest)).toBe(45);
    await expectAccountAgrees(guest);
  });
});
