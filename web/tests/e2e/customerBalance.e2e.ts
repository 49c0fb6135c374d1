// A customer's balance in a plain browser against our own data server: after one sale on account
// is cancelled and another refunded, the customer list and the financial history show the one
// figure the server keeps, the rest of the sale still on the account.
import { describe, expect, it } from "vitest";
import type PocketBase from "pocketbase";
import { browserSuite } from "./browserSuite";
import { creditCustomer } from "./dataServer";

const OWNER = { name: "owner", password: "owner-password-1" };
let customerId = "";

async function termSale(root: PocketBase, registerId: string, price: number, name: string) {
  const product = await root.collection("products").create({ name, price, is_active: true });
  const id = `termsale${String(price).padStart(7, "0")}`;
  const line = { id: product.id, name, quantity: 1, basePrice: price };
  await root.send("/api/pos/checkout", {
    method: "POST",
    body: {
      checkoutId: `checkout${String(price).padStart(7, "0")}`,
      orderId: id,
      create: true,
      order: { items: [line], subtotal: price, total: price, order_type: "takeaway" },
      tenders: [],
      tip: 0,
      term: true,
      dueDate: "2030-01-31",
      registerId,
      customerId,
      promotionIds: [],
      sessionId: "seed",
      texts: {},
    },
  });
  return id;
}

const suite = browserSuite({
  admin: OWNER,
  seed: async (root) => {
    const till = await root
      .collection("cash_registers")
      .create({ name: "Front", initial_balance: 0, is_active: true });
    customerId = (await creditCustomer(root, 500)).id;
    const cancelled = await termSale(root, till.id, 40, "Tagine");
    const refunded = await termSale(root, till.id, 30, "Couscous");
    await termSale(root, till.id, 25, "Harira");
    await root.collection("orders").update(cancelled, { status: "cancelled" });
    await root.collection("orders").update(refunded, {
      status: "refunded",
      payment_status: "refunded",
    });
  },
});

describe("a customer's balance", () => {
  it("is the stored figure on the list and the history after a cancelled and a refunded sale", async () => {
    expect((await suite.root.collection("customers").getOne(customerId)).current_balance).toBe(25);
    const page = await suite.open("/customers", '[data-testid="customer-balance"]');
    await page.getByTestId("customer-balance").filter({ hasText: "25.00" }).waitFor();
    await page.goto(
      new URL(`/customers/view/financial-history?id=${customerId}`, page.url()).toString(),
    );
    await page.getByTestId("history-balance").filter({ hasText: "25.00" }).waitFor();
    expect(await page.getByTestId("history-balance").textContent()).toContain("25.00");
    await page.close();
  }, 90_000);
});
