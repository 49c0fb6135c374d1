// A cashier's payment ends on a screen that says it went through: the amount paid, each tender,
// the change due in large type after cash and whether the receipt printed; in English it stays
// until dismissed, in Arabic it closes by itself as the terminal's settings say. The product's
// option dialog writes money as every other screen does.
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, describe, expect, it } from "vitest";
import { browserSuite } from "./browserSuite";
import { switchLanguage } from "./harness";
import { forwardTcpPrinting, startLoopbackPrinter, type LoopbackPrinter } from "./loopbackPrinter";
import { createMember, openTillTerminal } from "./session";

const OUT = process.env.QUENZO_E2E_OUT ?? tmpdir();
const ADMIN = { name: "owner", password: "owner-password-1" };
const CASHIER = { name: "cashier", password: "cashier-password-1" };

let printer: LoopbackPrinter;
let karimId = "";
const suite = browserSuite({
  admin: ADMIN,
  seed: async (root) => {
    const mains = await root
      .collection("categories")
      .create({ name: "Mains", icon: "Soup", is_active: true, sort_order: 0 });
    await root
      .collection("products")
      .create({ name: "Couscous", price: 850, category: mains.id, is_active: true });
    await root.collection("products").create({
      name: "Tajine",
      price: 900,
      category: mains.id,
      is_active: true,
      variants: [{ id: "v-royal", name: "Royal", price: 1200 }],
      addons: [{ id: "a-olives", name: "Olives", price: 50 }],
    });
    await root
      .collection("cash_registers")
      .create({ name: "Front", initial_balance: 0, is_active: true });
    await createMember(root, CASHIER, "cashier");
    karimId = (
      await root
        .collection("customers")
        .create({ name: "Karim Haddad", phone: "0555987654", is_active: true })
    ).id;
    printer = await startLoopbackPrinter();
  },
});
afterAll(() => printer?.close());

/** The cashier's till on a terminal with a network receipt printer and these preferences. */
const cashierTill = (local: Record<string, unknown>) =>
  openTillTerminal(
    suite.browser,
    suite.server.url,
    CASHIER,
    {
      escposPrinterType: "network",
      networkPrinterHost: "127.0.0.1",
      networkPrinterPort: printer.port,
      ...local,
    },
    forwardTcpPrinting,
    { quenzo_default_printer: JSON.stringify({ autoPrintAfterPayment: true }) },
  );

/** One Couscous (850.00) paid with 1000 typed on the keypad; `finalize` is the button's text. */
async function payThousandInCash(page: Page, finalize: RegExp) {
  await page.locator('[data-testid="till-product"]', { hasText: "Couscous" }).click();
  await page.getByTestId("cart-pay").click();
  const dialog = page.getByRole("dialog");
  for (const key of ["1", "0", "0", "0"])
    await dialog.getByRole("button", { name: key, exact: true }).click();
  await dialog.getByRole("button", { name: finalize }).click();
  return page.getByTestId("payment-success");
}

const textOf = async (page: Page, testId: string) =>
  (await page.getByTestId(testId).innerText()).replace(/\s+/g, " ").trim();

describe("payment success", () => {
  it("shows the cashier the change due, the tender and the printed receipt until dismissed", async () => {
    const page = await cashierTill({ changeDueHideDuration: 30_000 });
    const success = await payThousandInCash(page, /^Finalize/);
    await success.getByText("Payment complete").waitFor();
    expect(await textOf(page, "payment-success-change")).toBe("Change due 150.00 DA");
    // The cash line is what was handed over; the server gives the change and stores both.
    expect(await textOf(page, "payment-success-figures")).toBe(
      "Amount paid 850.00 DA Cash 1000.00 DA Change 150.00 DA",
    );
    const [order] = await suite.root.collection("orders").getFullList({ sort: "-created" });
    expect(order).toMatchObject({ total: 850, cash_tendered: 1000, change_given: 150 });
    await success.getByText("Receipt printed").waitFor();
    await page.screenshot({ path: join(OUT, "payment-success-en.png") });

    // Not closed by itself: it waits for the cashier.
    await page.waitForTimeout(1500);
    expect(await success.isVisible()).toBe(true);
    await success.getByRole("button", { name: "Next order" }).click();
    await success.waitFor({ state: "detached" });
    await page.getByText("Cart is empty").waitFor();
    await page.close();
  }, 90_000);

  it("closes by itself in Arabic once the change due has shown", async () => {
    const page = await cashierTill({
      // Long enough for a loaded machine to read each stage before the next.
      changeDueHideDuration: 3000,
      autoCloseModal: true,
      autoCloseDuration: 10000,
    });
    await switchLanguage(page, "ar");
    await page.getByTestId("till-product").first().waitFor();
    const success = await payThousandInCash(page, /^إتمام/);
    await success.getByText("تم الدفع").waitFor();
    expect(await textOf(page, "payment-success-change")).toBe("الباقي للزبون 150.00 DA");
    expect(await page.evaluate(() => document.documentElement.dir)).toBe("rtl");
    await page.screenshot({ path: join(OUT, "payment-success-ar.png") });
    // The large figure goes after its three seconds; the line in the list stays until the screen closes.
    await page.getByTestId("payment-success-change").waitFor({ state: "detached" });
    expect(await textOf(page, "payment-success-figures")).toContain("150.00 DA");
    await success.waitFor({ state: "detached", timeout: 20_000 });
    await page.getByText("السلة فارغة").waitFor();
    await page.close();
  }, 90_000);
});

describe("money in the product's option dialog", () => {
  it.each([
    ["en", "Standard"],
    ["ar", "عادي"],
  ])(
    "reads amount then symbol in %s",
    async (language, standard) => {
      const page = await cashierTill({});
      if (language !== "en") {
        await switchLanguage(page, language);
        await page.getByTestId("till-product").first().waitFor();
      }
      await page.locator('[data-testid="till-product"]', { hasText: "Tajine" }).click();
      const options = page.getByTestId("product-modal");
      const option = (name: string) => options.getByRole("button", { name: new RegExp(name) });
      expect(await option(standard).innerText()).toMatch(/900\.00 DA$/);
      await option("Royal").click();
      await option("Olives").click();
      expect(await option("Olives").innerText()).toMatch(/\+50\.00 DA$/);
      expect(await options.getByTestId("product-modal-total").innerText()).toBe("1250.00 DA");
      await page.screenshot({ path: join(OUT, `product-options-${language}.png`) });
      await page.close();
    },
    90_000,
  );
});

describe("the chosen customer", () => {
  it("follows a change made elsewhere: credit switched on shows in the payment dialog", async () => {
    const page = await cashierTill({});
    await page.locator('[data-testid="till-product"]', { hasText: "Couscous" }).click();
    await page.getByTestId("cart-customer").click();
    const picker = page.getByTestId("customer-picker");
    await picker.getByTestId("customer-search").fill("98765");
    await picker.getByTestId("customer-option").filter({ hasText: "Karim Haddad" }).click();
    await page.getByTestId("cart-customer-name").filter({ hasText: "Karim Haddad" }).waitFor();
    await page.getByTestId("cart-pay").click();
    const dialog = page.getByRole("dialog");
    await dialog.getByText("No Credit Enabled").waitFor();
    await dialog.getByRole("button", { name: "Cancel" }).click();
    await dialog.waitFor({ state: "detached" });

    await suite.root
      .collection("customers")
      .update(karimId, { enable_credit: true, credit_limit: 5000 });
    await expect
      .poll(async () => {
        await page.getByTestId("cart-pay").click();
        const shown = await dialog
          .getByRole("button", { name: /Term Payment/ })
          .isVisible()
          .catch(() => false);
        if (!shown) {
          await dialog.getByRole("button", { name: "Cancel" }).click();
          await dialog.waitFor({ state: "detached" });
        }
        return shown;
      })
      .toBe(true);
    expect(await dialog.getByText("No Credit Enabled").count()).toBe(0);
    await page.close();
  }, 90_000);
});
