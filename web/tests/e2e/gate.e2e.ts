// The start-up gate in a plain browser (no desktop host) against our own data server.
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startDataServer, type DataServer } from "./dataServer";
import { launchBrowser, openPage } from "./harness";

let browser: Browser;
let server: DataServer | undefined;
let serverUrl = "";

beforeAll(async () => {
  server = await startDataServer();
  serverUrl = server.url;
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
  await server?.stop();
});

const gate = '[data-testid="start-page"]';

describe("start-up gate in a browser", () => {
  it("a first start asks for the role; Server goes on to sign-in without a host", async () => {
    const { page, goto, shown } = await openPage(browser);
    await goto("/");
    await shown('[data-testid="gate-mode"]');
    expect(await page.getByRole("button", { name: /Continue/ }).isDisabled()).toBe(true);
    await page.getByRole("radio", { name: /Server/ }).click();
    await page.getByRole("button", { name: /Continue/ }).click();
    // No host starts a local data server here, so the form's staff list cannot load.
    await page.locator('[data-testid="signin-step"]').waitFor({ timeout: 10_000 });
    expect(await page.getByRole("button", { name: /Server Mode · Change/ }).isVisible()).toBe(true);
  });

  it("the client's dialog tests the real data server, refuses a bad address and connects", async () => {
    const { page, goto, shown } = await openPage(browser);
    await goto("/");
    await page.getByRole("radio", { name: /Client/ }).click();
    await page.getByRole("button", { name: /Continue/ }).click();
    await shown('[data-testid="connect-dialog"]');
    const field = page.getByLabel("Backend Server Address");
    await field.fill("10.0.0.300");
    expect(await page.getByText("Enter a valid address").isVisible()).toBe(true);
    expect(await page.getByRole("button", { name: "Connect", exact: true }).isDisabled()).toBe(
      true,
    );
    await field.fill(serverUrl);
    await page.getByRole("button", { name: "Test Connection" }).click();
    await shown('[data-testid="test-result"]');
    expect(await page.getByTestId("test-result").textContent()).toBe("Reachable");
    await page.getByRole("button", { name: "Connect", exact: true }).click();
    await shown('[data-testid="signin-step"]');
    expect(await page.evaluate(() => localStorage.getItem("pb_server_url"))).toBe(serverUrl);
  });

  it("Arabic turns the panel right to left", async () => {
    const { page, goto, shown } = await openPage(browser);
    await page.setViewportSize({ width: 1280, height: 800 });
    await goto("/");
    await shown('[data-testid="gate-mode"]');
    await page.getByRole("button", { name: "Change language" }).click();
    await page.getByRole("menuitemradio", { name: /العربية/ }).click();
    await shown("text=كيف تستخدم هذا التطبيق؟");
    expect(await page.getByTestId("gate-panel").getAttribute("dir")).toBe("rtl");
    expect(await page.locator(".gate-hero img").isVisible()).toBe(true);
    const outDir = process.env.QUENZO_E2E_OUT ?? tmpdir();
    await page.locator(gate).screenshot({ path: join(outDir, "gate-arabic.png") });
  });
});
