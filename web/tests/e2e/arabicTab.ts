import type { Locator, Page } from "playwright-core";
import { expect } from "vitest";
import { fontFaults } from "./harness";

/**
 * Translation keys a screen shows as they are written in the code (`settings.kiosk_title`, a bare
 * `drawer_audit_title`) and placeholders left unfilled (`{{count}}`): what a text missing from
 * every dictionary and without an English fallback looks like. Empty when every text was found.
 */
export function rawKeys(text: string): string[] {
  const namespaced = /\b[a-z][A-Za-z]*\.[a-z][A-Za-z0-9]*(?:_[A-Za-z0-9]+)*\b/g;
  const bare = /(?<![.\w])[a-z][a-z0-9]*(?:_[a-z0-9]+)+\b/g;
  const placeholder = /\{\{\s*\w+\s*\}\}/g;
  return [namespaced, bare, placeholder].flatMap((pattern) => text.match(pattern) ?? []);
}

/**
 * Fails unless the page is right to left and `section` shows `heading` and `shows`, drawn in the
 * product font, with no key left raw; `tab` names the failing tab.
 */
export async function expectArabicTab(
  page: Page,
  section: Locator,
  { tab, heading, shows }: { tab: string; heading: string; shows: string },
): Promise<void> {
  await section.getByText(heading, { exact: true }).first().waitFor();
  await section.getByText(shows, { exact: true }).first().waitFor();
  expect(await page.evaluate(() => document.documentElement.dir), tab).toBe("rtl");
  expect(rawKeys(await section.innerText()), tab).toEqual([]);
  expect(await fontFaults(page), tab).toEqual([]);
}
