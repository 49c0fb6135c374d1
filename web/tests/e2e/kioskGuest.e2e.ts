// A kiosk guest whose ticket printer is down still ends on the thank-you screen with their order
// number and reads no printer's error; the cashier approving kiosk orders reads each line's
// variant, add-ons and note. In English and in Arabic.
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { browserSuite } from "./browserSuite";
import { drinksCategory } from "./dataServer";
import { switchLanguage } from "./harness";
import {
  createKioskAndCashier,
  openKioskTerminal,
  openTillTerminal,
  type Account,
} from "./session";

const OUT = process.env.QUENZO_E2E_OUT ?? tmpdir();
const KIOSK: Account = { name: "kiosk", password: "kiosk-password-1" };
const CASHIER: Account = { name: "cashier", password: "cashier-password-1" };
const PRINTER_DOWN =
  "Print failed: Host is down (IPP status 0x0502); no other printer is installed";

const suite = browserSuite({
  seed: async (root) => {
    await createKioskAndCashier(root, KIOSK, CASHIER);
    const drinks = await drinksCategory(root);
    await root.collection("products").create({
      name: "Fresh Juice",
      price: 300,
      category: drinks.id,
      is_active: true,
      variants: [{ id: "v-large", name: "Large", price: 450 }],
    });
  },
});

// After the stand-in's own script: every print the host is asked for fails as a dead network
// printer does; the attempts are counted.
function printersDown(reason: string) {
  const w = window as unknown as {
    __QUENZO__: { invoke: (c: string, a?: unknown) => unknown };
    __printAttempts: number;
  };
  const answer = w.__QUENZO__.invoke;
  w.__printAttempts = 0;
  w.__QUENZO__.invoke = (command, args) => {
    if (!command.startsWith("plugin:printer|print")) return answer(command, args);
    w.__printAttempts += 1;
    return Promise.reject(reason);
  };
}

/** The kiosk's account on a terminal whose printer is down, at the start screen. */
function kioskWithPrinterDown(): Promise<Page> {
  return openKioskTerminal(suite.browser, suite.server.url, KIOSK, (context) =>
    context.addInitScript(printersDown, PRINTER_DOWN),
  );
}

const toasts = (page: Page) => page.locator('[data-testid="toaster"] [role="status"]');

describe("kiosk guest", () => {
  it.each([
    ["en", "Thank You!", "Order Number"],
    ["ar", "شكراً لك!", "رقم الطلب"],
  ])(
    "in %s, orders a Large juice and reads no printer's error",
    async (language, thanks, label) => {
      const page = await kioskWithPrinterDown();
      await page.getByTestId(`kiosk-language-${language}`).click();
      await page.getByTestId("kiosk-start").click();
      await page.getByTestId("kiosk-type-takeaway").click();
      await page.locator('[data-testid^="kiosk-product-"]', { hasText: "Fresh Juice" }).click();
      await page.locator(".kiosk-option", { hasText: "Large" }).click();
      await page.getByTestId("kiosk-add").click();
      await page.getByTestId("kiosk-review").click();
      await page.getByTestId("kiosk-confirm").click();

      const screen = page.getByTestId("kiosk-thanks");
      await screen.waitFor();
      await expect
        .poll(() =>
          page.evaluate(() => (window as unknown as { __printAttempts: number }).__printAttempts),
        )
        .toBeGreaterThan(0);
      // Time for a failure notice to have shown, were there one.
      await page.waitForTimeout(1500);
      expect(await toasts(page).count()).toBe(0);
      const shownText = await page.locator("body").innerText();
      for (const technical of ["Print", "IPP", "Host is down", "Error"])
        expect(shownText).not.toContain(technical);
      await screen.getByText(thanks).waitFor();
      await screen.getByText(label).waitFor();
      expect(await page.getByTestId("kiosk-order-number").innerText()).toMatch(/#K000[12]$/);
      expect(await page.getByTestId("kiosk-page").getAttribute("dir")).toBe(
        language === "ar" ? "rtl" : "ltr",
      );
      await page.screenshot({ path: join(OUT, `kiosk-printer-down-${language}.png`) });
      await page.context().close();
    },
    90_000,
  );
});

describe("kiosk approval at the till", () => {
  it.each([
    ["en", ["Variant: Large", "Add-on: Mint", "Note: no ice"]],
    ["ar", ["النوع: Large", "إضافة: Mint", "ملاحظة: no ice"]],
  ])(
    "in %s, shows each line's variant, add-ons and note",
    async (language, details) => {
      const number = `K-${language}`;
      await suite.root.collection("kiosk_orders").create({
        kiosk_order_number: number,
        status: "pending",
        order_type: "takeaway",
        timestamp: new Date().toISOString(),
        total: 500,
        items: [
          {
            cartId: "l1",
            productId: "p1",
            name: "Fresh Juice",
            quantity: 1,
            basePrice: 450,
            totalPrice: 500,
            selectedVariant: { id: "v-large", name: "Large", price: 450 },
            selectedAddons: [{ id: "mint", name: "Mint", price: 50 }],
            note: "no ice",
          },
        ],
      });
      const page = await openTillTerminal(suite.browser, suite.server.url, CASHIER);
      if (language !== "en") {
        await switchLanguage(page, language);
        await page.getByTestId("till-product").first().waitFor();
      }
      await page.getByTestId("cart-kiosk-orders").click();
      const dialog = page.getByTestId("kiosk-orders-dialog");
      const line = dialog
        .locator('[data-testid^="kiosk-order-"]', { hasText: number })
        .getByTestId("kiosk-order-line");
      await line.waitFor();
      const text = (await line.innerText()).split("\n").map((part) => part.trim());
      expect(text).toEqual(["1x Fresh Juice", "500.00 DA", ...details]);
      await page.screenshot({ path: join(OUT, `kiosk-approval-lines-${language}.png`) });
      await page.close();
    },
    90_000,
  );
});
