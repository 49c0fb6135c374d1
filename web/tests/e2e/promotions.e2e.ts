// The promotions screen and the print view in a plain browser against our own data server: a
// manager creates, edits, filters and deletes promotions, a cashier is turned away, the screen
// is drawn in Arabic, and a coupon and an order print through a stand-in desktop host.
import type { Page } from "playwright-core";
import PocketBase from "pocketbase";
import { describe, expect, it } from "vitest";
import { browserSuite, toastText } from "./browserSuite";
import { fontFaults, switchLanguage } from "./harness";
import { hostCalls } from "./hostStandIn";
import { type Account, createMember, memberClient, signInInHost } from "./session";

const ADMIN = { name: "chef", password: "chef-password-1" };
const CASHIER = { name: "lina", password: "lina-password-1" };

let chef: PocketBase;

const suite = browserSuite({
  admin: ADMIN,
  seed: async (root, server) => {
    await createMember(root, CASHIER, "cashier");
    chef = await memberClient(server.url, ADMIN);
  },
});

/** A client terminal inside the stand-in desktop host, signed in as `account`. */
const terminalInHost = (account: Account) =>
  signInInHost(suite.browser, suite.server.url, account, { width: 1280, height: 900 });

/** Written to a file and sent to the printer: what a print through the host leaves. */
const printedThroughHost = async (page: Page) => {
  const calls = await hostCalls(page);
  return {
    written: calls
      .filter((c) => c.command === "plugin:fs|write_file")
      .map((c) => String.fromCharCode(...c.head!)),
    printed: calls.filter((c) => c.command === "plugin:printer|print_pdf_or_choose").length,
  };
};

async function openPromotions(options: { inHost?: boolean } = {}): Promise<Page> {
  const { page, goto, shown } = options.inHost ? await terminalInHost(ADMIN) : await suite.signIn();
  await goto("/promotions");
  await shown('[data-testid="promotions-page"]');
  return page;
}

const promotionNamed = (name: string) =>
  suite.root
    .collection("promotions")
    .getFirstListItem(suite.root.filter("name = {:name}", { name }));

/** Local midnight of today shifted by `days`, as the editor stores it. */
const dayStart = (days: number) => {
  const d = new Date();
  return new Date(d.getFullYear(), d.getMonth(), d.getDate() + days).toISOString();
};

describe("promotions screen", () => {
  it("creates a coupon, edits it, filters by expiry and deletes it with its usage rows", async () => {
    const page = await openPromotions({ inHost: true });
    await page.getByText("No promotions yet").waitFor();

    await page.getByTestId("promo-new").click();
    const modal = page.getByTestId("promotion-modal");
    await modal.getByText("New Campaign").waitFor();
    // A blank name cannot be saved.
    await page.getByTestId("promo-name").fill("   ");
    expect(await page.getByTestId("promo-save").isDisabled()).toBe(true);
    await page.getByTestId("promo-name").fill("Welcome back");
    await modal.getByRole("combobox", { name: "Promotion Type" }).click();
    await page.getByRole("option", { name: "Coupon Code" }).click();
    await page.getByTestId("promo-coupon-code").fill("save20");
    await page.getByTestId("promo-value").fill("150");
    expect(await page.getByTestId("promo-value").inputValue()).toBe("100");
    await page.getByTestId("promo-discount-fixed").click();
    await page.getByTestId("promo-value").fill("20");
    await page.getByTestId("promo-usage-limit").fill("10");
    await page.getByTestId("promo-save").click();
    await toastText(page, "Promotion created successfully.");
    await modal.waitFor({ state: "detached" });

    const created = await promotionNamed("Welcome back");
    expect(created).toMatchObject({
      type: "coupon",
      isActive: true,
      autoApply: true,
      stackable: true,
      priority: 1,
      usage_limit: 10,
      usage_count: 0,
      config: { couponCode: "SAVE20", value: 20, discount_type: "fixed" },
      rules: {},
    });
    const card = page.getByTestId("promo-card").filter({ hasText: "Welcome back" });
    await card.getByText("SAVE20").waitFor();
    await card.getByTestId("promo-usage").filter({ hasText: "0 / 10" }).waitFor();
    // The coupon's ticket goes to the printer without opening the dialog.
    await card.getByTestId("promo-print").click();
    await toastText(page, "Successfully sent to Default Printer.");
    expect(await modal.count()).toBe(0);
    expect(await printedThroughHost(page)).toEqual({ written: ["%PDF-"], printed: 1 });

    // One use at the till: a usage row and the count, which the editor never writes.
    await chef.send("/api/promotions/claim-usage", {
      method: "POST",
      body: { promotionId: created.id, orderId: "order-1" },
    });
    await page.getByRole("button", { name: "Refresh" }).click();
    await card.getByTestId("promo-usage").filter({ hasText: "1 / 10" }).waitFor();

    await card.click();
    await modal.getByText("Edit Promotion").waitFor();
    expect(await page.getByTestId("promo-coupon-code").inputValue()).toBe("SAVE20");
    await page.getByTestId("promo-priority").fill("0");
    await modal.getByRole("combobox", { name: "Promotion Type" }).click();
    await page.getByRole("option", { name: "Fixed Discount" }).click();
    await page.getByTestId("promo-save").click();
    await toastText(page, "Promotion updated successfully.");
    const edited = await suite.root.collection("promotions").getOne(created.id);
    expect(edited).toMatchObject({
      type: "discount_fixed",
      priority: 1,
      usage_count: 1,
      config: { couponCode: "SAVE20", value: 20, discount_type: "fixed" },
    });

    // Ending today is on-going; ending yesterday is expired.
    for (const [name, days] of [
      ["Ends today", 0],
      ["Ended yesterday", -1],
    ] as const)
      await suite.root.collection("promotions").create({
        name,
        type: "discount_percent",
        isActive: true,
        config: { value: 5 },
        rules: { endDate: dayStart(days) },
      });
    await page.getByTestId("promo-filters-toggle").click();
    await page.getByRole("combobox", { name: "Expiration" }).click();
    await page.getByRole("option", { name: "On-going" }).click();
    await page.getByTestId("promo-card").filter({ hasText: "Ends today" }).waitFor();
    const names = () =>
      page.getByTestId("promo-card").evaluateAll((cards) => cards.map((c) => c.dataset.name));
    await expect.poll(names).toEqual(["Welcome back", "Ends today"]);
    await page.getByRole("combobox", { name: "Expiration" }).click();
    await page.getByRole("option", { name: "Expired" }).click();
    await expect.poll(names).toEqual(["Ended yesterday"]);
    // The counters count the loaded list only.
    expect(await page.getByTestId("promo-stat").first().textContent()).toBe("1");
    await page.getByRole("button", { name: "Reset Filters" }).click();
    await expect.poll(async () => (await names()).length).toBe(3);

    // The list view, then the delete from it.
    await page.getByRole("button", { name: "List View" }).click();
    const row = page.getByTestId("promo-row").filter({ hasText: "Welcome back" });
    await row.waitFor();
    await page
      .getByRole("row")
      .filter({ has: row })
      .getByRole("button", { name: "Delete Welcome back" })
      .click();
    await page
      .getByTestId("promo-confirm-delete")
      .getByRole("button", { name: "Delete", exact: true })
      .click();
    await toastText(page, "Promotion deleted successfully.");
    await row.waitFor({ state: "detached" });
    await expect(suite.root.collection("promotions").getOne(created.id)).rejects.toMatchObject({
      status: 404,
    });
    expect(
      await suite.root
        .collection("promotion_usages")
        .getFullList({ filter: suite.root.filter("promotion_id = {:id}", { id: created.id }) }),
    ).toEqual([]);
    await page.close();
  }, 90_000);

  it("sends a member without the right to the till", async () => {
    const { page, goto } = await suite.signIn({ account: CASHIER });
    await goto("/promotions");
    await page.waitForURL(/\/pos$/);
    await page.close();
  }, 60_000);

  it("is drawn right to left in Arabic", async () => {
    const page = await openPromotions();
    await switchLanguage(page, "ar");
    // "Promotions & Offers", as the English dictionary now quotes the title.
    await page.getByRole("heading", { name: "العروض والتخفيضات" }).waitFor();
    expect(await page.evaluate(() => document.documentElement.dir)).toBe("rtl");
    // The back arrow sits at the start, which is the right in Arabic.
    const back = await page
      .getByTestId("promotions-page")
      .locator("header button")
      .first()
      .boundingBox();
    expect(back!.x).toBeGreaterThan(640);
    expect(await fontFaults(page)).toEqual([]);
    await page.close();
  }, 60_000);
});

describe("print view", () => {
  it("prints the order's receipt as a PDF through the host, then returns to the till", async () => {
    // A paid sale, as the checkout route stores it.
    const order = await suite.root.collection("orders").create({
      items: [
        { id: "p1", name: "Soup", quantity: 2, basePrice: 5, selectedAddons: [] },
        { id: "p2", name: "Tea", quantity: 1, basePrice: 2 },
      ],
      subtotal: 12,
      total: 12,
      status: "completed",
      payment_status: "paid",
      source: "POS",
      order_type: "takeaway",
      timestamp: new Date().toISOString(),
    });
    const { page, goto, shown } = await terminalInHost(ADMIN);

    await goto("/print/view");
    await page.getByText("Order not found or loading...").waitFor();

    await goto(`/print/view?orderId=${order.id}`);
    await shown("#print-iframe");
    expect(await page.locator("#print-iframe").getAttribute("height")).toBe("400");
    expect(await page.locator("#print-iframe").getAttribute("src")).toMatch(
      /^blob:.*#zoom=page-width&toolbar=0&navpanes=0&scrollbar=0$/,
    );
    await page.waitForURL(/\/pos$/, { timeout: 15_000 });
    // Exactly one document, and it is a PDF.
    expect(await printedThroughHost(page)).toEqual({ written: ["%PDF-"], printed: 1 });
    await page.close();
  }, 60_000);
});
