// The header, its menus and the More menu in a plain browser against our own data server: drawn
// in the product font of each language, and mirrored in Arabic.
import type { Locator, Page } from "playwright-core";
import { beforeAll, describe, expect, it } from "vitest";
import { browserSuite } from "./browserSuite";
import { fontFaults, switchLanguage, type WatchedPage } from "./harness";

const ADMIN = { name: "hana", password: "hana-password-1" };

const suite = browserSuite({ admin: ADMIN });

const centreX = async (locator: Locator) => {
  const box = (await locator.boundingBox())!;
  return box.x + box.width / 2;
};

const directionOf = (locator: Locator) => locator.evaluate((el) => getComputedStyle(el).direction);

/** Opens the menu of `trigger` and answers what it shows; Escape closes it again. */
async function menuSeen(page: Page, trigger: Locator) {
  await trigger.click();
  const menu = page.locator('[role="menu"]');
  await menu.waitFor();
  const seen = {
    direction: await directionOf(menu),
    items: await menu.locator('[role^="menuitem"]').allInnerTexts(),
    faults: await fontFaults(page),
  };
  await page.keyboard.press("Escape");
  await menu.waitFor({ state: "detached" });
  return seen;
}

/** About Us from the Menu: the version it names; closing it leaves the page usable. */
async function aboutVersion(page: Page, trigger: Locator) {
  await trigger.click();
  await page.locator('[role="menuitem"]').first().click();
  const version = (await page.getByTestId("about-version").textContent()) ?? "";
  await page.keyboard.press("Escape");
  await page.locator('[role="dialog"]').waitFor({ state: "detached" });
  return version.replace(/[\d.]+$/, "N");
}

/** The More menu opened from the bottom bar of the staff screen, and where the bar puts Home. */
async function moreSeen(page: Page) {
  const bar = page.getByTestId("bottom-nav");
  await bar.waitFor();
  const more = bar.getByRole("button");
  const homeLeftOfMore = (await centreX(bar.getByRole("link").first())) < (await centreX(more));
  await more.click();
  const dialog = page.getByTestId("more-menu");
  await dialog.waitFor();
  const seen = {
    homeLeftOfMore,
    direction: await directionOf(dialog),
    faults: await fontFaults(page),
  };
  await page.keyboard.press("Escape");
  await dialog.waitFor({ state: "detached" });
  return seen;
}

const LANGUAGE_NAMES = ["English", "Français", "العربية", "中文", "Español"];

describe("header and More menu", () => {
  let watched: WatchedPage;
  beforeAll(async () => {
    watched = await suite.signIn();
  });

  it.each([
    { language: "en", rtl: false, aboutUs: "About Us", version: "Version N" },
    { language: "ar", rtl: true, aboutUs: "من نحن", version: "الإصدار N" },
  ])(
    "draws the header's menus and the More menu in the font of $language, mirrored when right to left",
    async ({ language, rtl, aboutUs, version }) => {
      const { page, goto } = watched;
      await goto("/dashboard");
      await switchLanguage(page, language);
      const header = page.getByTestId("app-header");
      await header.waitFor();
      const [menu, languages] = [0, 1].map((n) =>
        header.locator('button[aria-haspopup="menu"]').nth(n),
      );
      const wordmark = header.getByRole("img", { name: "Quenzo" });
      const seen = {
        dir: await page.evaluate(() => document.documentElement.dir),
        wordmarkLeftOfMenu: (await centreX(wordmark)) < (await centreX(menu)),
        header: await fontFaults(page),
        menu: await menuSeen(page, menu),
        about: await aboutVersion(page, menu),
        languages: await menuSeen(page, languages),
      };
      await goto("/staff");
      const direction = rtl ? "rtl" : "ltr";
      expect({ ...seen, more: await moreSeen(page) }).toEqual({
        dir: direction,
        wordmarkLeftOfMenu: !rtl,
        header: [],
        menu: { direction, items: [aboutUs], faults: [] },
        about: version,
        languages: { direction, items: LANGUAGE_NAMES, faults: [] },
        more: { homeLeftOfMore: !rtl, direction, faults: [] },
      });
    },
  );

  it("r opens the More menu on the till, which has no bottom bar, and nothing pops up after", async () => {
    const { page, goto } = watched;
    await goto("/pos");
    await page.getByTestId("pos-page").waitFor();
    expect(await page.getByTestId("bottom-nav").count()).toBe(0);
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    await page.keyboard.press("r");
    const dialog = page.getByTestId("more-menu");
    await dialog.waitFor();
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    // F2 leads, inside the page, to a screen with the bar: the closed menu stays closed.
    await page.keyboard.press("F2");
    await page.getByTestId("bottom-nav").waitFor();
    await page.waitForTimeout(300);
    expect(await dialog.count()).toBe(0);
  });
});
