// The staff screen in a plain browser against our own data server: an administrator signs in,
// creates a member with a PIN, sees the member's recovery code once, and cannot leave the
// restaurant without an active administrator.
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { APIResponse, Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { PERMISSIONS } from "../../shell/access/catalogue";
import arPermissions from "../../i18n/ar/permissions";
import frPermissions from "../../i18n/fr/permissions";
import { buildDictionary, slots } from "../../i18n/slots";
import { rawKeys } from "./arabicTab";
import { browserSuite, toastText } from "./browserSuite";
import { fontFaults, switchLanguage } from "./harness";

const ADMIN = { name: "boss", password: "boss-password-1" };
const SUFFIX = "@staff.quenzo.local";
const LAST_ADMIN_TEXT =
  "Cannot deactivate or delete the last active administrator. At least one active administrator must always exist.";

const suite = browserSuite({ admin: ADMIN });

async function member(name: string) {
  return suite.root
    .collection("users")
    .getFirstListItem(suite.root.filter("name = {:name}", { name }));
}

/** Signed in as the administrator, on the staff screen. */
const signIn = () => suite.open("/staff", '[data-testid="staff-page"]');

/** Picks a base role in the member dialog; the role field is a list box, not a native select. */
async function chooseRole(page: Page, label: string): Promise<void> {
  await page.getByTestId("member-role").click();
  await page.getByRole("option", { name: label, exact: true }).click();
}

describe("staff screen", () => {
  it("creates a member with a PIN and shows the recovery code once", async () => {
    const page = await signIn();
    await page.getByTestId("create-staff").click();
    await page.getByTestId("member-username").fill("Sam Lee");
    expect(await page.getByTestId("member-username").inputValue()).toBe("samlee");
    await chooseRole(page, "Cashier");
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
    const clean = { screen: [], member: [], recoveryCode: [], stepUp: [], roles: [], roleForm: [] };
    for (const language of ["en", "ar"]) {
      if (language !== "en") {
        await switchLanguage(page, language);
        await page.getByTestId("staff-page").waitFor();
      }
      const name = `font${language}`;
      const screen = await fontFaults(page);

      // A new member: its dialog, then the recovery code shown once it is saved.
      await page.getByTestId("create-staff").click();
      await page.getByTestId("member-username").fill(name);
      const member = await fontFaults(page);
      await page.getByTestId("member-password").fill("font-pass-1");
      await page.getByTestId("member-confirm-password").fill("font-pass-1");
      await page.getByTestId("member-pin").fill("2468");
      await page.getByTestId("member-save").click();
      await page.getByTestId("recovery-code").waitFor({ timeout: 10_000 });
      const recoveryCode = await fontFaults(page);
      await page.getByTestId("recovery-saved").click();
      await page.getByTestId("recovery-code-dialog").waitFor({ state: "detached" });

      // That member's security tab asks the signed-in user's password before a new code.
      await page.locator(`[data-testid="staff-card"][data-name="${name}"] button`).click();
      await page.getByRole("menuitem").first().click();
      await page.getByRole("tab").last().click();
      await page.getByTestId("recovery-generate").click();
      await page.getByTestId("step-up-dialog").waitFor();
      const stepUp = await fontFaults(page);
      await page.keyboard.press("Escape");
      await page.getByTestId("step-up-dialog").waitFor({ state: "detached" });
      await page.keyboard.press("Escape");
      await page.getByTestId("staff-modal").waitFor({ state: "detached" });

      // The roles dialog: its list, then a new role's form.
      await page.getByTestId("manage-roles").click();
      await page.getByTestId("new-role").waitFor();
      const roles = await fontFaults(page);
      await page.getByTestId("new-role").click();
      await page.getByTestId("role-form").waitFor();
      const roleForm = await fontFaults(page);
      await page.keyboard.press("Escape");
      await page.getByTestId("roles-dialog").waitFor({ state: "detached" });

      seen[language] = {
        dir: await page.evaluate(() => document.documentElement.dir),
        screen,
        member,
        recoveryCode,
        stepUp,
        roles,
        roleForm,
      };
    }
    expect(seen).toEqual({ en: { dir: "ltr", ...clean }, ar: { dir: "rtl", ...clean } });
  });

  it("names the permissions and modules of the access editor in French and in Arabic", async () => {
    const page = await signIn();
    const englishLabels = new Set(PERMISSIONS.map((p) => p.label));
    const labels = { fr: frPermissions, ar: arPermissions } as const;
    for (const language of ["fr", "ar"] as const) {
      const texts = buildDictionary(slots[language]);
      const { perm, module } = labels[language];
      await switchLanguage(page, language);
      await page.getByTestId("staff-page").waitFor();
      await page.getByTestId("create-staff").click();
      const dialog = page.getByTestId("staff-modal");
      await dialog.getByRole("tab").nth(1).click();
      const editor = dialog.getByTestId("role-access-editor");
      await editor.getByRole("button", { name: texts["rbac.customize"], exact: true }).click();

      // The first module's heading and rows, then one module granted whole.
      const dashboard = editor.locator('[data-module="dashboard"]');
      expect(await dashboard.locator("strong").innerText()).toBe(module.dashboard);
      await editor.getByText(perm["dashboard.view"], { exact: true }).waitFor();
      await dashboard.getByRole("button", { name: texts["rbac.select_all"] }).click();
      const access = editor.getByTestId("effective-access");
      await access.getByText(`${module.dashboard} 2/2`).waitFor();

      // The search finds a permission by its translated label.
      const search = editor.getByPlaceholder(texts["rbac.search_perms"]);
      await search.fill(perm["cash.drawer.open"]);
      await editor.getByText(perm["cash.drawer.open"], { exact: true }).waitFor();
      await search.fill("");

      // Every label shown (the ids in their mono font aside) is translated, with no key left raw.
      const shown = await editor.evaluate((root) =>
        [
          ...root.querySelectorAll("[data-module] strong"),
          ...root.querySelectorAll("label > span:first-child"),
          ...root.querySelectorAll('[data-testid="effective-access"] li'),
          ...root.querySelectorAll('[data-testid="effective-access"] h4, h5'),
        ].map((node) => (node.firstChild?.textContent ?? "").replace(/^✕\s*/, "").trim()),
      );
      const restricted = await access.locator("li").allInnerTexts();
      expect(restricted.length, language).toBeGreaterThan(0);
      expect(
        restricted.every((item) => Object.values(perm).includes(item.replace(/^✕\s*/, ""))),
      ).toBe(true);
      expect(shown.length, language).toBeGreaterThan(5);
      expect(
        shown.filter((text) => englishLabels.has(text) || rawKeys(text).length > 0),
        language,
      ).toEqual([]);
      expect(await page.evaluate(() => document.documentElement.dir)).toBe(
        language === "ar" ? "rtl" : "ltr",
      );
      await page.screenshot({
        path: join(process.env.QUENZO_E2E_OUT ?? tmpdir(), `staff-permissions-${language}.png`),
      });
      await page.keyboard.press("Escape");
      await dialog.waitFor({ state: "detached" });
    }
  });

  it.each([
    ["en", "Waiter", "Permissions", "permissions"],
    ["ar", "نادل", "الصلاحيات", "صلاحية"],
  ])(
    "counts on the Permissions tab, in %s, what the chosen role gives",
    async (language, waiter, tab, unit) => {
      const page = await signIn();
      if (language !== "en") {
        await switchLanguage(page, language);
        await page.getByTestId("staff-page").waitFor();
      }
      await page.getByTestId("create-staff").click();
      await chooseRole(page, waiter);
      const badge = page.getByTestId("permissions-badge");
      const given = Number(await badge.innerText());
      expect(given).toBeGreaterThan(0);
      await page.getByRole("tab", { name: new RegExp(tab) }).click();
      // The badge and the role editor count the same access.
      expect(await page.getByTestId("permissions-count").innerText()).toContain(String(given));
      expect(await page.getByTestId("permissions-count").innerText()).toContain(unit);
      await page.screenshot({
        path: join(process.env.QUENZO_E2E_OUT ?? tmpdir(), `staff-badge-${language}.png`),
      });
      await page.keyboard.press("Escape");
      await page.close();
    },
  );

  it("refuses to leave no active administrator, on the page and from the data server", async () => {
    // The installation's own administrator steps aside, so the one signed in is the last.
    for (const other of await suite.root
      .collection("users")
      .getFullList({ filter: 'role = "admin"' }))
      if (other.name !== ADMIN.name)
        await suite.root.collection("users").update(other.id, { is_active: false });
    const page = await signIn();
    // The page's own rule: the only administrator cannot be made a cashier.
    await page.getByRole("button", { name: `Actions ${ADMIN.name}` }).click();
    expect(await page.getByRole("menuitem", { name: "Deactivate" }).isDisabled()).toBe(true);
    await page.getByRole("menuitem", { name: "Edit" }).click();
    await chooseRole(page, "Cashier");
    // The PIN comes first among the checks: this administrator has none yet.
    await page.getByTestId("member-pin").fill("4321");
    await page.getByTestId("member-save").click();
    await toastText(page, LAST_ADMIN_TEXT);
    await page.keyboard.press("Escape");
    await page.getByTestId("staff-modal").waitFor({ state: "detached" });

    // A second administrator lets the page allow it; when that one is switched off behind the
    // page's back, the data server's refusal reaches the page with the same text.
    const second = await suite.root.collection("users").create({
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
    await suite.root.collection("users").update(second.id, { is_active: false });
    await page.getByRole("button", { name: `Actions ${ADMIN.name}` }).click();
    await page.getByRole("menuitem", { name: "Deactivate" }).click();
    await toastText(page, LAST_ADMIN_TEXT);
    expect((await member(ADMIN.name)).is_active).toBe(true);
  });
});
