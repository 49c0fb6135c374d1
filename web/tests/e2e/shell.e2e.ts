import type { Browser } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { appRoutes } from "../../app/routes";
import { fontFaults, launchBrowser, openPage, switchLanguage } from "./harness";

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});

const startPage = '[data-testid="start-page"]';
const notFoundPage = '[data-testid="not-found-page"]';

describe("pages shell", () => {
  it.each(["/", "/index.html"])("shows the start page at %s", async (path) => {
    const { page, problems, goto, shown } = await openPage(browser);
    await goto(path);
    await shown(startPage);
    expect(await page.locator(startPage).textContent()).toContain("How are you running this app?");
    expect(new URL(page.url()).pathname).toBe("/");
    expect(problems).toEqual([]);
  });

  it("draws the start page in Poppins, and in Alexandria right to left in Arabic", async () => {
    const { page, goto, shown } = await openPage(browser);
    await goto("/");
    await shown(startPage);
    const english = {
      dir: await page.evaluate(() => document.documentElement.dir),
      faults: await fontFaults(page),
    };
    await switchLanguage(page, "ar");
    await shown(startPage);
    const arabic = {
      dir: await page.evaluate(() => document.documentElement.dir),
      faults: await fontFaults(page),
    };
    expect({ english, arabic }).toEqual({
      english: { dir: "ltr", faults: [] },
      arabic: { dir: "rtl", faults: [] },
    });
  });

  it("sends /pos, /pos/ and /pos/index.html without a session to the start page alike", async () => {
    const { page, goto, shown } = await openPage(browser);
    const seen = [];
    for (const path of ["/pos", "/pos/", "/pos/index.html"]) {
      await goto(path);
      await shown('[data-testid="gate-mode"]');
      seen.push(new URL(page.url()).pathname);
    }
    expect(seen).toEqual(["/", "/", "/"]);
  });

  // The not-found page stands inside the session guard, so a visitor never sees it.
  it.each(["/nothing-here", "/404", "/404.html", "/_not-found/index.html", "/missing.js"])(
    "sends a visitor at %s to the start page",
    async (path) => {
      const { page, goto, shown } = await openPage(browser);
      await goto(path);
      await shown(startPage);
      expect(await page.locator(notFoundPage).count()).toBe(0);
      expect(new URL(page.url()).pathname).toBe("/");
    },
  );

  it("opens every route without a console error; without a session each leads to /", async () => {
    const { page, problems, goto, shown } = await openPage(browser);
    const byRoute: Record<string, string[]> = {};
    for (const { path } of appRoutes) {
      problems.length = 0;
      await goto(path);
      await shown(startPage);
      // Let the start page's fonts arrive, or the next visit aborts them.
      await page.evaluate(() => document.fonts.ready.then(() => undefined));
      if (new URL(page.url()).pathname !== "/") problems.push(`stayed at ${page.url()}`);
      if (problems.length > 0) byRoute[path] = [...problems];
    }
    expect(byRoute).toEqual({});
    expect(appRoutes).toHaveLength(47);
  }, 300_000); // one page load per route of the app, slower while other suites run beside it
});
