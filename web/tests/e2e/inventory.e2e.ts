// The stock screens in a plain browser against our own data server: an administrator creates an
// ingredient with opening stock, corrects it, wastes some, counts it, exports a report, receives
// from a new supplier with a payment, cancels the receipt, and pays and voids on the supplier's
// account; the register and the stock stay exact throughout. A dish with a recipe sold at the
// till takes its ingredients once.
import { readFile } from "node:fs/promises";
import { describe, expect, it } from "vitest";
import { browserSuite, toastText } from "./browserSuite";
import { hostCalls } from "./hostStandIn";
import { signInInHost } from "./session";

const ADMIN = { name: "stockist", password: "stock-password-1" };

let registerId: string;

const suite = browserSuite({
  admin: ADMIN,
  seed: async (root) => {
    const [settings] = await root.collection("settings").getFullList();
    await root.collection("settings").update(settings.id, { inventoryEnabled: true });
    registerId = (
      await root
        .collection("cash_registers")
        .create({ name: "Front", initial_balance: 500, is_active: true, accept: ["cash"] })
    ).id;
  },
});

const ingredientNamed = (name: string) =>
  suite.root
    .collection("ingredients")
    .getFirstListItem(suite.root.filter("name = {:name}", { name }));
const until = async (check: () => Promise<boolean>) => {
  for (let i = 0; i < 50 && !(await check()); i++) await new Promise((r) => setTimeout(r, 100));
};

// Each case walks several screens; a loaded machine needs more than the suite's default.
const WALK_MS = 150_000;

describe("inventory", () => {
  it(
    "keeps stock exact through opening stock, correction, waste, count and the report",
    async () => {
      const { page, goto, shown } = await suite.signIn();
      page.on("dialog", (d) => void d.accept());
      await goto("/inventory/ingredients");
      await shown('[data-testid="ingredients-page"]');
      await page.getByTestId("add-ingredient").first().click();
      await page.getByTestId("ingredient-name").fill("Flour");
      await page.getByTestId("ingredient-opening").fill("20");
      await page.getByTestId("ingredient-cost").fill("1.5");
      await page.getByTestId("ingredient-save").click();
      await toastText(page, "Ingredient saved.");
      const flour = await ingredientNamed("Flour");
      await until(async () => (await ingredientNamed("Flour")).stock === 20);
      expect((await ingredientNamed("Flour")).cost).toBe(1.5);

      await page.getByTestId("ingredient-stock").getByText("20").waitFor();
      await page.getByRole("button", { name: "Adjust Stock" }).click();
      await page.getByTestId("adjust-value").fill("18");
      await page.getByTestId("adjust-reason").fill("spilled");
      await page.getByTestId("adjust-save").click();
      await toastText(page, "Stock corrected.");
      await until(async () => (await ingredientNamed("Flour")).stock === 18);

      await goto("/inventory/waste");
      await shown('[data-testid="waste-page"]');
      await page.locator("#waste-ingredient").click();
      await page.getByRole("option", { name: /Flour/ }).click();
      await page.getByTestId("waste-qty").fill("3");
      await page.getByTestId("waste-record").click();
      await toastText(page, "Waste recorded.");
      await page.getByTestId("waste-history").getByText("Flour").waitFor();
      await until(async () => (await ingredientNamed("Flour")).stock === 15);

      await goto("/inventory/count");
      await shown('[data-testid="count-page"]');
      await page.getByTestId("count-physical").fill("abc");
      expect(await page.getByTestId("count-finalize").isDisabled()).toBe(true);
      await page.getByTestId("count-physical").fill("14");
      await page.getByTestId("count-finalize").click();
      await toastText(page, "Count finalized — adjustments applied.");
      expect((await ingredientNamed("Flour")).stock).toBe(14);

      await goto("/inventory");
      await shown('[data-testid="inventory-overview"]');
      await page.getByText("Recent Activity").waitFor();

      await goto("/inventory/reports");
      await shown('[data-testid="reports-page"]');
      await page.getByRole("button", { name: "Waste", exact: true }).click();
      await page.getByRole("cell", { name: "Flour" }).waitFor();
      const download = page.waitForEvent("download");
      await page.getByTestId("report-export").click();
      const file = await download;
      expect(file.suggestedFilename()).toMatch(/^inventory-waste-\d{8}\.csv$/);
      expect(await readFile((await file.path())!, "utf8")).toBe(
        '"Name","Qty","Value"\n"Flour","3","4.5"',
      );
      const moves = await suite.root
        .collection("stock_movements")
        .getFullList({ filter: suite.root.filter("ingredient_id = {:id}", { id: flour.id }) });
      expect(moves.map((m) => m.ref_type).sort()).toEqual(["count", "manual", "opening", "waste"]);
      await page.close();
    },
    WALK_MS,
  );

  it(
    "receives with a payment, cancels the receipt, and pays and voids on the supplier account",
    async () => {
      const { page, goto, shown } = await suite.signIn();
      page.on("dialog", (d) => void d.accept());
      await goto("/inventory/suppliers");
      await shown('[data-testid="suppliers-page"]');
      await page.getByTestId("add-supplier").click();
      await page.getByTestId("supplier-name").fill("Ben Ali");
      await page.getByTestId("supplier-save").click();
      await toastText(page, "Supplier saved.");
      const supplier = await suite.root
        .collection("suppliers")
        .getFirstListItem(suite.root.filter("name = {:n}", { n: "Ben Ali" }));

      await goto("/inventory/receive");
      await shown('[data-testid="receive-page"]');
      await page.locator("#receive-supplier").click();
      await page.getByRole("option", { name: "Ben Ali" }).click();
      // Keyed in without the mouse: "/" to the search, Enter to the quantity, Enter to the cost.
      await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
      await page.keyboard.press("/");
      expect(
        await page.getByTestId("quick-add").evaluate((el) => el === document.activeElement),
      ).toBe(true);
      await page.keyboard.type("Flour");
      await page.keyboard.press("Enter");
      await page.keyboard.type("10");
      await page.keyboard.press("Enter");
      await page.keyboard.type("2");
      expect(await page.getByTestId("line-qty").inputValue()).toBe("10");
      expect(await page.getByTestId("line-cost").inputValue()).toBe("2");
      // Ctrl+Delete takes a line away; the focus falls back to the search.
      await page.getByRole("button", { name: "Add empty row" }).click();
      await page.getByTestId("line-qty").nth(1).focus();
      await page.keyboard.press("Control+Delete");
      expect(await page.getByTestId("receive-line").count()).toBe(1);
      await page.getByTestId("receive-checkout-open").click();
      await shown('[data-testid="receive-checkout"]');
      await page.getByTestId("checkout-amount").fill("15");
      await page.getByTestId("checkout-confirm").click();
      await toastText(page, "Stock received.");
      const [receipt] = await suite.root
        .collection("stock_receipts")
        .getFullList({ filter: suite.root.filter("supplier_id = {:s}", { s: supplier.id }) });
      expect(receipt.total_value).toBe(20);
      expect((await ingredientNamed("Flour")).stock).toBe(24);
      expect(
        (await suite.root.collection("cash_registers").getOne(registerId)).current_balance,
      ).toBe(485);

      await page.getByTestId("receipt-card").first().waitFor();
      // On a phone the list stands below the form: "Edit" brings the loaded form into view.
      await page.setViewportSize({ width: 390, height: 700 });
      await page.getByTestId("receipt-edit").first().scrollIntoViewIfNeeded();
      await page.getByTestId("receipt-edit").first().click();
      await page.getByRole("heading", { name: "Edit Receipt" }).waitFor();
      await page.waitForFunction(() => {
        const top = document
          .querySelector('[data-testid="receive-form"]')!
          .getBoundingClientRect().top;
        return top >= 0 && top < window.innerHeight / 2;
      });
      await page.getByRole("button", { name: "Cancel edit" }).click();
      await page.setViewportSize({ width: 1280, height: 900 });
      await page.getByTestId("receipt-cancel").first().click();
      await page.getByRole("button", { name: "Cancel" }).last().click();
      await toastText(page, "Receipt cancelled.");
      expect((await ingredientNamed("Flour")).stock).toBe(14);

      await goto(`/inventory/suppliers/view?id=${supplier.id}`);
      await shown('[data-testid="supplier-account"]');
      // The cancelled purchase counts 0; the 15 paid stays as credit on account.
      await page
        .getByTestId("supplier-outstanding")
        .getByText(/15\.00/)
        .waitFor();
      await page.getByTestId("record-payment").click();
      await page.getByTestId("payment-amount").fill("5");
      await page.getByTestId("payment-save").click();
      await toastText(page, "Payment recorded.");
      expect(
        (await suite.root.collection("cash_registers").getOne(registerId)).current_balance,
      ).toBe(480);
      await page.getByRole("tab", { name: "Financial History" }).click();
      await page.getByTestId("payment-void").first().click();
      await toastText(page, "Payment voided.");
      await until(
        async () =>
          (await suite.root.collection("cash_registers").getOne(registerId)).current_balance !==
          480,
      );
      expect(
        (await suite.root.collection("cash_registers").getOne(registerId)).current_balance,
      ).toBe(485);

      // The filters narrow every tab: nothing was bought or paid by card.
      await page.getByRole("combobox", { name: "Method" }).click();
      await page.getByRole("option", { name: "Card" }).click();
      await page.getByText("No activity yet.").first().waitFor();
      expect(await page.getByTestId("ledger-row").count()).toBe(0);
      await page.getByRole("button", { name: "Clear", exact: true }).click();
      expect(await page.getByTestId("ledger-row").count()).toBe(3);
      await page.getByRole("tab", { name: "Overview" }).click();
      await page.getByTestId("payments-by-register").getByText("Front").waitFor();
      expect(await page.getByTestId("activity-row").count()).toBe(3);

      const download = page.waitForEvent("download");
      await page.getByTestId("statement-export").click();
      expect((await download).suggestedFilename()).toBe("supplier_Ben_Ali.csv");
      await page.close();
    },
    WALK_MS,
  );

  it(
    "prints a supplier's statement as a PDF through the host, never a frame of the page",
    async () => {
      const supplier = await suite.root
        .collection("suppliers")
        .create({ name: "Sheet Foods", is_active: true });
      const { page, goto, shown } = await signInInHost(suite.browser, suite.server.url, ADMIN);
      await goto(`/inventory/suppliers/view?id=${supplier.id}`);
      await shown('[data-testid="supplier-account"]');
      // No receipt printer serves statements here: the sheet goes to the system's printer.
      await page.getByTestId("statement-print").click();
      await toastText(page, "Print Complete");
      const calls = await hostCalls(page);
      const written = calls.filter((c) => c.command === "plugin:fs|write_file");
      expect(written.map((c) => String.fromCharCode(...c.head!))).toEqual(["%PDF-"]);
      expect(calls.filter((c) => c.command === "plugin:printer|print_pdf_or_choose")).toHaveLength(
        1,
      );
      await page.close();
    },
    WALK_MS,
  );

  it(
    "moves a recipe's ingredients once when the till sells the product",
    async () => {
      const cheese = await suite.root
        .collection("ingredients")
        .create({ name: "Cheddar", unit: "kg" });
      await suite.root.collection("stock_movements").create({
        ingredient_id: cheese.id,
        type: "adjustment",
        direction: "in",
        qty: 5,
        unit_cost: 8,
        ref_type: "opening",
      });
      const snacks = await suite.root
        .collection("categories")
        .create({ name: "Snacks", is_active: true });
      const toastie = await suite.root.collection("products").create({
        name: "Toastie",
        price: 6,
        category: snacks.id,
        is_active: true,
        track_inventory: true,
      });
      await suite.root.collection("recipe_links").create({
        owner_type: "product",
        owner_id: toastie.id,
        product_id: toastie.id,
        ingredient_id: cheese.id,
        qty: 0.05,
      });

      const page = await suite.open("/pos", '[data-testid="till-product"] >> nth=0');
      await page.locator('[data-testid="till-product"]', { hasText: "Toastie" }).click();
      await page.getByTestId("cart-line").filter({ hasText: "Toastie" }).first().waitFor();
      await page.getByTestId("cart-pay").click();
      const dialog = page.getByRole("dialog");
      for (const key of ["1", "0"])
        await dialog.getByRole("button", { name: key, exact: true }).click();
      await dialog.getByRole("button", { name: /^Finalize/ }).click();
      await page.getByText("Cart is empty").waitFor();

      const order = await suite.root
        .collection("orders")
        .getFirstListItem(suite.root.filter("status = 'completed' && total = 6"));
      const consumed = await suite.root.collection("stock_movements").getFullList({
        filter: suite.root.filter("ref_type = 'order' && ref_id = {:id}", { id: order.id }),
      });
      expect(consumed.map((m) => [m.type, m.direction, m.qty, m.value])).toEqual([
        ["consume", "out", 0.05, 0.4],
      ]);
      expect((await suite.root.collection("ingredients").getOne(cheese.id)).stock).toBe(4.95);
      await page.close();
    },
    WALK_MS,
  );

  it(
    "lists suppliers as cards on a narrow screen",
    async () => {
      await suite.root.collection("suppliers").create({ name: "Narrow Foods", is_active: true });
      const { page, goto, shown } = await suite.signIn({ viewport: { width: 390, height: 800 } });
      await goto("/inventory/suppliers");
      await shown('[data-testid="suppliers-page"]');
      await page
        .getByTestId("supplier-card")
        .first()
        // The narrow layout follows the window once the page has measured it.
        .waitFor({ timeout: 30_000 });
      expect(await page.getByTestId("supplier-row").count()).toBe(0);
      await page
        .getByTestId("suppliers-count")
        .getByText(/Suppliers$/)
        .waitFor();
      await page
        .getByTestId("supplier-card")
        .filter({ hasText: "Narrow Foods" })
        .getByText("Narrow Foods")
        .click();
      await shown('[data-testid="supplier-account"]');
      await page.close();
    },
    WALK_MS,
  );

  it(
    "saves a recipe from the product editor, replaced whole on a second save",
    async () => {
      await suite.root.collection("ingredients").create({ name: "Yeast", unit: "g" });
      const category = await suite.root
        .collection("categories")
        .create({ name: "Bakery", is_active: true });
      const bread = await suite.root.collection("products").create({
        name: "Bread",
        price: 3,
        category: category.id,
        is_active: true,
        track_inventory: true,
      });
      const { page, goto, shown } = await suite.signIn();
      await goto("/products");
      await shown('[data-testid="products-page"]');
      for (const qty of ["0.25", "0.3"]) {
        await page.getByRole("button", { name: "Edit Bread" }).first().click();
        const editor = page.getByTestId("product-editor");
        await page.getByRole("tab", { name: "Recipe" }).click();
        await shown('[data-testid="recipe-tab"]');
        if (qty === "0.25") {
          // The groups show once the ingredients are loaded.
          await page.getByTestId("recipe-group").first().waitFor();
          await page.getByRole("button", { name: "Add ingredient", exact: true }).first().click();
          await page
            .getByTestId("recipe-group")
            .first()
            .getByRole("button", { name: "Select ingredient" })
            .click();
          await page.getByRole("option", { name: /Yeast/ }).click();
        }
        await page.getByTestId("recipe-qty").first().fill(qty);
        await page.getByTestId("editor-save").click();
        await editor.waitFor({ state: "detached" });
      }
      const lines = await suite.root
        .collection("recipe_links")
        .getFullList({ filter: suite.root.filter("product_id = {:p}", { p: bread.id }) });
      expect(lines.map((l) => [l.owner_type, l.qty])).toEqual([["product", 0.3]]);
      await page.close();
    },
    WALK_MS,
  );
});
