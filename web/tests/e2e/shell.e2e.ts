import type { Browser } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { appRoutes } from "../../shell/routes";
import { launchBrowser, openPage } from "./harness";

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

  it("routes /pos, /pos/ and /pos/index.html identically", async () => {
    const { page, goto, shown } = await openPage(browser);
    const seen = [];
    for (const path of ["/pos", "/pos/", "/pos/index.html"]) {
      await goto(path);
      await shown(`${startPage}, ${notFoundPage}`);
      seen.push({
        path: new URL(page.url()).pathname,
        body: await page.locator("#root").innerHTML(),
      });
    }
    expect(seen[0].path).toBe("/pos");
    expect(seen[1]).toEqual(seen[0]);
    expect(seen[2]).toEqual(seen[0]);
  });

  it.each(["/nothing-here", "/404", "/404.html", "/_not-found/index.html", "/missing.js"])(
    "shows the not-found page at %s, which leads home",
    async (path) => {
      const { page, goto, shown } = await openPage(browser);
      await goto(path);
      await shown(notFoundPage);
      await page.getByRole("link", { name: "Go Home" }).click();
      await shown(startPage);
      expect(new URL(page.url()).pathname).toBe("/");
    },
  );

  it("opens every route without a console error", async () => {
    const { problems, goto, shown } = await openPage(browser);
    const byRoute: Record<string, string[]> = {};
    for (const { path } of appRoutes) {
      problems.length = 0;
      await goto(path);
      await shown(`${startPage}, ${notFoundPage}`);
      if (problems.length > 0) byRoute[path] = [...problems];
    }
    expect(byRoute).toEqual({});
    expect(appRoutes).toHaveLength(47);
  });
});
