// The start-up gate in a plain browser (no desktop host) against our own data server.
import { spawn, type ChildProcess } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import type { Browser } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { waitForHealth } from "../../shell/serverHealth";
import { launchBrowser, openPage } from "./harness";

const repo = fileURLToPath(new URL("../../..", import.meta.url));
// The data server built beside the pages: QUENZO_PB_BIN, else the CI build.
const pbBinary = process.env.QUENZO_PB_BIN ?? join(repo, "build/ci/bin/pocketbase");

function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once("error", reject);
    probe.listen(0, "127.0.0.1", () => {
      const { port } = probe.address() as { port: number };
      probe.close(() => resolve(port));
    });
  });
}

let browser: Browser;
let server: ChildProcess | undefined;
let serverUrl = "";
let dataDir = "";

beforeAll(async () => {
  if (!existsSync(pbBinary)) throw new Error(`${pbBinary} is missing: build the pocketbase target`);
  dataDir = mkdtempSync(join(tmpdir(), "quenzo-gate-"));
  const port = await freePort();
  serverUrl = `http://127.0.0.1:${port}`;
  server = spawn(
    pbBinary,
    [
      "serve",
      `--http=127.0.0.1:${port}`,
      "--dir",
      dataDir,
      "--migrationsDir",
      join(repo, "pb_migrations"),
    ],
    { stdio: "ignore" },
  );
  if (!(await waitForHealth(serverUrl)))
    throw new Error(`the data server did not answer at ${serverUrl}`);
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
  server?.kill();
  if (dataDir) rmSync(dataDir, { recursive: true, force: true });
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
