// What a control that is off says: a cashier pressing Discount reads the right it needs, named as
// the roles dialog names it, and who gives it; an order offers the cashier no empty actions menu;
// the owner's promotions editor says when Settings turns promotions off, with a link there. In
// English and in Arabic; and a discount above 100 percent is refused with a word.
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { browserSuite, toastText } from "./browserSuite";
import { switchLanguage } from "./harness";
import { createMember, memberClient, openTillTerminal } from "./session";

const OUT = process.env.QUENZO_E2E_OUT ?? tmpdir();
const OWNER = { name: "owner", password: "owner-password-1" };
const CASHIER = { name: "cashier", password: "cashier-password-1" };

const suite = browserSuite({
  admin: OWNER,
  seed: async (root, server) => {
    const mains = await root
      .collection("categories")
      .create({ name: "Mains", icon: "Soup", is_active: true, sort_order: 0 });
    const couscous = await root
      .collection("products")
      .create({ name: "Couscous", price: 850, category: mains.id, is_active: true });
    await createMember(root, CASHIER, "cashier");
    const cashier = await memberClient(server.url, CASHIER);
    await cashier.collection("orders").create({
      items: [{ id: couscous.id, name: "Couscous", quantity: 1, basePrice: 850 }],
      subtotal: 850,
      total: 850,
      status: "pending",
      payment_status: "unpaid",
      source: "POS",
      order_type: "takeaway",
      customer_name: "Samia",
      timestamp: new Date().toISOString(),
    });
  },
});

/** The till open for the member in the language, a couscous in the cart and Discount pressed. */
async function discountPressed(account: typeof OWNER, language: string) {
  const page = await openTillTerminal(suite.browser, suite.server.url, account);
  if (language !== "en") {
    await switchLanguage(page, language);
    await page.getByTestId("till-product").first().waitFor();
  }
  await page.locator('[data-testid="till-product"]', { hasText: "Couscous" }).click();
  await page.getByTestId("cart-line").waitFor();
  await page.getByTestId("cart-discount-button").click();
  return page;
}

describe("a control that is off says why", () => {
  it.each([
    ["en", "You do not have permission to apply discounts. Needs Discount Override: ask a manager"],
    ["ar", "يتطلب فرض خصم يدوي: اطلب ذلك من المدير"],
  ])(
    "a cashier pressing Discount in %s",
    async (language, reason) => {
      const page = await discountPressed(CASHIER, language);
      await toastText(page, reason);
      await page.screenshot({ path: join(OUT, `discount-refused-${language}.png`) });
      await page.close();
    },
    90_000,
  );

  it.each([
    [
      "en",
      "Promotions are off: the till applies none, active or not, until Enable Promotions is on in Settings → General.",
      "Open Settings → General",
    ],
    [
      "ar",
      "العروض متوقفة: لا يطبّق نظام البيع أيّ عرض، نشطًا كان أم لا، حتى يُفعَّل «تفعيل العروض» في الإعدادات ← عام.",
      "فتح الإعدادات ← عام",
    ],
  ])(
    "the promotions editor in %s says promotions are off",
    async (language, notice, link) => {
      const { page, goto } = await suite.signIn();
      if (language !== "en") await switchLanguage(page, language);
      await goto("/promotions");
      const off = page.getByTestId("promotions-off");
      await off.waitFor();
      expect((await off.innerText()).replace(/\s+/g, " ").trim()).toBe(`${notice} ${link}`);
      await page.screenshot({ path: join(OUT, `promotions-off-${language}.png`) });
      await off.getByRole("link", { name: link }).click();
      await page.waitForURL(/\/settings\/pos\?tab=general$/);

      // Switched on in Settings → General, the editor says nothing more.
      const [settings] = await suite.root.collection("settings").getFullList();
      await suite.root.collection("settings").update(settings.id, { promotionsEnabled: true });
      await goto("/promotions");
      await page.getByTestId("promotions-page").waitFor();
      await page.waitForTimeout(500);
      expect(await off.count()).toBe(0);
      await suite.root.collection("settings").update(settings.id, { promotionsEnabled: false });
      await page.close();
    },
    90_000,
  );

  it("shows a cashier's order no actions menu without entries", async () => {
    const { page, goto } = await suite.signIn({ account: CASHIER });
    await goto("/orders");
    const row = page.getByTestId("order-row").filter({ hasText: "Samia" });
    await row.getByRole("button", { name: "View Details" }).waitFor();
    expect(await row.getByRole("button", { name: "Actions" }).count()).toBe(0);
    await page.close();
  }, 90_000);

  it.each([
    ["en", "A percentage discount cannot be above 100 %."],
    ["ar", "لا يمكن أن يتجاوز الخصم بالنسبة المئوية 100 %."],
  ])(
    "refuses the owner a discount of 150 percent with a word, in %s",
    async (language, word) => {
      const page = await discountPressed(OWNER, language);
      const dialog = page.getByTestId("discount-dialog");
      await dialog.getByTestId("discount-value").fill("150");
      expect(await dialog.getByTestId("discount-problem").innerText()).toBe(word);
      expect(await dialog.getByTestId("discount-apply").isDisabled()).toBe(true);
      await page.screenshot({ path: join(OUT, `discount-above-whole-${language}.png`) });
      await page.close();
    },
    90_000,
  );

  it.each([
    ["en", "The name can have at most 255 characters.", "Choose a category."],
    ["ar", "لا يتجاوز الاسم 255 حرفًا.", "اختر فئة."],
  ])(
    "the product editor in %s says why Save is off",
    async (language, name, category) => {
      const { page, goto } = await suite.signIn();
      if (language !== "en") await switchLanguage(page, language);
      await goto("/products");
      // The menu's prices read as the formatter writes them, left to right in Arabic too.
      const price = page.getByTestId("product-card").filter({ hasText: "Couscous" });
      await price.waitFor();
      expect(await price.locator('[dir="ltr"]', { hasText: /^850\.00 DA$/ }).count()).toBe(1);
      await page.getByTestId("add-product").click();
      await page.getByTestId("editor-name").fill("n".repeat(500));
      await page.getByTestId("editor-price").fill("1000000000");
      const reasons = page.getByTestId("editor-save-reasons");
      expect(
        (await reasons.innerText())
          .split("\n")
          .map((x) => x.trim())
          .filter(Boolean),
      ).toEqual([name, category]);
      expect(await page.getByTestId("editor-save").isDisabled()).toBe(true);
      await page.waitForTimeout(400); // the dialog's opening animation
      await page.screenshot({ path: join(OUT, `product-save-off-${language}.png`) });
      await page.close();
    },
    90_000,
  );

  it.each([
    ["en", "Access Denied\nNeeds Manage Kiosk: ask a manager"],
    ["ar", "تم رفض الوصول\nيتطلب إدارة الكشك: اطلب ذلك من المدير"],
  ])(
    "the kiosk in %s tells a cashier the right it takes",
    async (language, text) => {
      const { page, goto } = await suite.signIn({ account: CASHIER });
      if (language !== "en") await switchLanguage(page, language);
      await goto("/kiosk");
      const refused = page.getByTestId("kiosk-refused");
      await refused.waitFor();
      expect((await refused.innerText()).replace(/\n+/g, "\n").trim()).toBe(text);
      await page.screenshot({ path: join(OUT, `kiosk-refused-${language}.png`) });
      await page.close();
    },
    90_000,
  );
});
