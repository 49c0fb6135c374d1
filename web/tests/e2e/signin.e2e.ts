// Sign-in through the real sign-in screen against the real data server, and a session that the
// server ends (the member's password changed elsewhere) sending the user back to sign in.
import type PocketBase from "pocketbase";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { LOGIN_SUFFIX } from "../../shell/access/loginIdentity";
import { getTranslator } from "../../i18n/translation";
import { startDataServer, type DataServer } from "./dataServer";
import { fontFaults, launchBrowser, openPage, switchLanguage } from "./harness";

const SUPERUSER = { email: "root@quenzo.test", password: "root-password-1" };
const MEMBER = { name: "sara", password: "till-pass-1" };
// The font check's own member: the first check changes the password of the other.
const READER = { name: "noor", password: "noor-pass-1" };

let browser: Browser;
let server: DataServer | undefined;
let serverUrl = "";
let root: PocketBase;

beforeAll(async () => {
  server = await startDataServer({ superuser: SUPERUSER });
  serverUrl = server.url;
  root = await server.superuserClient();
  await root.collection("users").create({
    name: MEMBER.name,
    email: MEMBER.name + LOGIN_SUFFIX,
    password: MEMBER.password,
    passwordConfirm: MEMBER.password,
    role: "cashier",
    role_key: "cashier",
  });
  await root.collection("users").create({
    name: READER.name,
    email: READER.name + LOGIN_SUFFIX,
    password: READER.password,
    passwordConfirm: READER.password,
    role: "cashier",
    role_key: "cashier",
  });
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
  await server?.stop();
});

// A plain browser keeps no terminal role, so every start asks for it: a client of our server.
async function reachSignIn(page: Page) {
  await page.locator('[data-testid="gate-mode"]').waitFor({ timeout: 10_000 });
  await page.getByRole("radio", { name: /Client/ }).click();
  await page.getByRole("button", { name: /Continue/ }).click();
  await page.locator('[data-testid="connect-dialog"]').waitFor();
  await page.getByLabel("Backend Server Address").fill(serverUrl);
  await page.getByRole("button", { name: "Connect", exact: true }).click();
  await page.locator('[data-testid="signin-form"]').waitFor({ timeout: 10_000 });
}

describe("sign-in against the data server", () => {
  it("signs a seeded member in, and a session the server ended comes back to sign-in", async () => {
    const { page, goto } = await openPage(browser);
    await goto("/");
    await reachSignIn(page);
    await page.locator("#signin-user").click();
    await page.getByRole("option", { name: new RegExp(MEMBER.name) }).click();
    await page.locator("#signin-password").fill(` ${MEMBER.password} `);
    await page.getByRole("button", { name: "Login" }).click();
    await page.waitForURL((url) => url.pathname === "/dashboard", { timeout: 10_000 });

    // A password change elsewhere revokes every token of the member.
    const member = await root.collection("users").getFirstListItem(`name = "${MEMBER.name}"`);
    await root.collection("users").update(member.id, {
      password: "changed-pass-1",
      passwordConfirm: "changed-pass-1",
    });
    // A fresh page load checks the session with the server at once.
    await page.reload();
    await reachSignIn(page);
    const alert = page.locator('[data-testid="signin-form"] [role="alert"]');
    await alert.waitFor();
    expect(await alert.textContent()).toBe("Your session ended. Please sign in again.");
    expect(new URL(page.url()).pathname).toBe("/");
  });

  it("starts in the stored language with its texts on the first screen, and a switch loads the next", async () => {
    const { page, goto } = await openPage(browser);
    // The first text the role choice ever shows, caught as it enters the page: a screen drawn in
    // English before its language's texts came in would be seen here.
    await page.addInitScript(() => {
      const seen = window as unknown as { firstGateText?: string };
      new MutationObserver((_, observer) => {
        const gate = document.querySelector('[data-testid="gate-mode"] h1');
        if (!gate) return;
        seen.firstGateText = `${document.documentElement.dir}|${gate.textContent}`;
        observer.disconnect();
      }).observe(document, { childList: true, subtree: true });
    });
    await goto("/");
    const firstSeen: Record<string, string> = {};
    const expected: Record<string, string> = {};
    for (const language of ["en", "fr", "ar", "cn", "es"]) {
      await switchLanguage(page, language);
      await page.locator('[data-testid="gate-mode"]').waitFor({ timeout: 10_000 });
      firstSeen[language] = await page.evaluate(
        () => (window as unknown as { firstGateText?: string }).firstGateText ?? "",
      );
      const dir = language === "ar" ? "rtl" : "ltr";
      expected[language] = `${dir}|${getTranslator(language)("home.select_mode")}`;
    }
    expect(firstSeen).toEqual(expected);
    expect(new Set(Object.values(firstSeen)).size).toBe(5);

    // Now in Spanish: the menu switches to Arabic and then to French, each loaded when chosen.
    const heading = page.locator('[data-testid="gate-mode"] h1');
    let shown = "es";
    for (const [language, name] of [
      ["ar", "العربية"],
      ["fr", "Français"],
    ]) {
      await page
        .getByRole("button", { name: getTranslator(shown)("home.change_language") })
        .click();
      await page.getByRole("menuitemradio", { name: new RegExp(name) }).click();
      await expect
        .poll(() => heading.textContent())
        .toBe(getTranslator(language)("home.select_mode"));
      expect(await page.evaluate(() => document.documentElement.dir)).toBe(
        language === "ar" ? "rtl" : "ltr",
      );
      shown = language;
    }
    await page.context().close();
  });

  it("draws the connect dialog, the staff list, the reset dialog and the not-found page in each language's font", async () => {
    const seen: Record<string, Record<string, unknown>> = {};
    for (const language of ["en", "ar"]) {
      const t = getTranslator(language);
      const { page, goto, shown } = await openPage(browser);
      await page.setViewportSize({ width: 1600, height: 900 });
      await goto("/");
      await switchLanguage(page, language);
      await shown('[data-testid="gate-mode"]');
      const look: Record<string, unknown> = {
        dir: await page.evaluate(() => document.documentElement.dir),
      };
      await page.getByRole("radio", { name: new RegExp(t("home.client")) }).click();
      await page.getByRole("button", { name: new RegExp(t("home.continue")) }).click();
      await shown('[data-testid="connect-dialog"]');
      look.connect = await fontFaults(page);
      await page.getByLabel(t("home.server_url")).fill(serverUrl);
      await page
        .getByRole("button", { name: t("home.connect_server_connect"), exact: true })
        .click();
      await shown('[data-testid="signin-form"]');

      const staffList = page.getByRole("option", { name: new RegExp(READER.name) });
      await page.locator("#signin-user").click();
      await staffList.waitFor();
      look.staffList = await fontFaults(page);
      await page.keyboard.press("Escape");
      await page.getByRole("button", { name: t("home.forgot_password") }).click();
      await shown('[data-testid="password-reset-dialog"]');
      look.reset = await fontFaults(page);
      await page.keyboard.press("Escape");
      await page.getByTestId("password-reset-dialog").waitFor({ state: "detached" });

      await page.locator("#signin-user").click();
      await staffList.click();
      await page.locator("#signin-password").fill(READER.password);
      await page.getByRole("button", { name: t("home.login"), exact: true }).click();
      await page.waitForURL((url) => url.pathname === "/dashboard", { timeout: 10_000 });
      await goto("/nothing-here");
      await shown('[data-testid="not-found-page"]');
      look.notFound = await fontFaults(page);
      seen[language] = look;
      await page.context().close();
    }
    const clean = { connect: [], staffList: [], reset: [], notFound: [] };
    expect(seen).toEqual({ en: { dir: "ltr", ...clean }, ar: { dir: "rtl", ...clean } });
  });
});
