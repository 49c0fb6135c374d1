// Held and delivery orders at the till in a plain browser against our own data server: three
// orders held, one restored and paid at the counter, the rest (two of them on tables, held by
// another terminal) paid at once with Pay All into the first register; then a walk-in delivery
// confirmed for its driver after the contact step is skipped.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { browserSuite } from "./browserSuite";
import { drinksCategory } from "./dataServer";
import { switchLanguage } from "./harness";

const CASHIER = { name: "cashier", password: "cashier-password-1" };

const tableIds: string[] = [];

const suite = browserSuite({
  admin: CASHIER,
  seed: async (root) => {
    const drinks = await drinksCategory(root);
    await root
      .collection("products")
      .create({ name: "Water", price: 2, category: drinks.id, is_active: true });
    for (const name of ["Front", "Back"])
      await root.collection("cash_registers").create({ name, initial_balance: 0, is_active: true });
    await root
      .collection("livreurs")
      .create({ name: "Ali", phone: "0612345678", status: "active" });
    // Two orders held on tables by another terminal.
    for (const name of ["T1", "T2"]) {
      const table = await root
        .collection("tables")
        .create({ name, capacity: 4, status: "occupied" });
      tableIds.push(table.id);
      const order = await root.collection("orders").create({
        items: [{ cartId: name, id: "x", name: "Tea", quantity: 1, basePrice: 3, totalPrice: 3 }],
        order_type: "dine-in",
        status: "pending",
        payment_status: "unpaid",
        source: "POS",
        subtotal: 3,
        total: 3,
        table_id: table.id,
        table_name: name,
      });
      await root.collection("tables").update(table.id, { order_id: order.id });
    }
  },
});

const openTill = () => suite.open("/pos", '[data-testid="till-product"] >> nth=0');

const openOrders = () =>
  suite.root.collection("orders").getFullList({ filter: 'payment_status != "paid"' });

async function addWater(page: Page) {
  await page.locator('[data-testid="till-product"]', { hasText: "Water" }).click();
  await page.getByTestId("cart-line").first().waitFor();
}

async function heldBadge(page: Page, count: number) {
  await page
    .getByTestId("cart-held-orders")
    .filter({ hasText: String(count) })
    .waitFor();
}

describe("held orders", () => {
  it("holds three, restores one, pays all the others at once", async () => {
    const page = await openTill();
    await heldBadge(page, 2);
    for (let i = 0; i < 3; i++) {
      await addWater(page);
      await page.getByTestId("cart-hold").click();
      await page.getByText("Cart is empty").waitFor();
      await heldBadge(page, 3 + i);
    }

    // One Escape closes the list, whatever the opening focused.
    await page.getByTestId("cart-held-orders").click();
    const dialog = page.getByTestId("held-orders");
    await dialog.getByTestId("held-order-row").nth(4).waitFor();
    await page.waitForTimeout(600);
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached", timeout: 5_000 });
    await page.getByTestId("cart-held-orders").click();
    await dialog.getByTestId("held-order-row").nth(4).waitFor();
    expect(await dialog.getByTestId("held-footer").textContent()).toMatch(/^5 · Dine In · 12\.00/);
    const restored = await dialog
      .getByTestId("held-order-row")
      .filter({ hasNotText: "Table" })
      .first()
      .getAttribute("data-order-id");
    await dialog.locator(`[data-order-id="${restored}"]`).getByTestId("held-restore").click();
    await dialog.waitFor({ state: "detached" });
    await page.getByTestId("cart-line").filter({ hasText: "Water" }).waitFor();
    await heldBadge(page, 4);

    // The restored order is paid at the counter, on its own record.
    await page.getByTestId("cart-pay").click();
    const payment = page.getByRole("dialog");
    await payment.getByRole("button", { name: "2", exact: true }).click();
    await payment.getByRole("button", { name: /^Finalize/ }).click();
    await page.getByText("Cart is empty").waitFor();
    expect((await suite.root.collection("orders").getOne(restored!)).payment_status).toBe("paid");
    // The payment-success screen waits for the cashier before the next order.
    await page.getByTestId("payment-success").getByRole("button", { name: "Next order" }).click();

    await page.getByTestId("cart-held-orders").click();
    await dialog.getByTestId("held-pay-all").click();
    const confirm = page.getByTestId("pay-all-confirm");
    expect(await confirm.getByTestId("pay-all-total").textContent()).toMatch(/^\D*10\.00/);
    // Two registers: every order goes into the first one in the store's order, named here.
    const destination = await confirm.getByTestId("pay-all-register").textContent();
    const register = await suite.root
      .collection("cash_registers")
      .getFirstListItem(suite.root.filter("name = {:name}", { name: destination }));
    expect(await confirm.getByTestId("pay-all-run").isDisabled()).toBe(true);
    await confirm.getByRole("checkbox").click();
    await confirm.getByTestId("pay-all-run").click();
    await confirm.waitFor({ state: "detached" });
    await dialog.waitFor({ state: "detached" });
    await page.getByText("Cart is empty").waitFor();

    expect(await openOrders()).toEqual([]);
    const paid = await suite.root
      .collection("orders")
      .getFullList({ filter: 'status = "completed"' });
    expect(paid).toHaveLength(5);
    for (const id of tableIds)
      expect((await suite.root.collection("tables").getOne(id)).status).toBe("available");
    const movements = await suite.root
      .collection("cash_transactions")
      .getFullList({ filter: 'operation_type = "payment"' });
    expect(movements.map((m) => [m.register_id, m.amount]).sort()).toEqual([
      [register.id, 2],
      [register.id, 2],
      [register.id, 3],
      [register.id, 3],
    ]);
    expect(
      (await suite.root.collection("cash_registers").getOne(register.id)).current_balance,
    ).toBe(register.current_balance + 10);
    await page.close();
  }, 120_000);

  it("confirms a walk-in delivery for its driver after the contact step is skipped", async () => {
    const page = await openTill();
    await page.getByTestId("order-type").click();
    await page
      .getByRole("button", { name: /Delivery/ })
      .first()
      .click();
    await page.getByTestId("driver-picker").click();
    await page.getByTestId("staff-option").filter({ hasText: "Ali" }).click();
    await addWater(page);
    await page.getByTestId("delivery-confirm").click();
    const contact = page.getByTestId("delivery-contact");
    await contact.getByTestId("delivery-contact-phone").waitFor();
    await contact.getByTestId("delivery-contact-skip").click();
    await page.getByText("Cart is empty").waitFor();

    const [delivery] = await suite.root
      .collection("orders")
      .getFullList({ filter: 'order_type = "delivery"' });
    expect(delivery).toMatchObject({
      status: "preparing",
      payment_status: "unpaid",
      livreur_name: "Ali",
      total: 2,
      customer_phone: "",
      delivery_address: "",
    });
    await page.close();
  }, 90_000);

  it("reads right to left in Arabic", async () => {
    const page = await openTill();
    await switchLanguage(page, "ar");
    await page.getByTestId("cart-held-orders").click();
    const dialog = page.getByTestId("held-orders");
    await dialog.getByText("الطلبات المعلقة").waitFor();
    expect(await page.evaluate(() => document.documentElement.dir)).toBe("rtl");
    // The first tab (dine-in) sits at the inline start: on the right in Arabic.
    const first = await dialog.getByTestId("held-tab-dine-in").boundingBox();
    const last = await dialog.getByTestId("held-tab-empty").boundingBox();
    expect(first!.x).toBeGreaterThan(last!.x);
    await page.close();
  }, 90_000);
});
