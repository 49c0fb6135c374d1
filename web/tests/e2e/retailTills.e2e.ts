// Two retail tills on one data server: each sells while the other keeps its catalogue index by
// the changes it hears, never reading the whole index again; the stock the data server keeps
// counts every sale of both, and a price changed and a product added in the back office reach
// both tills' scans.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { CATALOG_INDEX_ROUTE } from "../../erp/catalogApi";
import { browserSuite, toastText } from "./browserSuite";
import { openingStock } from "./dataServer";

const ADMIN = { name: "shopkeeper", password: "shop-password-1" };
const ids = { product: "pretailtills001", variant: "vretailtills001" };

const suite = browserSuite({
  admin: ADMIN,
  seed: async (root) => {
    const settings = (await root.collection("settings").getFullList())[0];
    await root.collection("settings").update(settings.id, { erpEnabled: true });
    await root
      .collection("cash_registers")
      .create({ name: "Front", initial_balance: 0, is_active: true, accept: ["cash"] });
    await root.collection("erp_products").create({ id: ids.product, name: "Trail sock" });
    await root
      .collection("erp_variants")
      .create({ id: ids.variant, product_id: ids.product, name: "Default", price: 4 });
    await root.collection("erp_barcodes").create({ barcode: "SOCK-1", variant_id: ids.variant });
    await openingStock(root, ids.variant);
  },
});

async function scan(page: Page, code: string) {
  const field = page.getByTestId("scan-field");
  await field.fill(code);
  await field.press("Enter");
}

/** Scans `code` until the till's index holds it at `price` (as the line shows it), then clears. */
async function scansAt(page: Page, code: string, price: string) {
  await expect
    .poll(
      async () => {
        await page.keyboard.press("Escape");
        await page.getByTestId("cart-empty").waitFor();
        await scan(page, code);
        return page
          .getByTestId("line-price")
          .textContent({ timeout: 2_000 })
          .catch(() => null);
      },
      { timeout: 30_000, interval: 200 },
    )
    .toContain(price);
  await page.keyboard.press("Escape");
  await page.getByTestId("cart-empty").waitFor();
}

async function sell(page: Page, code: string, times: number) {
  for (let n = 1; n <= times; n++) {
    await scan(page, code);
    await page
      .getByTestId("line-qty")
      .filter({ hasText: String(n) })
      .waitFor();
  }
  await page.getByTestId("till-pay").click();
  const sheet = page.getByRole("dialog");
  await sheet.getByRole("button", { name: "Exact" }).click();
  await sheet.getByRole("button", { name: "Finalize" }).click();
  await toastText(page, "completed");
  await page.getByTestId("cart-empty").waitFor();
}

const stock = async () => (await suite.root.collection("erp_variants").getOne(ids.variant)).stock;

describe("two retail tills", () => {
  it(
    "sell from one catalogue that each keeps by the changes it hears",
    { timeout: 180_000 },
    async () => {
      const tills: Page[] = [];
      const indexReads = [0, 0];
      for (const n of [0, 1]) {
        const { page, goto, shown } = await suite.signIn();
        await goto("/erp/pos");
        await shown('[data-testid="retail-till"]');
        await scansAt(page, "SOCK-1", "4.00");
        page.on("request", (request) => {
          if (new URL(request.url()).pathname === CATALOG_INDEX_ROUTE) indexReads[n]++;
        });
        tills.push(page);
      }
      const [first, second] = tills;

      await sell(first, "SOCK-1", 2);
      await sell(second, "SOCK-1", 1);
      await sell(first, "SOCK-1", 1);
      await expect.poll(stock, { timeout: 10_000 }).toBe(6);

      // The back office changes the price and adds a product: both tills sell them as they are.
      await suite.root.collection("erp_variants").update(ids.variant, { price: 4.5 });
      const hat = await suite.root.collection("erp_products").create({ name: "Wool hat" });
      const hatVariant = await suite.root
        .collection("erp_variants")
        .create({ product_id: hat.id, name: "Default", price: 12 });
      await suite.root
        .collection("erp_barcodes")
        .create({ barcode: "HAT-1", variant_id: hatVariant.id });
      for (const page of tills) {
        await scansAt(page, "SOCK-1", "4.50");
        await scansAt(page, "HAT-1", "12.00");
      }
      // The data server prices each sale again and refuses a total that differs from its own.
      await sell(second, "SOCK-1", 2);
      await sell(first, "HAT-1", 1);
      await expect.poll(stock, { timeout: 10_000 }).toBe(4);
      expect((await suite.root.collection("erp_variants").getOne(hatVariant.id)).stock).toBe(-1);

      expect(indexReads).toEqual([0, 0]);
      await Promise.all(tills.map((page) => page.context().close()));
    },
  );
});
