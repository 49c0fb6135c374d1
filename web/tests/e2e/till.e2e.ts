// The till in a plain browser against our own data server: a cashier builds an order with a
// variant through the options dialog, a supplement, a second one in the line editor and a note, and
// pays it in cash; the sale is stored whole. Then the screen in Arabic, right to left.
import type { Browser, Page } from "playwright-core";
import type PocketBase from "pocketbase";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startDataServer, type DataServer } from "./dataServer";
import { launchBrowser, switchLanguage } from "./harness";
import { createAdministrator, signInOnDashboard } from "./session";

const SUPERUSER = { email: "root@quenzo.test", password: "root-password-1" };
const CASHIER = { name: "cashier", password: "cashier-password-1" };

let browser: Browser;
let server: DataServer | undefined;
let root: PocketBase;
let registerId: string;

beforeAll(async () => {
  server = await startDataServer({ superuser: SUPERUSER });
  root = await server.superuserClient();
  await createAdministrator(root, CASHIER);
  const pizzas = await root
    .collection("categories")
    .create({ name: "Pizzas", icon: "Pizza", is_active: true, sort_order: 0 });
  const cheese = await root
    .collection("supplements")
    .create({ name: "Cheese", price: 1.5, availability: "active", is_active: true });
  await root.collection("products").create({
    supplement_ids: [cheese.id],
    name: "Margherita",
    price: 10,
    category: pizzas.id,
    is_active: true,
    variants: [{ id: "v-large", name: "Large", price: 14 }],
  });
  await root
    .collection("products")
    .create({ name: "Water", price: 2, category: pizzas.id, is_active: true });
  registerId = (
    await root
      .collection("cash_registers")
      .create({ name: "Front", initial_balance: 0, is_active: true })
  ).id;
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
  await server?.stop();
});

async function openTill(): Promise<Page> {
  const { page, goto, shown } = await signInOnDashboard(browser, server!.url, CASHIER);
  await goto("/pos");
  await shown('[data-testid="till-product"] >> nth=0');
  return page;
}

describe("till", () => {
  it("sells two of a product with a variant and a supplement for 50 in cash", async () => {
    const page = await openTill();
    await page.locator('[data-testid="till-product"]', { hasText: "Margherita" }).click();
    const options = page.getByTestId("product-modal");
    await options.getByRole("button", { name: /Large/ }).click();
    expect(await options.getByTestId("product-modal-total").textContent()).toMatch(/^\D*14\.00$/);
    await page.getByTestId("product-modal-add").click();
    const line = page.getByTestId("cart-line");
    await line.filter({ hasText: "Large" }).waitFor();
    expect(await line.getByTestId("cart-line-total").textContent()).toMatch(/^14\.00\s*DA$/);

    await line.getByTestId("cart-line-extra").click();
    const supplements = page.getByTestId("supplements-modal");
    await supplements.getByTestId("supplement-option").filter({ hasText: "Cheese" }).click();
    await supplements.getByRole("button", { name: "Done" }).click();
    await supplements.waitFor({ state: "detached" });
    await line.filter({ hasText: "+ Cheese" }).waitFor();
    expect(await line.getByTestId("cart-line-total").textContent()).toMatch(/^15\.50\s*DA$/);

    // Two of them, through the line editor: the first key replaces the quantity.
    await line.getByText("Margherita").click();
    const editor = page.getByTestId("line-edit-dialog");
    await editor.getByRole("button", { name: "2", exact: true }).click();
    await editor.getByTestId("line-edit-save").click();
    await editor.waitFor({ state: "detached" });
    expect(await line.getByTestId("cart-line-total").textContent()).toMatch(/^31\.00\s*DA$/);

    // A note typed on the till's keyboard; Escape closes and keeps it.
    await line.getByTestId("cart-line-message").click();
    const message = page.getByTestId("message-modal");
    for (const key of ["SHIFT", "N", "o"]) await message.locator(`[data-key="${key}"]`).click();
    expect(await message.getByTestId("message-text").textContent()).toBe("No");
    await page.keyboard.press("Escape");
    await message.waitFor({ state: "detached" });
    await line.filter({ hasText: "Note: No" }).waitFor();

    await page.getByTestId("cart-pay").click();
    const dialog = page.getByRole("dialog");
    for (const key of ["5", "0"])
      await dialog.getByRole("button", { name: key, exact: true }).click();
    await dialog.getByRole("button", { name: /^Finalize/ }).click();
    await page.getByText("Cart is empty").waitFor();

    const [order] = await root.collection("orders").getFullList();
    expect(order).toMatchObject({
      status: "completed",
      payment_status: "paid",
      total: 31,
      tip: 0,
    });
    expect(order.items).toMatchObject([
      {
        name: "Margherita",
        quantity: 2,
        note: "No",
        selectedVariant: { id: "v-large", name: "Large" },
        selectedAddons: [{ name: "Cheese", price: 1.5 }],
      },
    ]);
    const movements = await root
      .collection("cash_transactions")
      .getFullList({ filter: root.filter("related_order_id = {:id}", { id: order.id }) });
    expect(movements.map((m) => [m.category, m.amount, m.register_id])).toEqual([
      ["Vente", 31, registerId],
    ]);
    await page.close();
  }, 90_000);

  it("runs right to left in Arabic", async () => {
    const page = await openTill();
    await switchLanguage(page, "ar");
    await page.getByTestId("cart-panel").waitFor();
    expect(await page.evaluate(() => document.documentElement.dir)).toBe("rtl");
    await page.getByText("السلة فارغة").waitFor();
    // The cart sits at the inline end: on the left in Arabic.
    const cart = await page.getByTestId("cart-panel").boundingBox();
    const product = await page.getByTestId("till-product").first().boundingBox();
    expect(cart!.x).toBeLessThan(product!.x);
    await page.close();
  }, 60_000);
});
