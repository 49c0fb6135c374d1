// Signing in as a person would in a plain browser, for the suites that start on a signed-in screen.
import type { Browser, BrowserContext, Page } from "playwright-core";
import PocketBase from "pocketbase";
import { openPage, type WatchedPage } from "./harness";
import { clientTerminalSeed, installHostStandIn, recordHostCalls } from "./hostStandIn";
import { forwardTcpPrinting } from "./loopbackPrinter";

export type Account = { name: string; password: string };

/** The address a member signs in with: their name at the staff domain. */
export const staffEmail = (account: Account) => `${account.name}@staff.quenzo.local`;

/** A client of `serverUrl` signed in as the member `account`, its requests never cancelled. */
export async function memberClient(serverUrl: string, account: Account): Promise<PocketBase> {
  const pb = new PocketBase(serverUrl);
  pb.autoCancellation(false);
  await pb.collection("users").authWithPassword(staffEmail(account), account.password);
  return pb;
}

/**
 * An active member of `role` signing in with `account`'s name and password; `fields` add to the
 * record or replace its own (a custom role's `role_key`, rights granted or revoked).
 */
export function createMember(
  root: PocketBase,
  account: Account,
  role: string,
  fields: Record<string, unknown> = {},
) {
  return root.collection("users").create({
    name: account.name,
    email: staffEmail(account),
    password: account.password,
    passwordConfirm: account.password,
    role,
    role_key: role,
    is_active: true,
    ...fields,
  });
}

/** The kiosk's own account, holding only what a kiosk needs, and a cashier who approves. */
export async function createKioskAndCashier(root: PocketBase, kiosk: Account, cashier: Account) {
  await root.collection("roles").create({
    key: "kiosk_terminal",
    name: "Kiosk terminal",
    grants: ["kiosk.manage", "products.items.view"],
  });
  await createMember(root, kiosk, "custom", { role_key: "kiosk_terminal" });
  await createMember(root, cashier, "cashier");
}

/** An active administrator signing in with `account`'s name and password. */
export const createAdministrator = (root: PocketBase, account: Account) =>
  createMember(root, account, "admin");

/** Through the gate as a client terminal of `serverUrl`, signed in as `account` on the dashboard. */
export async function signInOnDashboard(
  browser: Browser,
  serverUrl: string,
  account: Account,
  viewport = { width: 1280, height: 900 },
): Promise<WatchedPage> {
  const watched = await openPage(browser);
  const { page, goto, shown } = watched;
  await page.setViewportSize(viewport);
  await goto("/");
  await page.getByRole("radio", { name: /Client/ }).click();
  await page.getByRole("button", { name: /Continue/ }).click();
  await shown('[data-testid="connect-dialog"]');
  await page.getByLabel("Backend Server Address").fill(serverUrl);
  await page.getByRole("button", { name: "Connect", exact: true }).click();
  await signInOnForm(watched, account);
  return watched;
}

/** From the sign-in form to the dashboard: the member picked from the list, then the password. */
export async function signInOnForm({ page, shown }: WatchedPage, account: Account): Promise<void> {
  await shown('[data-testid="signin-form"]');
  await page.locator("#signin-user").click();
  await page.locator('[role="option"]', { hasText: account.name }).locator("button").click();
  await page.getByPlaceholder("Enter password").fill(account.password);
  await page.getByRole("button", { name: "Login", exact: true }).click();
  await page.waitForURL(/\/dashboard$/, { timeout: 10_000 });
}

/**
 * `account` signed in on a client terminal of `serverUrl` (its host stood in) whose own stored
 * preferences name the network receipt printer at `printerPort`, as the settings screen keeps
 * them; its TCP printing goes over loopback.
 */
export async function signInOnPrinterTerminal(
  browser: Browser,
  serverUrl: string,
  printerPort: number,
  account: Account,
): Promise<WatchedPage> {
  const watched = await openPage(browser);
  const context = watched.page.context();
  await watched.page.setViewportSize({ width: 1280, height: 900 });
  await installHostStandIn(context, {
    printers: "[]",
    seed: clientTerminalSeed(serverUrl, {
      escposPrinterType: "network",
      networkPrinterHost: "127.0.0.1",
      networkPrinterPort: printerPort,
    }),
  });
  await forwardTcpPrinting(context);
  await watched.goto("/");
  await signInOnForm(watched, account);
  return watched;
}

/**
 * `account` at the till of a client terminal of `serverUrl` (its host stood in) with these
 * device-local preferences; `prepare` adds to the context before the first page loads, `stored`
 * to the terminal's other stored entries (`quenzo_default_printer`).
 */
export async function openTillTerminal(
  browser: Browser,
  serverUrl: string,
  account: Account,
  localSettings: Record<string, unknown> = {},
  prepare: (context: BrowserContext) => Promise<unknown> = async () => {},
  stored: Record<string, string> = {},
): Promise<Page> {
  const { page, shown } = await openClientTerminal(
    browser,
    { serverUrl, account, path: "/pos" },
    localSettings,
    prepare,
    stored,
  );
  await shown('[data-testid="till-product"] >> nth=0');
  return page;
}

/** `account` at the kiosk's start screen of a client terminal of `serverUrl`; `prepare` as above. */
export async function openKioskTerminal(
  browser: Browser,
  serverUrl: string,
  account: Account,
  prepare: (context: BrowserContext) => Promise<unknown> = async () => {},
): Promise<Page> {
  const { page, shown } = await openClientTerminal(
    browser,
    { serverUrl, account, path: "/kiosk" },
    {},
    prepare,
  );
  await shown('[data-testid="kiosk-start"]');
  return page;
}

async function openClientTerminal(
  browser: Browser,
  at: { serverUrl: string; account: Account; path: string },
  localSettings: Record<string, unknown>,
  prepare: (context: BrowserContext) => Promise<unknown>,
  stored: Record<string, string> = {},
): Promise<WatchedPage> {
  const watched = await openPage(browser);
  const { page, goto } = watched;
  await page.setViewportSize({ width: 1280, height: 900 });
  await installHostStandIn(page.context(), {
    printers: "[]",
    seed: { ...clientTerminalSeed(at.serverUrl, localSettings), ...stored },
  });
  await prepare(page.context());
  await goto("/");
  await signInOnForm(watched, at.account);
  await goto(at.path);
  return watched;
}

/**
 * `account` signed in on a client terminal of `serverUrl` inside the stand-in desktop host, with
 * no printer of its own; its prints reach the host's commands, which `hostCalls` reads.
 */
export async function signInInHost(
  browser: Browser,
  serverUrl: string,
  account: Account,
  viewport?: { width: number; height: number },
): Promise<WatchedPage> {
  const watched = await openPage(browser);
  const context = watched.page.context();
  if (viewport) await watched.page.setViewportSize(viewport);
  await installHostStandIn(context, { printers: "[]", seed: clientTerminalSeed(serverUrl) });
  await recordHostCalls(context);
  await watched.goto("/");
  await signInOnForm(watched, account);
  return watched;
}
