// The kiosk's menu over two categories of more cards than its grid shows: a category switch
// refills the cards in view for its first frame, and every card of the grid belongs to the
// chosen category once that frame is drawn; a card then opens its own product.
import { describe, expect, it } from "vitest";
import { browserSuite } from "./browserSuite";
import { createKioskAndCashier, openKioskTerminal, type Account } from "./session";

const KIOSK: Account = { name: "kiosk", password: "kiosk-password-1" };
const CASHIER: Account = { name: "cashier", password: "cashier-password-1" };
const PER_CATEGORY = 40;

const suite = browserSuite({
  seed: async (root) => {
    await createKioskAndCashier(root, KIOSK, CASHIER);
    for (const [n, name] of ["Soups", "Salads"].entries()) {
      const category = await root
        .collection("categories")
        .create({ name, icon: "Soup", is_active: true, sort_order: n });
      for (let p = 1; p <= PER_CATEGORY; p++)
        await root.collection("products").create({
          name: `${name.slice(0, -1)} ${p}`,
          price: p,
          category: category.id,
          is_active: true,
        });
    }
  },
});

describe("the kiosk's category switch", () => {
  it("shows the chosen category in view at its first frame and in every card after it", async () => {
    const page = await openKioskTerminal(suite.browser, suite.server.url, KIOSK);
    await page.getByTestId("kiosk-start").click();
    await page.getByTestId("kiosk-type-takeaway").click();
    const cards = page.locator('[data-testid^="kiosk-product-"]');
    await cards.first().waitFor();

    for (const [chosen, other] of [
      ["Salads", "Soup"],
      ["Soups", "Salad"],
    ]) {
      const { inView, all } = await page.evaluate(async (chosen) => {
        const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
        const box = document.querySelector('[data-testid="kiosk-grid"]')!.parentElement!;
        const names = (inViewOnly: boolean) => {
          const edge = box.getBoundingClientRect().bottom;
          return [...box.querySelectorAll(".kiosk-card-name")]
            .filter((name) => !inViewOnly || name.getBoundingClientRect().top < edge)
            .map((name) => name.textContent ?? "");
        };
        [...document.querySelectorAll<HTMLElement>(".kiosk-category")]
          .find((chip) => chip.textContent?.includes(chosen))!
          .click();
        // The first frame that shows the switch, then one more drawn after it.
        await frame();
        const inView = names(true);
        await frame();
        await new Promise((resolve) => setTimeout(resolve, 0));
        await frame();
        return { inView, all: names(false) };
      }, chosen);
      expect(inView.length).toBeGreaterThan(0);
      expect(inView.filter((name) => name.startsWith(other))).toEqual([]);
      expect(all).toHaveLength(PER_CATEGORY);
      expect(all.filter((name) => name.startsWith(other))).toEqual([]);
    }

    // A card of the chosen category opens its own product.
    await cards.filter({ hasText: "Soup 7" }).click();
    await page.getByRole("dialog", { name: "Soup 7" }).waitFor();
  });
});
