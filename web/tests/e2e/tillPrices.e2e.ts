// The till sells at the back office's current prices: a price changed elsewhere while a waiter's
// till is open reaches the till at once, and the line added next is saved by the data server.
// When the till could not hear the change, the refused save tells the waiter why in words, keeps
// the cart, and the till takes the current prices for the next line.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { browserSuite } from "./browserSuite";
import { createMember, openTillTerminal, type Account } from "./session";

const WAITER: Account = { name: "waiter", password: "waiter-password-1" };

let category: string;

const suite = browserSuite({
  seed: async (root) => {
    await createMember(root, WAITER, "waiter");
    category = (
      await root
        .collection("categories")
        .create({ name: "Wraps", icon: "Sandwich", is_active: true, sort_order: 0 })
    ).id;
  },
});

const product = (name: string, price: number) =>
  suite.root.collection("products").create({ name, price, category, is_active: true });

/** The waiter's till on a client terminal, open on a takeaway order. */
async function openTill(): Promise<Page> {
  const page = await openTillTerminal(suite.browser, suite.server.url, WAITER);
  await page.getByTestId("order-type").click();
  await page.getByRole("button", { name: /Takeaway/ }).click();
  return page;
}

const card = (page: Page, name: string) =>
  page.locator('[data-testid="till-product"]', { hasText: name });
const linesOnServer = async () =>
  (await suite.root.collection("orders").getFullList()).flatMap(
    (o) => o.items as Array<Record<string, unknown>>,
  );

describe("the till's prices", () => {
  it("follow prices changed in the back office, and the next line is saved at them", async () => {
    const halloumi = await suite.root
      .collection("supplements")
      .create({ name: "Halloumi", price: 1, availability: "active", is_active: true });
    const wrap = await suite.root.collection("products").create({
      name: "Falafel Wrap",
      price: 4.5,
      category,
      is_active: true,
      supplement_ids: [halloumi.id],
    });
    const page = await openTill();
    await card(page, "Falafel Wrap").filter({ hasText: "4.50" }).waitFor();

    await suite.root.collection("supplements").update(halloumi.id, { price: 1.5 });
    await suite.root.collection("products").update(wrap.id, { price: 5.25 });
    await card(page, "Falafel Wrap").filter({ hasText: "5.25" }).waitFor();
    await card(page, "Falafel Wrap").click();
    const line = page.getByTestId("cart-line").filter({ hasText: "Falafel Wrap" });
    await line.getByTestId("cart-line-total").filter({ hasText: "5.25" }).waitFor();
    await line.getByTestId("cart-line-extra").click();
    const supplements = page.getByTestId("supplements-modal");
    await supplements
      .getByTestId("supplement-option")
      .filter({ hasText: "Halloumi" })
      .filter({ hasText: "1.50" })
      .click();
    await supplements.getByRole("button", { name: "Done" }).click();
    await supplements.waitFor({ state: "detached" });
    await line.getByTestId("cart-line-total").filter({ hasText: "6.75" }).waitFor();
    // The cart is on the data server once it shows its order number.
    await page.getByTestId("cart-order-number").filter({ hasText: /\d/ }).waitFor();
    await expect.poll(linesOnServer).toMatchObject([
      {
        name: "Falafel Wrap",
        basePrice: 5.25,
        selectedAddons: [{ name: "Halloumi", price: 1.5 }],
      },
    ]);
    await page.context().close();
  }, 120_000);

  it("tell a refused save in words, keep the cart and reload the prices", async () => {
    const soup = await product("Lentil Soup", 3);
    const page = await openTill();
    await card(page, "Lentil Soup").filter({ hasText: "3.00" }).waitFor();
    // The till's reload after the change does not get through: it keeps the old price.
    let missed = 0;
    await page.route(
      "**/api/collections/products/records**",
      (route) => {
        missed++;
        return route.fulfill({ status: 503, body: "{}" });
      },
      { times: 1 },
    );
    const before = (await linesOnServer()).length;
    await suite.root.collection("products").update(soup.id, { price: 3.75 });
    await expect.poll(() => missed).toBe(1);
    await card(page, "Lentil Soup").filter({ hasText: "3.00" }).waitFor();

    await card(page, "Lentil Soup").click();
    const toast = page.locator('[data-testid="toaster"] [role="status"]', {
      hasText: "Order not saved",
    });
    await toast.filter({ hasText: "You cannot change price." }).waitFor();
    await toast.filter({ hasText: "add the item again" }).waitFor();
    expect(await page.getByTestId("cart-line").filter({ hasText: "Lentil Soup" }).count()).toBe(1);
    await card(page, "Lentil Soup").filter({ hasText: "3.75" }).waitFor();
    expect((await linesOnServer()).length).toBe(before);
    await page.context().close();
  }, 120_000);
});
