// A restaurant's first day across two client terminals against our own data server, each in its
// own browser context: the drawer opened with its float, a Large pizza with an add-on and two
// colas sent to the kitchen and paid 10.00 cash + 10.35 card, the kitchen display on the second
// terminal finishing the paid order and its pickup board handing it over, the drawer counted
// right, the report's figures by tender and with the add-on, and the second terminal's sale
// reaching the open report before its Z ticket prints on the loopback receipt printer.
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { decodeEscPos, printedTexts } from "../../printing/testing/escposDecoder";
import { genPbRecordId } from "../../shell/genPbRecordId";
import { browserSuite, toastText } from "./browserSuite";
import { type WatchedPage } from "./harness";
import { startLoopbackPrinter, type LoopbackPrinter } from "./loopbackPrinter";
import { createAdministrator, signInOnPrinterTerminal, type Account } from "./session";

const OWNER: Account = { name: "olga", password: "olga-password-1" };
const SECOND: Account = { name: "sami", password: "sami-password-1" };

let printer: LoopbackPrinter;
let registerId = "";

const suite = browserSuite(
  {
    admin: OWNER,
    seed: async (root) => {
      await createAdministrator(root, SECOND);
      const pizzas = await root
        .collection("categories")
        .create({ name: "Pizzas", icon: "Pizza", is_active: true, sort_order: 0 });
      const olives = await root
        .collection("supplements")
        .create({ name: "Olives", price: 2, availability: "active", is_active: true });
      await root.collection("products").create({
        supplement_ids: [olives.id],
        name: "Margherita",
        price: 10,
        category: pizzas.id,
        is_active: true,
        variants: [{ id: "v-large", name: "Large", price: 13.35 }],
      });
      await root
        .collection("products")
        .create({ name: "Cola", price: 2.5, category: pizzas.id, is_active: true });
      await root
        .collection("kitchen_stations")
        .create({ name: "Hot", code: "HOT", active: true, is_default: true, display_order: 0 });
      // The kitchen works from its display: it finished a card the day before.
      const yesterday = new Date(Date.now() - 86_400_000).toISOString();
      await root.collection("kitchen_dispatches").create({
        id: genPbRecordId(),
        items: [{ cartId: "yesterday", name: "Cola", quantity: 1 }],
        status: "ready",
        archived: true,
        timestamp: yesterday,
      });
      registerId = (
        await root
          .collection("cash_registers")
          // The drawer holds its 100.00 float from the day before.
          .create({
            name: "Front",
            initial_balance: 100,
            is_active: true,
            accept: ["cash", "card"],
          })
      ).id;
    },
  },
  60_000,
);
beforeAll(async () => {
  printer = await startLoopbackPrinter();
});
afterAll(() => printer?.close());

const terminal = (account: Account) =>
  signInOnPrinterTerminal(suite.browser, suite.server.url, printer.port, account);

async function openTill({ page, goto, shown }: WatchedPage) {
  await goto("/pos");
  await shown('[data-testid="till-product"] >> nth=0');
  await page.getByTestId("order-type").click();
  await page.getByRole("button", { name: /Takeaway/ }).click();
}

const product = (page: Page, name: string) =>
  page.locator('[data-testid="till-product"]', { hasText: name });

/** A Large Margherita with Olives (15.35) and two colas (5.00). */
async function ringUpPizzaAndColas(page: Page) {
  await product(page, "Margherita").click();
  const options = page.getByTestId("product-modal");
  await options.getByRole("button", { name: /Large/ }).click();
  await page.getByTestId("product-modal-add").click();
  const pizza = page.getByTestId("cart-line").filter({ hasText: "Large" });
  await pizza.waitFor();
  await pizza.getByTestId("cart-line-extra").click();
  const supplements = page.getByTestId("supplements-modal");
  await supplements.getByTestId("supplement-option").filter({ hasText: "Olives" }).click();
  await supplements.getByRole("button", { name: "Done" }).click();
  await supplements.waitFor({ state: "detached" });
  expect(await pizza.getByTestId("cart-line-total").textContent()).toMatch(/^15\.35/);
  await product(page, "Cola").click();
  // Two of them, through the line editor: the first key replaces the quantity.
  const colas = page.getByTestId("cart-line").filter({ hasText: "Cola" });
  await colas.getByText("Cola").click();
  const editor = page.getByTestId("line-edit-dialog");
  await editor.getByRole("button", { name: "2", exact: true }).click();
  await editor.getByTestId("line-edit-save").click();
  await editor.waitFor({ state: "detached" });
  expect(await colas.getByTestId("cart-line-total").textContent()).toMatch(/^5\.00/);
}

/** Types `digits` on the payment dialog's keypad; the first key replaces the amount offered. */
async function keyIn(dialog: ReturnType<Page["getByRole"]>, digits: string) {
  for (const key of digits) await dialog.getByRole("button", { name: key, exact: true }).click();
}

const shiftDialog = (page: Page) => page.getByTestId("cash-session-dialog");
async function openShiftDialog(page: Page) {
  await page.getByRole("button", { name: "More" }).first().click();
  await page.getByTestId("more-cash-shift").click();
  await shiftDialog(page).waitFor();
}

/** Chooses exactly `label` in the report's method filter ("All Methods" for none). */
async function filterMethods(page: Page, label: string) {
  await page.getByTestId("methods-filter").click();
  await page.getByRole("menuitem", { name: "All Methods" }).click();
  if (label !== "All Methods") {
    await page.getByTestId("methods-filter").click();
    await page.getByRole("menuitemcheckbox", { name: label, exact: true }).click();
    await page.keyboard.press("Escape");
  }
}

const totalSales = (page: Page) => page.getByTestId("card-total-sales");

describe("a day at the restaurant", () => {
  it("adds up: the drawer holds the cash, the tenders count by method, paid and done is completed", async () => {
    const owner = await terminal(OWNER);
    const till = owner.page;
    const second = await terminal(SECOND);
    const other = second.page;

    // The day opens with the 100.00 the drawer holds.
    await openShiftDialog(till);
    await till.locator('[name="shift-opening-balance"]').fill("100");
    await till.getByTestId("shift-open-submit").click();
    await expect.poll(() => till.getByTestId("shift-expected").innerText()).toMatch(/100\.00/);
    await till.keyboard.press("Escape");

    // The kitchen display of the second terminal.
    await second.goto("/kds");
    await second.shown('[data-testid="kds-new"]');

    // The sale: sent to the kitchen, then paid 10.00 cash and 10.35 card.
    await openTill(owner);
    await ringUpPizzaAndColas(till);
    await till.getByTestId("cart-order-number").filter({ hasText: /\d/ }).waitFor();
    await till.getByTestId("cart-kitchen").click();
    await till.getByTestId("cart-kitchen").filter({ hasText: "All Sent" }).waitFor();
    await till.getByTestId("cart-pay").click();
    const pay = till.getByRole("dialog");
    await keyIn(pay, "10");
    await pay.getByRole("button", { name: /^Add Payment/ }).click();
    await pay.getByRole("button", { name: "Card", exact: true }).click();
    await pay.getByRole("button", { name: /^Finalize/ }).click();
    await till.getByText("Cart is empty").waitFor();

    const [order] = await suite.root.collection("orders").getFullList();
    expect(order).toMatchObject({
      total: 20.35,
      payment_status: "paid",
      payment_method: "Split",
      status: "sent_to_kitchen",
    });
    const tenders = await suite.root
      .collection("cash_transactions")
      .getFullList({ filter: `related_order_id = "${order.id}"`, sort: "amount" });
    expect(tenders.map((m) => [m.payment_method, m.amount, m.register_id])).toEqual([
      ["cash", 10, registerId],
      ["card", 10.35, registerId],
    ]);

    // The kitchen finishes the paid takeaway: it leaves the kitchen, ready until its hand-over,
    // and the hand-over completes it.
    const newColumn = other.getByTestId("kds-new");
    await newColumn.getByText(order.order_number).waitFor();
    await newColumn.getByRole("button", { name: "Start", exact: true }).click();
    const preparing = other.getByTestId("kds-preparing");
    await preparing.getByText(order.order_number).waitFor();
    await preparing.getByRole("button", { name: "Ready", exact: true }).click();
    await expect
      .poll(async () => (await suite.root.collection("orders").getOne(order.id)).status)
      .toBe("ready");
    await preparing.getByText(order.order_number).waitFor({ state: "detached" });
    await second.goto("/pickup");
    await second.shown("text=Pickup Station");
    const pickupCard = other.locator(`[data-order-id="${order.id}"]`);
    await pickupCard.getByRole("button", { name: "Handoff", exact: true }).click();
    await toastText(other, "Pickup Confirmed");
    await pickupCard.waitFor({ state: "detached" });
    await expect
      .poll(async () => (await suite.root.collection("orders").getOne(order.id)).status)
      .toBe("completed");
    await second.goto("/orders");
    await second.shown('[data-testid="orders-page"]');
    await other.getByTestId("count-completed").filter({ hasText: "1" }).waitFor();

    // The count: 100.00 float and 10.00 of cash; the card's 10.35 is not in the drawer.
    await owner.goto("/dashboard");
    await openShiftDialog(till);
    await shiftDialog(till).getByRole("heading", { name: "Cash Status" }).waitFor();
    await expect
      .poll(() => till.getByTestId("shift-summary").innerText())
      .toMatch(/Cash Sales\s*\D*10\.00[\s\S]*Expected Cash\s*\D*110\.00/);
    await till.getByTestId("shift-close-open").click();
    await till.locator('[name="shift-counted-cash"]').fill("110");
    await expect(till.getByTestId("shift-difference").innerText()).resolves.toMatch(/^\D*0\.00/);
    await till.getByTestId("shift-close-submit").click();
    const z = printedTexts(decodeEscPos(await printer.nextJob()));
    expect(z.some((l) => /^Expected Cash\s+\D*110\.00\D*$/.test(l))).toBe(true);
    expect(z.some((l) => /^Actual Cash \.+ \D*110\.00\D*$/.test(l))).toBe(true);
    expect(z.some((l) => /^Difference \.+ \D*0\.00\D*$/.test(l))).toBe(true);
    const [closed] = await suite.root.collection("cash_sessions").getFullList();
    expect(closed).toMatchObject({ expected: 110, counted: 110, difference: 0 });

    // The report: each method shows its tenders, the pizza is sold with its add-on.
    await owner.goto("/reports");
    // Not `shown`: the till logged a save its kitchen send overtook, which it wrote again.
    await till.getByTestId("reports-page").waitFor();
    await totalSales(till).getByText("20.35").waitFor();
    // The closure opens with the register's cash at the day's start: 100.00 and 10.00 of cash.
    await till.getByTestId("calculate-net").click();
    const net = till.getByTestId("net-calculation");
    await expect.poll(() => net.getByTestId("opening-cash").inputValue()).toBe("100");
    await net.getByTestId("closing-cash").fill("110");
    await expect.poll(() => net.getByTestId("net-expected").innerText()).toMatch(/110\.00/);
    await expect(net.getByTestId("net-difference").innerText()).resolves.toMatch(
      /Écart\)\s+0\.00\D*$/,
    );
    await net.getByTestId("save-closure").click();
    await net.waitFor({ state: "hidden" });
    const [closure] = await suite.root.collection("zreport_snapshots").getFullList();
    expect(closure).toMatchObject({
      opening_cash: 100,
      closing_cash: 110,
      expected_cash: 110,
      difference: 0,
    });
    await filterMethods(till, "Cash");
    await totalSales(till).getByText("10.00").waitFor();
    await filterMethods(till, "Card");
    await totalSales(till).getByText("10.35").waitFor();
    await filterMethods(till, "All Methods");
    await totalSales(till).getByText("20.35").waitFor();
    const products = till.getByTestId("products-sold");
    await products.getByText("Margherita").waitFor();
    await expect(products.innerText()).resolves.toMatch(/Margherita[\s\S]*15\.35/);

    // The second terminal sells a cola while the report is open: the report follows.
    await openTill(second);
    await product(other, "Cola").click();
    await other.getByTestId("cart-line").filter({ hasText: "Cola" }).waitFor();
    await other.getByTestId("cart-pay").click();
    await other
      .getByRole("dialog")
      .getByRole("button", { name: /^Finalize/ })
      .click();
    await other.getByText("Cart is empty").waitFor();
    await totalSales(till).getByText("22.85").waitFor();

    await till.getByTestId("print-z").click();
    const report = printedTexts(decodeEscPos(await printer.nextJob()));
    const cola = report.findIndex((l) => /^Cola \.+ 7\.50\D*$/.test(l));
    expect(cola, report.join("\n")).toBeGreaterThan(0);
    expect(report[cola + 1]).toMatch(/^3 x 2\.50/);
    // The Z report's drawer opens with the float once; the second terminal's cola was cash.
    expect(report.some((l) => /^Opening Cash \.+ \D*100\.00\D*$/.test(l))).toBe(true);
    expect(report.some((l) => /^Expected Cash[\s.]+\D*112\.50\D*$/.test(l))).toBe(true);
  }, 240_000);
});
