// The staff screen in a plain browser against our own data server: an administrator signs in,
// creates a member with a PIN, sees the member's recovery code once, and cannot leave the
// restaurant without an active administrator.
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { APIResponse, Browser, Page } from "playwright-core";
import type PocketBase from "pocketbase";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startDataServer, type DataServer } from "./dataServer";
import { fontFaults, launchBrowser, switchLanguage } from "./harness";
import { createAdministrator, signInOnDashboard } from "./session";

const SUPERUSER = { email: "root@quenzo.test", password: "root-password-1" };
const ADMIN = { name: "boss", password: "boss-password-1" };
const SUFFIX = "@staff.quenzo.local";
const LAST_ADMIN_TEXT =
  "Cannot deactivate or delete the last active administrator. At least one active administrator must always exist.";

let browser: Browser;
let server: DataServer | undefined;
let serverUrl = "";
let root: PocketBase;

async function member(name: string) {
  return root.collection("users").getFirstListItem(root.filter("name = {:name}", { name }));
}

beforeAll(async () => {
  server = await startDataServer({ superuser: SUPERUSER });
  serverUrl = server.url;
  root = await server.superuserClient();
  await createAdministrator(root, ADMIN);
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
  await server?.stop();
});

/** Signed in as the administrator, on the staff screen. */
async function signIn(): Promise<Page> {
  const { page, goto, shown } = await signInOnDashboard(browser, serverUrl, ADMIN);
  await goto("/staff");
  await shown('[data-testid="staff-page"]');
  return page;
}

/** Waits for a toast reading `text`; a miss names the toasts the page showed instead. */
async function toastText(page: Page, text: string): Promise<void> {
  const toasts = page.locator('[data-testid="toaster"] [role="status"]');
  const seen = new Set<string>();
  for (const deadline = Date.now() + 10_000; Date.now() < deadline;) {
    const shown = await toasts.allInnerTexts();
    if (shown.some((toast) => toast.includes(text))) return;
    shown.forEach((toast) => seen.add(toast.replace(/\s+/g, " ")));
    await page.waitForTimeout(100);
  }
  throw new Error(`no toast "${text}"; the page showed: ${[...seen].join(" | ") || "none"}`);
}

describe("staff screen", () => {
  it("creates a member with a PIN and shows the recovery code once", async () => {
    const page = await signIn();
    await page.getByTestId("create-staff").click();
    await page.getByTestId("member-username").fill("Sam Lee");
    expect(await page.getByTestId("member-username").inputValue()).toBe("samlee");
    await page.getByTestId("member-role").selectOption("cashier");
    await page.getByTestId("member-password").fill("sam-pass-1");
    await page.getByTestId("member-confirm-password").fill("sam-pass-1");
    await page.getByTestId("member-pin").fill("12a34");
    expect(await page.getByTestId("member-pin").inputValue()).toBe("1234");
    await page.getByTestId("member-save").click();

    const dialog = page.getByTestId("recovery-code-dialog");
    await dialog.waitFor({ timeout: 10_000 });
    const code = (await page.getByTestId("recovery-code").textContent()) ?? "";
    expect(code).toMatch(/^[A-Z0-9]{4}-[A-Z0-9]{4}-[A-Z0-9]{4}$/);
    await page.getByRole("button", { name: "I saved it" }).click();
    await dialog.waitFor({ state: "detached" });
    await page.locator('[data-testid="staff-card"][data-name="samlee"]').waitFor();
    await page.screenshot({ path: join(process.env.QUENZO_E2E_OUT ?? tmpdir(), "staff.png") });

    const saved = await member("samlee");
    expect(saved.role).toBe("cashier");
    expect(saved.pin_set_at).toBeTruthy();
    expect(saved.recovery_code_set_at).toBeTruthy();
    expect(saved.permissions).toHaveLength(21);
    // The PIN is kept as a hash the data server never answers back.
    expect(JSON.stringify(saved)).not.toContain("1234");

    // Reopened, the member's code stays masked: it is never shown again.
    await page.getByRole("button", { name: "Actions samlee" }).click();
    await page.getByRole("menuitem", { name: "Edit" }).click();
    await page.getByRole("tab", { name: /Security/ }).click();
    expect(await page.getByTestId("held-code").inputValue()).toBe("••••-••••-••••");
    await page.getByTestId("hidden-hint").waitFor();
    await page.getByTestId("member-save").click();
    await page.getByTestId("staff-modal").waitFor({ state: "detached" });
    expect(await page.getByTestId("recovery-code-dialog").count()).toBe(0);
  });

  it("draws the header, the screen and its dialogs in the product font of each language", async () => {
    const page = await signIn();
    const seen: Record<string, unknown> = {};
    for (const language of ["en", "ar"]) {
      if (language !== "en") {
        await switchLanguage(page, language);
        await page.getByTestId("staff-page").waitFor();
      }
      const screen = await fontFaults(page);
      await page.getByTestId("create-staff").click();
      await page.getByTestId("member-username").waitFor();
      seen[language] = {
        dir: await page.evaluate(() => document.documentElement.dir),
        screen,
        dialog: await fontFaults(page),
      };
      await page.keyboard.press("Escape");
      await page.getByTestId("staff-modal").waitFor({ state: "detached" });
    }
    expect(seen).toEqual({
      en: { dir: "ltr", screen: [], dialog: [] },
      ar: { dir: "rtl", screen: [], dialog: [] },
    });
  });

  it("refuses to leave no active administrator, on the page and from the data server", async () => {
    // The installation's own administrator steps aside, so the one signed in is the last.
    for (const other of await root.collection("users").getFullList({ filter: 'role = "admin"' }))
      if (other.name !== ADMIN.name)
        await root.collection("users").update(other.id, { is_active: false });
    const page = await signIn();
    // The page's own rule: the only administrator cannot be made a cashier.
    await page.getByRole("button", { name: `Actions ${ADMIN.name}` }).click();
    expect(await page.getByRole("menuitem", { name: "Deactivate" }).isDisabled()).toBe(true);
    await page.getByRole("menuitem", { name: "Edit" }).click();
    await page.getByTestId("member-role").selectOption("cashier");
    // The PIN comes first among the checks: this administrator has none yet.
    await page.getByTestId("member-pin").fill("4321");
    await page.getByTestId("member-save").click();
    await toastText(page, LAST_ADMIN_TEXT);
    await page.keyboard.press("Escape");
    await page.getByTestId("staff-modal").waitFor({ state: "detached" });

    // A second administrator lets the page allow it; when that one is switched off behind the
    // page's back, the data server's refusal reaches the page with the same text.
    const second = await root.collection("users").create({
      name: "deputy",
      email: `deputy${SUFFIX}`,
      password: "deputy-pass-1",
      passwordConfirm: "deputy-pass-1",
      role: "admin",
      role_key: "admin",
      is_active: true,
    });
    // The page reads the staff list more than once as it opens (the sync and the screen). Once it
    // shows the deputy, every later read answers that same list, as on a terminal that has not
    // refreshed yet: a read that came after the switch would rightly disable Deactivate.
    let shownList: APIResponse | undefined;
    let frozen = false;
    const reads = new Set<Promise<APIResponse>>();
    await page.route(
      (url) => url.pathname === "/api/collections/users/records",
      async (route) => {
        if (route.request().method() !== "GET") return route.continue();
        if (!frozen) {
          const read = route.fetch();
          reads.add(read);
          shownList = await read;
        }
        await route.fulfill({ response: shownList });
      },
    );
    await page.reload();
    await page.locator('[data-testid="staff-card"][data-name="deputy"]').waitFor();
    frozen = true;
    await Promise.all(reads);
    await root.collection("users").update(second.id, { is_active: false });
    await page.getByRole("button", { name: `Actions ${ADMIN.name}` }).click();
    await page.getByRole("menuitem", { name: "Deactivate" }).click();
    await toastText(page, LAST_ADMIN_TEXT);
    expect((await member(ADMIN.name)).is_active).toBe(true);
  });
});
