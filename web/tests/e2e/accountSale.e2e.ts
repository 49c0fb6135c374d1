// A sale on account at a table in a plain browser against our own data server: once the rest is
// on the customer's account the table is free and the till's held orders leave the sale out,
// while an order still open elsewhere stays listed.
import { describe, expect, it } from "vitest";
import { browserSuite } from "./browserSuite";
import { creditCustomer, drinksCategory } from "./dataServer";

const CASHIER = { name: "cashier", password: "cashier-password-1" };

let tableId = "";
let termOrder = "";
let openOrder = "";

const suite = browserSuite({
  admin: CASHIER,
  seed: async (root) => {
    const drinks = await drinksCategory(root);
    const water = await root
      .collection("products")
      .create({ name: "Water", price: 20, category: drinks.id, is_active: true });
    const till = await root
      .collection("cash_registers")
      .create({ name: "Front", initial_balance: 0, is_active: true });
    const customer = await creditCustomer(root);
    const table = await root.collection("tables").create({ name: "T1", capacity: 4 });
    tableId = table.id;
    const line = { id: water.id, name: "Water", quantity: 1, basePrice: 20 };
    // A dine-in order of one water, open and unpaid, as the till saves it.
    const waterOrder = (cartId: string, fields: Record<string, unknown> = {}) =>
      root.collection("orders").create({
        items: [{ ...line, cartId, totalPrice: 20 }],
        order_type: "dine-in",
        status: "pending",
        payment_status: "unpaid",
        source: "POS",
        subtotal: 20,
        total: 20,
        ...fields,
      });
    const seated = await waterOrder("a", {
      table_id: table.id,
      table_name: "T1",
      customer_id: customer.id,
    });
    termOrder = seated.id;
    await root.collection("tables").update(table.id, { status: "occupied", order_id: seated.id });
    // Another order still open, on no table.
    openOrder = (await waterOrder("b")).id;
    // 5.00 on card, the rest on the account.
    await root.send("/api/pos/checkout", {
      method: "POST",
      body: {
        checkoutId: "accountsale0001",
        orderId: seated.id,
        create: false,
        order: { items: [line], subtotal: 20, total: 20, table_id: table.id },
        tenders: [{ method: "card", amount: 5, registerId: till.id }],
        tip: 0,
        term: true,
        dueDate: "2030-01-31",
        registerId: till.id,
        customerId: customer.id,
        promotionIds: [],
        sessionId: "seed",
        texts: {},
      },
    });
  },
});

describe("a sale on account", () => {
  it("frees its table and is not held at the till", async () => {
    expect(await suite.root.collection("tables").getOne(tableId)).toMatchObject({
      status: "available",
      order_id: "",
    });
    expect(await suite.root.collection("orders").getOne(termOrder)).toMatchObject({
      amount_paid: 5,
      balance: 15,
      is_term_payment: true,
    });
    const page = await suite.open("/pos", '[data-testid="till-product"] >> nth=0');
    await page.getByTestId("cart-held-orders").filter({ hasText: "1" }).waitFor();
    await page.getByTestId("cart-held-orders").click();
    const dialog = page.getByTestId("held-orders");
    await dialog.locator(`[data-order-id="${openOrder}"]`).waitFor();
    expect(await dialog.getByTestId("held-order-row").count()).toBe(1);
    expect(await dialog.locator(`[data-order-id="${termOrder}"]`).count()).toBe(0);
    await page.close();
  }, 90_000);
});
