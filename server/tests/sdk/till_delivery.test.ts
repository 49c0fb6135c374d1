import { beforeAll, describe, expect, it } from "vitest";
import { post } from "./server";
import { checkoutBody, newCustomer, newRegister, recordId, serverWithStaff } from "./fixtures";
import { expectAccountAgrees } from "./accounts";

// Confirm & Pay of a delivery goes through the checkout route: the order "preparing" for its
// driver and its tenders in one transaction, whether or not the till had saved a live order
// first; the customer's account moves only for a term sale.
const suite = serverWithStaff({
  cashier: { email: "cashier@quenzo.test", name: "Carl", role_key: "cashier" },
});

beforeAll(async () => {
  await suite.admin.collection("products").create({ id: TAGINE, name: "Tagine", price: 50 });
});

// The catalogue's Tagine, made at 50 before the tests.
const TAGINE = "tagine000000050";
const ORDER = {
  items: [{ id: TAGINE, name: "Tagine", quantity: 1, basePrice: 50 }],
  order_type: "delivery",
  status: "preparing",
  subtotal: 50,
  total: 50,
  source: "POS",
  livreur_id: "d1",
  livreur_name: "Ali",
};

describe("Confirm & Pay of a delivery", () => {
  it.each([
    ["a new order", false],
    ["the till's live order", true],
  ])("10 paid on 50 for a customer owes 40 on the order alone, on %s", async (_, live) => {
    const register = await newRegister(suite.admin, 0);
    const customer = await newCustomer(suite.admin);
    const orderId = recordId();
    if (live)
      // The live order the till saved while the cart was built: pending, unpaid, no money.
      await suite.cashier.collection("orders").create({
        ...ORDER,
        id: orderId,
        status: "pending",
        payment_status: "unpaid",
        customer_id: customer,
      });
    const answer = await post(
      suite.cashier,
      "/api/pos/checkout",
      checkoutBody({
        orderId,
        create: !live,
        order: { ...ORDER, customer_id: customer },
        tenders: [{ method: "cash", amount: 10, registerId: register }],
        registerId: register,
        customerId: customer,
      }),
    );
    expect(answer.status).toBe(200);
    const stored = await suite.admin.collection("orders").getOne(orderId);
    expect(stored).toMatchObject({
      status: "preparing",
      livreur_name: "Ali",
      amount_paid: 10,
      balance: 40,
      payment_status: "partial",
    });
    // Only a term sale goes on the customer's account.
    expect((await suite.admin.collection("customers").getOne(customer)).current_balance).toBe(0);
    await expectAccountAgrees(suite.admin, customer);
    expect((await suite.admin.collection("cash_registers").getOne(register)).current_balance).toBe(
      10,
    );
  });
});
