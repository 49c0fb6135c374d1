// Sign-in through the real sign-in screen against the real data server, and a session that the
// server ends (the member's password changed elsewhere) sending the user back to sign in.
import type PocketBase from "pocketbase";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { LOGIN_SUFFIX } from "../../shell/access/loginIdentity";
import { startDataServer, type DataServer } from "./dataServer";
import { launchBrowser, openPage } from "./harness";

const SUPERUSER = { email: "root@quenzo.test", password: "root-password-1" };
const MEMBER = { name: "sara", password: "till-pass-1" };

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
});
