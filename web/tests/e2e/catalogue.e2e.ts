// The menu screens in a plain browser against our own data server: an administrator builds and
// reorders the menu, deletes with the deactivate fallback, imports the example file and exports
// the menu, and manages supplements; the supplements screen is then drawn in Arabic.
import { readFile } from "node:fs/promises";
import { describe, expect, it } from "vitest";
import { MENU_EXAMPLE } from "../../catalogue/menuExample";
import { browserSuite, toastText } from "./browserSuite";
import { fontFaults, switchLanguage } from "./harness";
import { png } from "./pictures";

const ADMIN = { name: "chef", password: "chef-password-1" };

const suite = browserSuite({ admin: ADMIN });

const byName = (collection: string, name: string) =>
  suite.root.collection(collection).getFirstListItem(suite.root.filter("name = {:name}", { name }));

describe("products page", () => {
  it("builds a category and a product, reorders, and deletes with the deactivate fallback", async () => {
    let page = await suite.open("/products", '[data-testid="products-page"]');
    await page.getByRole("tab", { name: "Categories" }).click();
    await page.getByTestId("add-category").click();
    await page.getByTestId("category-name").fill("Drinks");
    await page.getByRole("radio", { name: "Coffee" }).click();
    await page.getByTestId("category-save").click();
    await toastText(page, "Category added successfully");
    const drinks = await byName("categories", "Drinks");
    expect(drinks.icon).toBe("Coffee");

    await page.getByRole("tab", { name: "Products" }).click();
    await page.getByTestId("add-product").click();
    const editor = page.getByTestId("product-editor");
    await page.getByTestId("editor-name").fill("Tea");
    await editor.getByRole("combobox", { name: "Category" }).click();
    await page.getByRole("option", { name: "Drinks" }).click();
    await page.getByTestId("editor-price").fill("2.5");
    await page.getByTestId("editor-save").click();
    await editor.waitFor({ state: "detached" });
    await toastText(page, "Product added successfully");
    // A product nobody routed follows its category's kitchen route.
    const tea = await byName("products", "Tea");
    expect([tea.price, tea.category, tea.kitchen_printer_id]).toEqual([2.5, drinks.id, ""]);

    for (const name of ["Cola", "Juice"])
      await suite.root
        .collection("products")
        .create({ name, price: 3, category: drinks.id, is_active: true });
    await page.close();
    page = await suite.open("/products", '[data-testid="products-page"]');
    await page.locator('[data-testid="product-card"]').nth(2).waitFor();

    await page.getByTestId("reorder-switch").click();
    const first = page.getByTestId("reorder-card").first();
    const firstId = await first.getAttribute("data-id");
    // Picked up, moved one place on and put down, with the board's frames in between.
    await first.focus();
    for (const key of ["Space", "ArrowRight", "Space"]) {
      await page.keyboard.press(key);
      await page.waitForTimeout(300);
    }
    await page.getByTestId("reorder-save").click();
    await toastText(page, "Menu order saved successfully");
    const moved = await suite.root.collection("products").getOne(firstId!);
    expect(moved.sort_order).toBe(1);
    const orders = (await suite.root.collection("products").getFullList())
      .map((p) => p.sort_order)
      .sort();
    expect(orders).toEqual([0, 1, 2]);

    // A category still named by products is refused; it is deactivated instead.
    await page.getByRole("tab", { name: "Categories" }).click();
    await page.getByRole("button", { name: "Delete Drinks" }).click();
    await page.getByTestId("confirm-delete").getByRole("button", { name: "Delete" }).click();
    await page.getByRole("button", { name: "Deactivate instead" }).click();
    await toastText(page, "Record deactivated.");
    expect((await byName("categories", "Drinks")).is_active).toBe(false);

    // A product nothing refers to goes at once.
    await page.getByRole("tab", { name: "Products" }).click();
    await page.getByRole("button", { name: "Delete Juice" }).click();
    await page.getByTestId("confirm-delete").getByRole("button", { name: "Delete" }).click();
    await toastText(page, "Product has been removed.");
    expect(
      (await suite.root.collection("products").getFullList()).map((p) => p.name).sort(),
    ).toEqual(["Cola", "Tea"]);
    await page.close();
  }, 90_000);

  it("imports the example file, then exports the menu", async () => {
    const page = await suite.open("/products", '[data-testid="products-page"]');
    await page.getByTestId("products-menu").click();
    await page.getByTestId("menu-import").click();
    await page.getByTestId("import-file").setInputFiles({
      name: "menu-example.json",
      mimeType: "application/json",
      buffer: Buffer.from(JSON.stringify(MENU_EXAMPLE)),
    });
    await page.getByTestId("import-preview").waitFor();
    await page.getByTestId("import-confirm").click();
    await page.getByTestId("import-done").waitFor({ timeout: 20_000 });
    expect(await page.getByTestId("import-done").innerText()).toContain("Import complete");
    await page.getByTestId("import-close").click();
    expect((await suite.root.collection("categories").getFullList()).length).toBe(6);

    await page.getByTestId("products-menu").click();
    const download = page.waitForEvent("download");
    await page.getByTestId("menu-export").click();
    const file = await download;
    expect(file.suggestedFilename()).toMatch(/^menu-export-\d{4}-\d{2}-\d{2}\.json$/);
    const exported = JSON.parse(await readFile((await file.path())!, "utf8"));
    const pizzas = exported.categories.find((c: { name: string }) => c.name === "Pizzas");
    expect(pizzas.products.map((p: { name: string }) => p.name)).toEqual([
      "Margherita",
      "Burrata",
      "Quatre fromages",
    ]);
    await page.close();
  });
});

describe("supplements page", () => {
  it("creates a supplement with a photo, changes its price in place and deletes it", async () => {
    const page = await suite.open("/supplements", '[data-testid="supplements-page"]');
    await page.getByTestId("add-supplement").click();
    await page.getByTestId("supplement-name").fill("Extra Cheese");
    await page.getByTestId("supplement-price").fill("1.5");
    await page.getByTestId("supplement-photo").setInputFiles({
      name: "cheese.png",
      mimeType: "image/png",
      buffer: png(),
    });
    await page.getByTestId("supplement-preview").waitFor();
    await page.getByTestId("supplement-save").click();
    await toastText(page, "Supplement added successfully.");
    const saved = await byName("supplements", "Extra Cheese");
    expect([saved.price, saved.image !== ""]).toEqual([1.5, true]);

    // Wide screen: the table is shown, the narrow screen's cards are not.
    const table = page.locator("table");
    await table.getByTestId("supplement-price-cell").click();
    await table.getByTestId("supplement-price-inline").fill("2.25");
    await table.getByTestId("supplement-price-inline").press("Enter");
    await toastText(page, "Supplement updated successfully.");
    expect((await byName("supplements", "Extra Cheese")).price).toBe(2.25);

    await page.getByRole("button", { name: "Delete Supplement Extra Cheese" }).click();
    await page
      .getByTestId("confirm-delete-supplement")
      .getByRole("button", { name: "Delete Supplement" })
      .click();
    await toastText(page, "Supplement removed successfully.");
    expect(await suite.root.collection("supplements").getFullList()).toEqual([]);
    await page.close();
  });

  it("draws the supplements screen right to left in Arabic, in the product font", async () => {
    const page = await suite.open("/supplements", '[data-testid="supplements-page"]');
    await switchLanguage(page, "ar");
    await page.getByTestId("supplements-page").waitFor();
    await page.getByTestId("add-supplement").click();
    await page.getByTestId("supplement-dialog").waitFor();
    expect({
      dir: await page.evaluate(() => document.documentElement.dir),
      fonts: await fontFaults(page),
    }).toEqual({ dir: "rtl", fonts: [] });
    await page.close();
  });
});
