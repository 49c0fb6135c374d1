// The till in a plain browser against our own data server: a cashier builds an order with a
// variant through the options dialog, a supplement, a second one in the line editor and a note, and
// pays it in cash; the sale is stored whole. Then the screen in Arabic, right to left. On a
// terminal with a host stand-in and a network receipt printer listening on loopback, the paid
// sale prints itself and the drawer opens behind the cashier's PIN; a kitchen member may not sell.
import type { Page } from "playwright-core";
import { afterAll, describe, expect, it } from "vitest";
import { browserSuite } from "./browserSuite";
import { openPage, switchLanguage, type WatchedPage } from "./harness";
import { clientTerminalSeed, installHostStandIn } from "./hostStandIn";
import { forwardTcpPrinting, startLoopbackPrinter, type LoopbackPrinter } from "./loopbackPrinter";
import { createMember, memberClient, signInOnForm, type Account } from "./session";

const CASHIER = { name: "cashier", password: "cashier-password-1" };
const COOK = { name: "cook", password: "cook-password-1" };
const DRAWER_PIN = "2468";

let registerId: string;

const suite = browserSuite({
  admin: CASHIER,
  seed: async (root, server) => {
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
    // The kitchen's predefined role, which holds no till right.
    await createMember(root, COOK, "custom", { role_key: "kitchen" });
    await root
      .collection("customers")
      .create({ name: "Amina Benali", phone: "0555123456", is_active: true });
    const cashier = await memberClient(server.url, CASHIER);
    await cashier.send("/api/cash-drawer/set-pin", { method: "POST", body: { pin: DRAWER_PIN } });
    printer = await startLoopbackPrinter();
  },
});
afterAll(() => printer?.close());

let printer: LoopbackPrinter;

/** A client terminal with a network receipt printer, automatic receipts and a PIN drawer. */
async function printingTerminal(account: Account): Promise<WatchedPage> {
  const watched = await openPage(suite.browser);
  const { page, goto, shown } = watched;
  await page.setViewportSize({ width: 1280, height: 900 });
  const context = page.context();
  await installHostStandIn(context, {
    printers: "[]",
    seed: {
      ...clientTerminalSeed(suite.server.url, {
        escposPrinterType: "network",
        networkPrinterHost: "127.0.0.1",
        networkPrinterPort: printer.port,
        cashDrawerEnabled: true,
        cashDrawerConnectionType: "network",
        cashDrawerPrinterHost: "127.0.0.1",
        cashDrawerPrinterPort: printer.port,
        cashDrawerRequirePin: true,
        cashDrawerOpenCondition: "never",
      }),
      quenzo_default_printer: JSON.stringify({ autoPrintAfterPayment: true }),
    },
  });
  await forwardTcpPrinting(context);
  await goto("/");
  await signInOnForm(watched, account);
  await goto("/pos");
  await shown('[data-testid="till-product"] >> nth=0');
  return watched;
}

/** Waits until the printer has received `count` jobs. */
async function jobs(count: number): Promise<Buffer[]> {
  for (let waited = 0; printer.jobs.length < count && waited < 10_000; waited += 100)
    await new Promise((resolve) => setTimeout(resolve, 100));
  expect(printer.jobs.length).toBeGreaterThanOrEqual(count);
  return printer.jobs;
}

const openTill = () => suite.open("/pos", '[data-testid="till-product"] >> nth=0');

/** 50.00 typed on the payment dialog's keypad, finalised in cash: the cart empties. */
async function payFiftyInCash(page: Page) {
  await page.getByTestId("cart-pay").click();
  const dialog = page.getByRole("dialog");
  for (const key of ["5", "0"])
    await dialog.getByRole("button", { name: key, exact: true }).click();
  await dialog.getByRole("button", { name: /^Finalize/ }).click();
  await page.getByText("Cart is empty").waitFor();
}

/** Margherita in its Large variant (14.00), then Cheese through Extra (15.50). */
async function addLargeMargheritaWithCheese(page: Page) {
  await page.locator('[data-testid="till-product"]', { hasText: "Margherita" }).click();
  const options = page.getByTestId("product-modal");
  await options.getByRole("button", { name: /Large/ }).click();
  expect(await options.getByTestId("product-modal-total").textContent()).toBe("14.00 DA");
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
  return line;
}

describe("till", () => {
  it("sells two of a product with a variant and a supplement for 50 in cash", async () => {
    const page = await openTill();
    const line = await addLargeMargheritaWithCheese(page);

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

    await payFiftyInCash(page);

    const [order] = await suite.root.collection("orders").getFullList();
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
    const movements = await suite.root
      .collection("cash_transactions")
      .getFullList({ filter: suite.root.filter("related_order_id = {:id}", { id: order.id }) });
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

  it("prints the paid sale on the network printer by itself", async () => {
    const { page } = await printingTerminal(CASHIER);
    const before = printer.jobs.length;
    await addLargeMargheritaWithCheese(page);

    await payFiftyInCash(page);

    const receipt = (await jobs(before + 1))[before];
    expect([...receipt.subarray(0, 2)]).toEqual([0x1b, 0x40]);
    const text = receipt.toString("latin1");
    for (const shown of ["Margherita", "Large", "Cheese", "15.50"]) expect(text).toContain(shown);
    // The job ends with a cut (GS V and its one or two argument bytes).
    const cut = receipt.lastIndexOf(Buffer.from([0x1d, 0x56]));
    expect(cut).toBeGreaterThan(0);
    expect(receipt.length - cut).toBeLessThanOrEqual(4);

    const orders = await suite.root.collection("orders").getFullList({ sort: "-created" });
    expect(orders[0]).toMatchObject({ status: "completed", total: 15.5, tip: 0 });
    await page.close();
  }, 90_000);

  it("attaches a customer and opens the drawer behind the cashier's PIN", async () => {
    const { page } = await printingTerminal(CASHIER);
    await page.getByTestId("cart-customer").click();
    const picker = page.getByTestId("customer-picker");
    await picker.getByTestId("customer-search").fill("12345");
    await picker.getByTestId("customer-option").filter({ hasText: "Amina Benali" }).click();
    await page.getByTestId("cart-customer-name").filter({ hasText: "Amina Benali" }).waitFor();

    const before = printer.jobs.length;
    await page.getByTestId("cart-drawer").click();
    const pin = page.getByTestId("drawer-pin-dialog");
    await pin.getByTestId("drawer-reason-cash_count").click();
    for (const digit of "1111") await pin.getByTestId(`drawer-pin-key-${digit}`).click();
    await pin.getByTestId("drawer-pin-confirm").click();
    await pin.getByText("Incorrect PIN. Please try again.").waitFor();
    for (const digit of DRAWER_PIN) await pin.getByTestId(`drawer-pin-key-${digit}`).click();
    await pin.getByTestId("drawer-pin-confirm").click();
    await pin.getByText("Cash Drawer Opened").waitFor();
    const pulse = (await jobs(before + 1))[before];
    expect([...pulse.subarray(0, 2)]).toEqual([0x1b, 0x70]);

    const logs = await suite.root.collection("drawer_open_logs").getFullList({ sort: "created" });
    expect(logs.map((l) => [l.result, l.reason])).toEqual([
      ["denied_pin", "Cash Count"],
      ["success", "Cash Count"],
    ]);
    await page.close();
  }, 90_000);

  it("refuses a member without the right to add items", async () => {
    const { page } = await printingTerminal(COOK);
    await page.getByTestId("till-product").first().click();
    await page.getByText("Access Denied").waitFor();
    expect(await page.getByTestId("cart-line").count()).toBe(0);
    await page.close();
  }, 60_000);
});
