// The backup area in a plain browser against our own data server. Backup, restore and the fiscal
// exercise need the desktop host's archive, file-picker and restart commands, so a browser is
// never offered them: an administrator, who holds every backup right, finds no Backup or Restore
// in the header's menu, and neither the update overlay nor the review banner covers the screens.
// The menu is still drawn in the product font of each language, right to left in Arabic.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import arShell from "../../i18n/ar/shell";
import enShell from "../../i18n/en/shell";
import { browserSuite } from "./browserSuite";
import { fontFaults, switchLanguage } from "./harness";

const ADMIN = { name: "keeper", password: "keeper-password-1" };
const HEADER = { en: enShell.header, ar: arShell.header };

const suite = browserSuite({ admin: ADMIN });

async function signIn(): Promise<Page> {
  const { page, shown } = await suite.signIn({ viewport: { width: 1600, height: 900 } });
  await shown('[data-testid="app-header"]');
  return page;
}

describe("the backup area in a plain browser", () => {
  it("offers no backup, restore or new exercise, in the product font of each language", async () => {
    const page = await signIn();
    const seen: Record<string, unknown> = {};
    for (const language of ["en", "ar"] as const) {
      if (language !== "en") {
        await switchLanguage(page, language);
        await page.getByTestId("app-header").waitFor();
      }
      const words = HEADER[language];
      await page.getByTestId("app-header").getByRole("button", { name: words.menu }).click();
      await page.getByRole("menuitem", { name: words.aboutUs, exact: true }).waitFor();
      const entry = (name: string) => page.getByRole("menuitem", { name, exact: true }).count();
      seen[language] = {
        dir: await page.evaluate(() => document.documentElement.dir),
        backupEntries: (await entry(words.backup)) + (await entry(words.restore)),
        screens: await page
          .locator(
            '[data-testid="backup-restore"], [data-testid="exercise-view"], [data-testid="update-overlay"], [data-testid="review-banner"]',
          )
          .count(),
        fonts: await fontFaults(page),
      };
      await page.keyboard.press("Escape");
    }
    expect(seen).toEqual({
      en: { dir: "ltr", backupEntries: 0, screens: 0, fonts: [] },
      ar: { dir: "rtl", backupEntries: 0, screens: 0, fonts: [] },
    });
  });
});
