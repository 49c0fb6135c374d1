// The retail catalogue on its main path in a plain browser against our own data server: the
// ERP is switched on, a product gets a variant, opening stock and a barcode, the workspace
// finds it, the till sells it by scan for cash (a lost answer, Escape, no printer) and parks and
// resumes a basket, a used category keeps itself, and switching the ERP off sends the retail pages back to the restaurant till.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { browserSuite, toastText } from "./browserSuite";
import { openingStock } from "./dataServer";

const ADMIN = { name: "shopkeeper", password: "shop-password-1" };

const suite = browserSuite({ admin: ADMIN });

const settings = async () => (await suite.root.collection("settings").getFullList())[0];
const byName = (collection: string, name: string) =>
  suite.root.collection(collection).getFirstListItem(suite.root.filter("name = {:name}", { name }));

async function until<T>(read: () => Promise<T>, ok: (v: T) => boolean): Promise<T> {
  for (let i = 0; i < 50; i++) {
    const v = await read();
    if (ok(v)) return v;
    await new Promise((r) => setTimeout(r, 200));
  }
  return read();
}

async function scan(page: Page, code: string) {
  const field = page.getByTestId("scan-field");
  await field.fill(code);
  await field.press("Enter");
}

async function payCash(page: Page) {
  await page.getByTestId("till-pay").click();
  const sheet = page.getByRole("dialog");
  await sheet.getByRole("button", { name: "Exact" }).click();
  await sheet.getByRole("button", { name: "Finalize" }).click();
}

describe("retail catalogue and till", () => {
  it(
    "sells a scanned product once, parks and resumes, and follows the ERP switch",
    { timeout: 180_000 },
    async () => {
      const { page, goto, shown } = await suite.signIn();
      const register = await suite.root
        .collection("cash_registers")
        .create({ name: "Front", initial_balance: 0, is_active: true, accept: ["cash", "card"] });

      await goto("/settings/erp");
      await shown('[data-testid="erp-settings"]');
      await page.getByTestId("erp-switch").click();
      await shown('[data-testid="erp-activated-at"]');
      expect((await until(settings, (s) => s.erpEnabled === true)).erpActivatedAt).not.toBe("");

      await goto("/erp/categories");
      await shown('[data-testid="erp-categories"]');
      await page.getByTestId("category-new-name").fill("Shoes");
      await page.getByTestId("category-add").click();
      await page.locator('[data-testid="category-row"]', { hasText: "Shoes" }).waitFor();

      await goto("/erp/products");
      await shown('[data-testid="product-workspace"]');
      await page.getByTestId("workspace-new").click();
      const editor = page.getByTestId("erp-product-editor");
      await page.getByTestId("editor-product-name").fill("Trail shoe");
      await editor.getByRole("combobox", { name: "Category" }).click();
      await page.getByRole("option", { name: "Shoes" }).click();
      await page.getByTestId("editor-product-save").click();
      await toastText(page, "Product created — now add its variants");
      await editor.getByRole("tab", { name: "Variants" }).click();
      await page.getByTestId("variant-add").click();
      await page.getByTestId("variant-card").waitFor();
      await page.getByTestId("variant-price").fill("25");
      await page.getByTestId("variant-cost").fill("10");
      await page.getByTestId("variant-opening").fill("5");
      await page.getByTestId("variant-save").click();
      await toastText(page, "Variant saved");
      await page.getByTestId("variant-stock").filter({ hasText: "Stock: 5" }).waitFor();
      await editor.getByRole("tab", { name: "Barcodes" }).click();
      await page.getByTestId("barcode-code").fill("TS-001");
      await page.getByTestId("barcode-add").click();
      await page.locator('[data-testid="barcode-row"]', { hasText: "TS-001" }).waitFor();
      await page.keyboard.press("Escape");
      await editor.waitFor({ state: "detached" });

      const product = await byName("erp_products", "Trail shoe");
      const variant = await suite.root
        .collection("erp_variants")
        .getFirstListItem(suite.root.filter("product_id = {:p}", { p: product.id }));
      expect([variant.name, variant.stock, variant.avg_cost]).toEqual(["Default", 5, 10]);

      await page.getByTestId("workspace-search").fill("trail");
      await page.locator('[data-testid="workspace-row"]', { hasText: "Trail shoe" }).waitFor();
      await page.getByTestId("workspace-shown").filter({ hasText: "1 shown" }).waitFor();

      // A header dragged onto another takes its place, and the order is kept for the member.
      const headers = () =>
        page
          .getByTestId("workspace-header")
          .evaluateAll((els) => els.map((e) => e.getAttribute("data-column")));
      const order = await headers();
      const header = (key: string) =>
        page.locator(`[data-testid="workspace-header"][data-column="${key}"]`).boundingBox();
      const from = (await header("price"))!;
      const to = (await header("sku"))!;
      await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
      await page.mouse.down();
      await page.mouse.move(to.x + to.width / 2, to.y + to.height / 2, { steps: 12 });
      await page.mouse.up();
      const visible = ["image", ...order];
      const moved = visible.filter((k) => k !== "price");
      moved.splice(visible.indexOf("sku"), 0, "price");
      expect(await headers()).toEqual(moved.slice(1));
      const prefs = await until(
        () =>
          suite.root.collection("erp_user_prefs").getFullList({ filter: 'key = "products.view"' }),
        (list) => list[0]?.value?.visibleColumns?.indexOf("price") === moved.indexOf("price"),
      );
      expect(prefs[0].value.visibleColumns).toEqual(moved);

      // The checkout's keys, and any count of a print written on a sale.
      const checkoutKeys: string[] = [];
      const saleUpdates: string[] = [];
      page.on("request", (request) => {
        // The checkout itself, not the question whether a lost one landed.
        if (new URL(request.url()).pathname === "/api/erp/checkout")
          checkoutKeys.push(request.postDataJSON().clientKey);
        if (request.method() === "PATCH" && request.url().includes("/erp_sales/records/"))
          saleUpdates.push(request.url());
      });
      await goto("/erp/pos");
      await shown('[data-testid="retail-till"]');
      await scan(page, "TS-001");
      await scan(page, " ts-001 ");
      await page.getByTestId("line-qty").filter({ hasText: "2" }).waitFor();
      await scan(page, "nothing-here");
      await page
        .getByTestId("scan-hint")
        .filter({ hasText: 'No match for "nothing-here"' })
        .waitFor();
      await payCash(page);
      await toastText(page, "completed");
      await page.getByTestId("cart-empty").waitFor();
      expect(
        (
          await until(
            () => suite.root.collection("erp_variants").getOne(variant.id),
            (v) => v.stock === 3,
          )
        ).stock,
      ).toBe(3);
      expect(
        (await suite.root.collection("cash_registers").getOne(register.id)).current_balance,
      ).toBe(50);
      // No receipt printer on this terminal: nothing printed, so nothing counted.
      const sold = await suite.root
        .collection("erp_sales")
        .getFirstListItem('status = "completed"');
      expect(sold.print_count || 0).toBe(0);
      expect(saleUpdates).toEqual([]);

      // Delete with no line selected leaves the scan field's text alone.
      const field = page.getByTestId("scan-field");
      await field.fill("TS-001");
      await field.press("Home");
      await field.press("Delete");
      expect(await field.inputValue()).toBe("TS-001");
      await field.fill("");

      // A lost answer keeps the sale's key; Escape starts a new sale with a new one.
      await page.route("**/api/erp/checkout", (route) => route.abort(), { times: 1 });
      await scan(page, "TS-001");
      await payCash(page);
      await toastText(page, "The server did not answer");
      await page.keyboard.press("Escape");
      await page.getByRole("dialog").waitFor({ state: "detached" });
      await page.keyboard.press("Escape");
      await page.getByTestId("cart-empty").waitFor();
      await scan(page, "TS-001");
      await payCash(page);
      await page.getByTestId("cart-empty").waitFor();
      expect(checkoutKeys).toHaveLength(3);
      expect(checkoutKeys[2]).not.toBe(checkoutKeys[1]);
      expect(
        (
          await until(
            () => suite.root.collection("cash_registers").getOne(register.id),
            (r) => r.current_balance === 75,
          )
        ).current_balance,
      ).toBe(75);

      await scan(page, "TS-001");
      await page.keyboard.press("F8");
      await page.getByTestId("hold-label").fill("blue coat");
      await page.getByTestId("hold-park").click();
      await toastText(page, "Sale held");
      await page.getByTestId("cart-empty").waitFor();
      await page.keyboard.press("F9");
      await page
        .locator('[data-testid="held-sale"]', { hasText: "blue coat" })
        .getByTestId("held-resume")
        .click();
      await page.getByTestId("cart-line").waitFor();
      await payCash(page);
      await page.getByTestId("cart-empty").waitFor();
      const held = await until(
        () => suite.root.collection("erp_sales").getFirstListItem('suspended_label = "blue coat"'),
        (s) => s.status === "completed",
      );
      expect([held.status, typeof held.sale_number]).toEqual(["completed", "number"]);
      expect(
        (await suite.root.collection("cash_registers").getOne(register.id)).current_balance,
      ).toBe(100);

      await goto("/erp/categories");
      await page
        .locator('[data-testid="category-row"]', { hasText: "Shoes" })
        .getByRole("button", { name: "Delete" })
        .click();
      await toastText(page, "This category cannot be deleted because products use it");
      expect((await byName("erp_categories", "Shoes")).id).toBeTruthy();

      await suite.root.collection("settings").update((await settings()).id, { erpEnabled: false });
      await goto("/erp/pos");
      await page.waitForURL((url) => url.pathname === "/pos", { timeout: 10_000 });
    },
  );

  it(
    "follows catalogue changes made on another terminal and shows a sale whose answer was lost",
    { timeout: 180_000 },
    async () => {
      await suite.root.collection("settings").update((await settings()).id, { erpEnabled: true });
      const shelf = async (name: string, code: string, price: number) => {
        const product = await suite.root.collection("erp_products").create({ name });
        const variant = await suite.root
          .collection("erp_variants")
          .create({ product_id: product.id, name: "Default", price });
        await openingStock(suite.root, variant.id);
        await suite.root
          .collection("erp_barcodes")
          .create({ barcode: code, variant_id: variant.id, pack_qty: 1, pack_price: 0 });
        return variant;
      };
      const scarf = await shelf("Wool scarf", "SC-100", 10);

      const { page, goto, shown } = await suite.signIn();
      await goto("/erp/pos");
      await shown('[data-testid="retail-till"]');
      await page.getByTestId("cart-empty").waitFor();

      // A price changed on another terminal while the line is in the cart: the refusal names
      // the line, and taking the new price sells it.
      await scan(page, "SC-100");
      await page.getByTestId("cart-line").waitFor();
      await suite.root.collection("erp_variants").update(scarf.id, { price: 12 });
      await payCash(page);
      await toastText(page, "A price changed in the catalogue");
      await page.getByTestId("take-new-prices").click();
      await payCash(page);
      await toastText(page, "completed");
      await page.getByTestId("cart-empty").waitFor();
      const paid = async () =>
        (await suite.root.collection("erp_sales").getFullList({ filter: 'status = "completed"' }))
          .map((sale) => sale.total)
          .filter((total) => total === 12 || total === 20)
          .sort();
      expect(await paid()).toEqual([12]);

      // A product added on another terminal scans without a reload.
      await shelf("Silk tie", "TIE-7", 20);
      for (let i = 0; i < 50; i++) {
        await scan(page, "TIE-7");
        if (await page.getByTestId("cart-line").count()) break;
        await new Promise((r) => setTimeout(r, 200));
      }
      await page.getByTestId("cart-line").waitFor();

      // The sale lands but its answer is lost: the till asks by the key and shows that sale
      // instead of asking to pay again.
      await page.route(
        "**/api/erp/checkout",
        async (route) => {
          await route.fetch();
          await route.abort();
        },
        { times: 1 },
      );
      await payCash(page);
      await toastText(page, "completed");
      await page.getByTestId("cart-empty").waitFor();
      expect(await paid()).toEqual([12, 20]);
    },
  );
});
