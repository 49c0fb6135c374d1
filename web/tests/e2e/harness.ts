import { chromium, type Browser, type Page } from "playwright-core";
import { inject } from "vitest";
import { hideApisAboveChromium102 } from "./browserFloor";
import { BrowserLog, guardBrowser } from "./pageGuard";

/** Where the built pages are served for this run (see globalSetup.ts). */
export const baseUrl = (): string => inject("baseUrl");

/**
 * Debian's Chromium. Playwright gives every launch a fresh temporary profile,
 * so no storage carries over between suites. Every page it opens is guarded (pageGuard.ts): its
 * print dialog is stood in and a crash is a fault of the running test, with Chromium's reason.
 */
export async function launchBrowser(options: { unpacedFrames?: boolean } = {}): Promise<Browser> {
  const log = new BrowserLog();
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: [
      "--no-sandbox",
      "--headless",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      // Benchmarks: a frame is drawn as soon as the page's work allows rather than at the next
      // 60 Hz tick, so a figure is the page's own time to paint, not the wait for the tick.
      ...(options.unpacedFrames ? ["--disable-gpu-vsync", "--disable-frame-rate-limit"] : []),
      ...log.args(),
    ],
  });
  return guardBrowser(browser, log);
}

export type WatchedPage = {
  page: Page;
  /** Console errors, uncaught exceptions, failed requests and HTTP errors seen so far. */
  problems: string[];
  /** Opens a path of the served pages. */
  goto: (path: string) => Promise<void>;
  /**
   * Waits until an element matching `selector` shows. Fails at once on an uncaught
   * exception or a console error (the router logs what an error boundary caught),
   * naming what went wrong; a test that expects an error waits on `page` itself.
   */
  shown: (selector: string) => Promise<void>;
};

/** A page in a new context, with the Chromium 102 floor applied and its problems recorded. */
export async function openPage(browser: Browser): Promise<WatchedPage> {
  const context = await browser.newContext();
  await context.addInitScript(hideApisAboveChromium102);
  const page = await context.newPage();
  const problems: string[] = [];
  let failed: () => void = () => {};
  const failure = new Promise<never>((_, reject) => (failed = () => reject(new Error("failed"))));
  failure.catch(() => {});
  page.on("console", (message) => {
    if (message.type() !== "error") return;
    problems.push(`console: ${message.text()}`);
    failed();
  });
  page.on("pageerror", (error) => {
    problems.push(`exception: ${error.message}`);
    failed();
  });
  page.on("requestfailed", (request) =>
    problems.push(`request failed: ${request.url()} (${request.failure()?.errorText})`),
  );
  page.on("response", (response) => {
    if (response.status() >= 400) problems.push(`HTTP ${response.status()}: ${response.url()}`);
  });
  return {
    page,
    problems,
    goto: async (path) => {
      await page.goto(baseUrl() + path);
    },
    shown: async (selector) => {
      try {
        await Promise.race([page.locator(selector).waitFor({ timeout: 10_000 }), failure]);
      } catch (error) {
        const why = problems.length > 0 ? problems.join("; ") : String(error);
        throw new Error(`${selector} did not show at ${page.url()}: ${why}`);
      }
    },
  };
}

/**
 * Every visible text and form control whose font is not the product font of the page's language
 * (Alexandria for Arabic, Poppins otherwise; JetBrains Mono where code is shown), and a product
 * face that did not load. Empty when the page is drawn in its fonts.
 */
export function fontFaults(page: Page): Promise<string[]> {
  return page.evaluate(async () => {
    await document.fonts.ready;
    const expected = document.documentElement.lang === "ar" ? "Alexandria" : "Poppins";
    const allowed = new Set([expected, "JetBrains Mono"]);
    const faults = new Set<string>();
    const loaded = [...document.fonts].some(
      (face) => face.family.replace(/"/g, "") === expected && face.status === "loaded",
    );
    if (!loaded) faults.add(`${expected} did not load`);
    const visible = (el: Element) => {
      const box = el.getBoundingClientRect();
      return box.width > 0 && box.height > 0 && getComputedStyle(el).visibility !== "hidden";
    };
    for (const el of document.body.querySelectorAll("*")) {
      const control = el.matches("button, input, select, textarea");
      const text = [...el.childNodes].some((n) => n.nodeType === 3 && n.textContent?.trim());
      if ((!control && !text) || !visible(el)) continue;
      const family = getComputedStyle(el).fontFamily.split(",")[0].trim().replace(/"/g, "");
      if (!allowed.has(family)) {
        const what = (el.textContent ?? "").trim().slice(0, 30);
        faults.add(`${el.tagName.toLowerCase()} "${what}": ${family}`);
      }
    }
    return [...faults];
  });
}

/** Switches the interface language as the language menu does, by its stored choice, and reloads. */
export async function switchLanguage(page: Page, language: string): Promise<void> {
  await page.evaluate((code) => {
    localStorage.setItem(
      "language-preference",
      JSON.stringify({ state: { language: code }, version: 0 }),
    );
  }, language);
  await page.reload();
  // The page draws once the language's texts are in, which may come after the load event.
  await page.waitForFunction((code) => document.documentElement.lang === code, language);
}
