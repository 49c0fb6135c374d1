// What the till draws, as a cashier reads it: an emoji in a product's name is a colour glyph of
// the emoji font the project installs, not a missing-glyph box; in Arabic the supplements' prices,
// the line editor's amounts and the held orders' totals read left to right inside their lines.
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Locator, Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { buildDictionary, slots } from "../../i18n/slots";
import { browserSuite } from "./browserSuite";
import { switchLanguage } from "./harness";
import { createMember, openTillTerminal, type Account } from "./session";

const OUT = process.env.QUENZO_E2E_OUT ?? tmpdir();
const CASHIER: Account = { name: "cashier", password: "cashier-password-1" };
const arabic = buildDictionary(slots.ar);

const suite = browserSuite({
  seed: async (root) => {
    await createMember(root, CASHIER, "cashier");
    const category = (
      await root
        .collection("categories")
        .create({ name: "Pizzas", icon: "Pizza", is_active: true, sort_order: 0 })
    ).id;
    const honey = await root
      .collection("supplements")
      .create({ name: "Honey", price: 1.25, availability: "active", is_active: true });
    await root.collection("products").create({
      name: "Pizza 🍕",
      price: 9.5,
      category,
      is_active: true,
      supplement_ids: [honey.id],
    });
  },
});

const card = (page: Page) => page.locator('[data-testid="till-product"]', { hasText: "Pizza" });

/**
 * The pixels a text leaves when drawn 48 px high in `font` on a white canvas: how many are
 * coloured (a channel apart from the others), and how many are inked at all.
 */
async function drawn(page: Page, text: string, font: string) {
  return page.evaluate(
    ({ text, font }) => {
      const canvas = document.createElement("canvas");
      canvas.width = 96;
      canvas.height = 96;
      const g = canvas.getContext("2d")!;
      g.fillStyle = "#fff";
      g.fillRect(0, 0, 96, 96);
      g.fillStyle = "#000";
      g.textBaseline = "top";
      g.font = `48px ${font}`;
      g.fillText(text, 8, 8);
      const data = g.getImageData(0, 0, 96, 96).data;
      let coloured = 0;
      let inked = 0;
      for (let i = 0; i < data.length; i += 4) {
        const [r, gr, b] = [data[i], data[i + 1], data[i + 2]];
        if (Math.max(r, gr, b) - Math.min(r, gr, b) > 60) coloured++;
        if (Math.min(r, gr, b) < 200) inked++;
      }
      return { coloured, inked };
    },
    { text, font },
  );
}

/** Each amount shown in `scope`, and whether it stands in a left-to-right element of its own. */
const amounts = (scope: Locator) =>
  scope.evaluate((root) => {
    const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
    const found: [string, boolean][] = [];
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const text = node.textContent ?? "";
      if (!/\d+\.\d{2}\s?DA/.test(text)) continue;
      const owner = node.parentElement?.closest("[dir]");
      found.push([text.trim(), owner?.getAttribute("dir") === "ltr"]);
    }
    return found;
  });

describe("the till's glyphs", () => {
  it("draws the emoji of a product's name in colour, with the card's own fonts", async () => {
    const page = await openTillTerminal(suite.browser, suite.server.url, CASHIER);
    const name = card(page).getByText("Pizza 🍕");
    await name.waitFor();
    const font = await name.evaluate((el) => getComputedStyle(el).fontFamily);
    // A code point no font holds is the control: a box or nothing, never colour.
    const missing = await drawn(page, "\u{10FFFD}", font);
    const emoji = await drawn(page, "🍕", font);
    expect(missing.coloured).toBe(0);
    expect(emoji.coloured).toBeGreaterThan(200);
    // The card draws it as wide as the emoji font does: the glyph came from that font.
    const widths = await page.evaluate((font) => {
      const g = document.createElement("canvas").getContext("2d")!;
      const width = (family: string) => {
        g.font = `48px ${family}`;
        return g.measureText("🍕").width;
      };
      return { card: width(font), emojiFont: width('"Noto Color Emoji"') };
    }, font);
    expect(widths.card).toBeCloseTo(widths.emojiFont, 0);
    await card(page).screenshot({ path: join(OUT, "till-emoji-card.png") });

    // The same line editor in English: its amounts as the formatter writes them.
    await card(page).click();
    await page.getByTestId("cart-line").getByText("Pizza 🍕").click();
    const editor = page.getByTestId("line-edit-dialog");
    await editor.getByTestId("line-edit-total").filter({ hasText: "9.50 DA" }).waitFor();
    await page.waitForTimeout(300);
    await page.screenshot({ path: join(OUT, "till-line-editor-en.png") });
    await page.close();
  }, 90_000);

  it("keeps the amounts left to right in Arabic: supplements, the line editor, a held order", async () => {
    const page = await openTillTerminal(suite.browser, suite.server.url, CASHIER);
    await switchLanguage(page, "ar");
    await card(page).waitFor();
    expect(await page.evaluate(() => document.documentElement.dir)).toBe("rtl");
    await card(page).click();
    const line = page.getByTestId("cart-line").filter({ hasText: "Pizza" });
    await line.getByTestId("cart-line-extra").click();
    const supplements = page.getByTestId("supplements-modal");
    const honey = supplements.getByTestId("supplement-option").filter({ hasText: "Honey" });
    await honey.waitFor();
    expect(await amounts(supplements)).toEqual([["1.25 DA", true]]);
    await page.waitForTimeout(300);
    await page.screenshot({ path: join(OUT, "till-supplements-ar.png") });
    await honey.click();
    await supplements.getByRole("button", { name: arabic["common.done"], exact: true }).click();
    await supplements.waitFor({ state: "detached" });
    await line.getByTestId("cart-line-total").filter({ hasText: "10.75" }).waitFor();

    await line.getByText("Pizza 🍕").click();
    const editor = page.getByTestId("line-edit-dialog");
    await editor.waitFor();
    expect(await amounts(editor)).toEqual([
      ["1.25 DA", true],
      ["10.75 DA", true],
    ]);
    await page.waitForTimeout(300);
    await page.screenshot({ path: join(OUT, "till-line-editor-ar.png") });
    await page.keyboard.press("Escape");
    await editor.waitFor({ state: "detached" });

    await page.getByTestId("cart-order-number").filter({ hasText: /\d/ }).waitFor();
    await page.getByTestId("cart-hold").click();
    await page.getByTestId("cart-line").waitFor({ state: "detached" });
    await page.getByTestId("cart-held-orders").click();
    const held = page.getByTestId("held-orders");
    // The first case's order waits on the same tab: this one is found by its total.
    const row = held.getByTestId("held-order-row").filter({ hasText: "10.75" });
    await row.getByTestId("held-order-total").waitFor();
    expect(await amounts(row)).toEqual([["10.75 DA", true]]);
    const footer = await amounts(held.getByTestId("held-footer"));
    expect(footer.map(([, isolated]) => isolated)).toEqual([true]);
    await page.waitForTimeout(300);
    await page.screenshot({ path: join(OUT, "till-held-orders-ar.png") });
    await page.close();
  }, 120_000);
});
