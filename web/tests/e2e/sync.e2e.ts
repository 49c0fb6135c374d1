// A signed-in member in a plain browser against our own data server: the shared data loads
// behind the root layout, and a failed settings load shows the red status banner.
import type { Browser } from "playwright-core";
import PocketBase from "pocketbase";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startDataServer, type DataServer } from "./dataServer";
import { launchBrowser, openPage, type WatchedPage } from "./harness";

const ROOT = { email: "root@quenzo.test", password: "root-password-1" };
const MEMBER = { email: "owner@quenzo.test", password: "password-123" };

let browser: Browser;
let server: DataServer | undefined;
let serverUrl = "";
let admin: PocketBase;

beforeAll(async () => {
  server = await startDataServer({ superuser: ROOT });
  serverUrl = server.url;
  admin = await server.superuserClient();
  await admin.collection("users").create({
    ...MEMBER,
    passwordConfirm: MEMBER.password,
    name: "Owner",
    role: "admin",
  });
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
  await server?.stop();
});

/** A page whose storage already holds the member's session, as after a sign-in. */
async function signedInPage(): Promise<WatchedPage> {
  const member = new PocketBase(serverUrl);
  const auth = await member.collection("users").authWithPassword(MEMBER.email, MEMBER.password);
  const watched = await openPage(browser);
  const record = auth.record;
  await watched.page.addInitScript(
    ({ url, token, record }) => {
      localStorage.setItem("pb_server_url", url);
      localStorage.setItem("pocketbase_auth", JSON.stringify({ token, record }));
      localStorage.setItem("token", token);
      localStorage.setItem("token_expires_at", String(Date.now() + 3_600_000));
      const currentUser = {
        id: record.id,
        name: record.name,
        username: record.email,
        email: record.email,
        role: "admin",
        permissions: [],
        isActive: true,
      };
      localStorage.setItem(
        "user-storage",
        JSON.stringify({ state: { currentUser, users: [] }, version: 0 }),
      );
    },
    { url: serverUrl, token: auth.token, record },
  );
  return watched;
}

describe("sync behind the root layout", () => {
  it("loads the shared data without a banner", async () => {
    const { page, goto, shown } = await signedInPage();
    const synced = page.waitForEvent("console", {
      predicate: (m) => m.text().startsWith("[Sync] Tier 2 sync initiated"),
      // Sign-in, the access check and the first tier come before it: seconds on a busy machine.
      timeout: 40_000,
    });
    await goto("/no-such-screen");
    await shown('[data-testid="not-found-page"]');
    await synced;
    expect(await page.locator('[data-testid="sync-banner"]').count()).toBe(0);
  });

  it("shows the red banner when the settings record is missing", async () => {
    const [record] = await admin.collection("settings").getFullList();
    await admin.collection("settings").delete(record.id);
    const { page, goto } = await signedInPage();
    await goto("/no-such-screen");
    const banner = page.locator('[data-testid="sync-banner"]');
    await banner.waitFor({ timeout: 10_000 });
    expect(await page.getByTestId("sync-banner-message").textContent()).toBe(
      "Critical data failed to load: Menu & Categories.The POS may not work correctly. " +
        "(No settings record found in the database. Has the migration run?)",
    );
    expect(await page.locator("#sync-dismiss-btn").count()).toBe(0);
  });
});
