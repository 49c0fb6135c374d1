import type { Page } from "playwright-core";

/** Runs `open` (a navigation) and waits until the settings store has read the record. */
export async function loadingSettings(page: Page, open: () => Promise<unknown>): Promise<void> {
  const read = page.waitForResponse((r) => r.url().includes("/api/collections/settings/records"));
  await open();
  await read;
  // The store applies what it read in the same task; give the screens a frame to show it.
  await page.waitForTimeout(300);
}
