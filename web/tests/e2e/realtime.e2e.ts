// The realtime connection of a signed-in page against our own data server: a normal page load
// raises no console error, the shared data catches up after the network comes back, and a
// change of member closes the first member's connection before the second one's opens.
import { connect, createServer, type Socket } from "node:net";
import type { AddressInfo } from "node:net";
import type { Browser, Page } from "playwright-core";
import type PocketBase from "pocketbase";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startDataServer, type DataServer } from "./dataServer";
import { launchBrowser, openPage, type WatchedPage } from "./harness";

const SUPERUSER = { email: "root@quenzo.test", password: "root-password-1" };
const SUFFIX = "@staff.quenzo.local";
const ADMIN = { name: "ada", password: "ada-password-1", role: "admin" };
const CASHIER = { name: "cal", password: "cal-password-1", role: "cashier" };
type Member = typeof ADMIN;

let browser: Browser;
let server: DataServer | undefined;
let link: Link | undefined;
let root: PocketBase;

type Link = { url: string; cut: () => void; restore: () => void; close: () => Promise<void> };

/**
 * The terminal's network to the data server: a loopback relay that can be cut, closing every
 * open connection and refusing new ones, and restored.
 */
async function startLink(target: string): Promise<Link> {
  const { hostname, port } = new URL(target);
  const sockets = new Set<Socket>();
  let up = true;
  const relay = createServer((terminal) => {
    if (!up) {
      terminal.destroy();
      return;
    }
    const upstream = connect(Number(port), hostname);
    const close = () => {
      for (const socket of [terminal, upstream]) {
        socket.destroy();
        sockets.delete(socket);
      }
    };
    for (const socket of [terminal, upstream]) {
      sockets.add(socket);
      socket.on("error", close);
      socket.on("close", close);
    }
    terminal.pipe(upstream);
    upstream.pipe(terminal);
  });
  await new Promise<void>((resolve) => relay.listen(0, "127.0.0.1", resolve));
  return {
    url: `http://127.0.0.1:${(relay.address() as AddressInfo).port}`,
    cut: () => {
      up = false;
      for (const socket of sockets) socket.destroy();
    },
    restore: () => {
      up = true;
    },
    close: () => {
      for (const socket of sockets) socket.destroy();
      return new Promise((resolve) => relay.close(() => resolve()));
    },
  };
}

async function createMember({ name, password, role }: Member) {
  await root.collection("users").create({
    name,
    email: `${name}${SUFFIX}`,
    password,
    passwordConfirm: password,
    role,
    role_key: role,
    is_active: true,
  });
}

beforeAll(async () => {
  server = await startDataServer({ superuser: SUPERUSER });
  link = await startLink(server.url);
  root = await server.superuserClient();
  await createMember(ADMIN);
  await createMember(CASHIER);
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
  await link?.close();
  await server?.stop();
});

declare global {
  interface Window {
    __eventSources?: EventSource[];
  }
}

/** Keeps every realtime connection the page makes, to tell which are still open. */
function recordEventSources() {
  const Native = window.EventSource;
  window.__eventSources = [];
  window.EventSource = class extends Native {
    constructor(url: string | URL, init?: EventSourceInit) {
      super(url, init);
      window.__eventSources?.push(this);
    }
  };
}

/** Waits until the page holds `count` open realtime connections and none still connecting. */
async function waitForOpenConnections(page: Page, count: number): Promise<void> {
  for (const deadline = Date.now() + 10_000; Date.now() < deadline;) {
    const [open, connecting] = await page.evaluate(() => {
      const all = window.__eventSources ?? [];
      return [
        all.filter((es) => es.readyState === 1).length,
        all.filter((es) => es.readyState === 0).length,
      ];
    });
    if (open === count && connecting === 0) return;
    await page.waitForTimeout(100);
  }
  throw new Error(`the page did not settle on ${count} open realtime connection(s)`);
}

/** Console errors and uncaught exceptions, the faults a plain page load must not raise. */
const pageFaults = (watched: WatchedPage) =>
  watched.problems.filter((p) => p.startsWith("console:") || p.startsWith("exception:"));

async function signInAs(watched: WatchedPage, member: Member): Promise<void> {
  const { page, shown } = watched;
  await shown('[data-testid="signin-form"]');
  await page.locator("#signin-user").click();
  await page.locator('[role="option"]', { hasText: member.name }).locator("button").click();
  await page.getByPlaceholder("Enter password").fill(member.password);
  await page.getByRole("button", { name: "Login", exact: true }).click();
  await page.waitForURL(/\/dashboard$/, { timeout: 10_000 });
}

/** Through the gate as a client terminal of the test server, to the sign-in form. */
async function throughGate({ page, shown }: WatchedPage): Promise<void> {
  await page.getByRole("radio", { name: /Client/ }).click();
  await page.getByRole("button", { name: /Continue/ }).click();
  await shown('[data-testid="connect-dialog"]');
  await page.getByLabel("Backend Server Address").fill(link!.url);
  await page.getByRole("button", { name: "Connect", exact: true }).click();
}

/** A fresh page signed in as `member`, on `path`. */
async function signedIn(member: Member, path: string): Promise<WatchedPage> {
  const watched = await openPage(browser);
  const { page, goto, shown } = watched;
  await page.addInitScript(recordEventSources);
  await page.setViewportSize({ width: 1280, height: 900 });
  await goto("/");
  await throughGate(watched);
  await signInAs(watched, member);
  await goto(path);
  await shown('[data-testid="staff-page"]');
  return watched;
}

describe("realtime on a signed-in page", () => {
  it("loads /staff without a console error and catches up after the network comes back", async () => {
    const watched = await signedIn(ADMIN, "/staff");
    const { page } = watched;
    await page.locator('[data-testid="staff-card"][data-name="cal"]').waitFor();
    await waitForOpenConnections(page, 1);
    // Late rejections and errors of the loads and subscriptions would show by now.
    await page.waitForTimeout(1_000);
    expect(pageFaults(watched)).toEqual([]);

    link!.cut();
    await waitForOpenConnections(page, 0);
    // Changed by another terminal while this one is cut off: no event will ever carry it.
    await createMember({ name: "dee", password: "dee-password-1", role: "waiter" });
    link!.restore();
    await page.locator('[data-testid="staff-card"][data-name="dee"]').waitFor({ timeout: 15_000 });
    await waitForOpenConnections(page, 1);
  });

  it("closes the first member's connection at sign-out and opens the next member's", async () => {
    const watched = await signedIn(ADMIN, "/staff");
    const { page, goto, shown } = watched;
    await waitForOpenConnections(page, 1);
    const refusals: string[] = [];
    page.on("response", (response) => {
      if (response.url().endsWith("/api/realtime") && response.status() >= 400)
        refusals.push(`${response.status()} ${response.request().method()}`);
    });

    await page.getByRole("button", { name: /More/ }).click();
    await page
      .getByTestId("more-menu")
      .getByRole("button", { name: /Log Out/ })
      .click();
    await page.waitForURL((url) => url.pathname === "/", { timeout: 10_000 });
    await waitForOpenConnections(page, 0);

    // The same page, no reload: the next member's connection carries the next member's rights.
    await throughGate(watched);
    await signInAs(watched, CASHIER);
    await waitForOpenConnections(page, 1);
    await page.waitForTimeout(1_000);
    expect(refusals).toEqual([]);
    expect(pageFaults(watched)).toEqual([]);

    // A cashier may not open the staff screen; the screen says so instead of showing the list.
    await goto("/staff");
    await shown('[data-testid="staff-denied"]');
    expect(await page.getByTestId("staff-denied").textContent()).toContain(
      "You do not have permission to view staff.",
    );
    expect(await page.locator('[data-testid="staff-card"]').count()).toBe(0);
  });
});
