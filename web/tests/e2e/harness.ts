import { chromium, type Browser, type Page } from "playwright-core";
import { inject } from "vitest";
import { hideApisAboveChromium102 } from "./browserFloor";

/** Where the built pages are served for this run (see globalSetup.ts). */
export const baseUrl = (): string => inject("baseUrl");

/**
 * Debian's Chromium. Playwright gives every launch a fresh temporary profile,
 * so no storage carries over between suites.
 */
export function launchBrowser(): Promise<Browser> {
  return chromium.launch({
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
    ],
  });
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
