// The owner's settings tabs in Chromium against our own data server: a loyalty earn rate reaching
// a second terminal's open loyalty tab, a terminal switched to the client role, a sales clear
// that counts, runs and reloads, End Shift signing out, and each tab drawn in Arabic.
import type { BrowserContext } from "playwright-core";
import { describe, expect, it } from "vitest";
import { expectArabicTab } from "./arabicTab";
import { browserSuite } from "./browserSuite";
import { openPage, switchLanguage, type WatchedPage } from "./harness";
import { installHostStandIn } from "./hostStandIn";
import { signInOnForm } from "./session";

const OWNER = { name: "chef", password: "chef-password-1" };

const suite = browserSuite({ admin: OWNER });

/** Host commands the page sent, kept in the page's storage across reloads. */
function recordCommands(context: BrowserContext) {
  return context.addInitScript(() => {
    const host = (window as unknown as { __QUENZO__: { invoke: Function } }).__QUENZO__;
    const invoke = host.invoke;
    host.invoke = async (command: string, args: unknown) => {
      const sent = JSON.parse(localStorage.getItem("__host_commands") ?? "[]");
      sent.push(command);
      localStorage.setItem("__host_commands", JSON.stringify(sent));
      if (command === "get_server_mode") return true;
      return invoke(command, args);
    };
  });
}

async function terminal(): Promise<WatchedPage> {
  const watched = await openPage(suite.browser);
  await watched.page.setViewportSize({ width: 1400, height: 900 });
  const context = watched.page.context();
  await installHostStandIn(context, {
    printers: "[]",
    seed: {
      app_mode: JSON.stringify("server"),
      quenzo_mode_setup_completed: "true",
      pb_server_url: JSON.stringify(suite.server.url),
      // The wizard stays closed: this suite is about the tabs.
      quenzo_setup_completed: JSON.stringify("true"),
    },
  });
  await recordCommands(context);
  await watched.goto("/");
  await signInOnForm(watched, OWNER);
  return watched;
}

async function openTab(watched: WatchedPage, tab: string) {
  await watched.goto(`/settings/pos?tab=${tab}`);
  await watched.shown(`[data-testid="settings-section-${tab}"]`);
}

const hostRows = (watched: WatchedPage) =>
  watched.page.evaluate(() => JSON.parse(localStorage.getItem("__host_local_settings") ?? "{}"));

describe("owner settings", () => {
  it("an earn rate saved on one terminal shows in the other's open loyalty tab", async () => {
    const [first, second] = [await terminal(), await terminal()];
    await openTab(first, "loyalty");
    await openTab(second, "loyalty");
    const before = (await suite.root.collection("loyalty_settings").getFullList())[0];
    await first.shown("#loyalty-earnRate");
    await second.shown("#loyalty-earnRate");
    // Every control but the master switch waits for the programme to run.
    await first.page.getByTestId("loyalty-enabled").click();
    await expect
      .poll(() => second.page.getByTestId("loyalty-enabled").getAttribute("aria-checked"), {
        timeout: 10_000,
      })
      .toBe("true");
    const rate = first.page.locator("#loyalty-earnRate");
    await rate.fill("3");
    await rate.press("Enter");
    await expect
      .poll(() => second.page.locator("#loyalty-earnRate").inputValue(), { timeout: 10_000 })
      .toBe("3");
    const after = (await suite.root.collection("loyalty_settings").getFullList())[0];
    expect(after.earn_rate).toBe(3);
    expect(after.version).toBe(before.version + 2);
    // Emptied, the TTL saves its lowest value, whenever the reloads that the earlier saves set off
    // come in: they change nothing of it, so they leave what is typed there.
    const ttl = first.page.locator("#loyalty-reservationTtlMinutes");
    await ttl.click();
    await ttl.press("Control+A");
    await ttl.press("Backspace");
    await ttl.press("Enter");

    await expect
      .poll(
        async () =>
          (await suite.root.collection("loyalty_settings").getFullList())[0]
            .reservation_ttl_minutes,
      )
      .toBe(1);
    await first.page.reload();
    await first.shown('[data-testid="settings-section-loyalty"]');
    await expect.poll(() => first.page.locator("#loyalty-earnRate").inputValue()).toBe("3");
    await first.page.context().close();
    await second.page.context().close();
  }, 150_000);

  it("a sales clear counts, runs and reloads", async () => {
    const customer = await suite.root.collection("customers").create({ name: "Nadia" });
    await suite.root.collection("orders").create({ status: "completed", total: 12 });
    await suite.root.collection("orders").create({ status: "completed", total: 8 });
    await suite.root.collection("cash_registers").create({ name: "Till" });
    const watched = await terminal();
    const { page } = watched;
    await openTab(watched, "clear-db");
    await page.getByTestId("clear-preset-clear_sales").click();
    await expect.poll(() => page.getByTestId("clear-total").textContent()).toBe("3");
    expect(await page.getByTestId("clear-submit").isDisabled()).toBe(true);
    await page.getByTestId("clear-confirm").fill("CLEAR");
    expect(await page.getByTestId("clear-pin").count()).toBe(0);
    await page.getByTestId("clear-submit").click();
    // Listening before the delete: the page reloads a few seconds after it, and on a busy
    // machine that can come before a listener set up afterwards.
    const reloaded = page.waitForEvent("load", { timeout: 30_000 });
    await page
      .getByTestId("clear-dialog")
      .getByRole("button", { name: "Yes, delete", exact: true })
      .click();
    await watched.shown('[data-testid="clear-done"]');
    expect(await page.getByTestId("clear-done").textContent()).toContain("3 records deleted.");
    await reloaded;
    await watched.shown('[data-testid="settings-section-clear-db"]');
    expect((await suite.root.collection("orders").getList(1, 1)).totalItems).toBe(0);
    expect((await suite.root.collection("cash_registers").getList(1, 1)).totalItems).toBe(0);
    expect((await suite.root.collection("customers").getOne(customer.id)).name).toBe("Nadia");
    const logs = await suite.root.collection("admin_audit_logs").getFullList();
    expect(logs[0]).toMatchObject({ preset: "clear_sales", total: 3 });
    await page.context().close();
  }, 90_000);

  it("End Shift signs out and goes to the start page", async () => {
    const watched = await terminal();
    const { page } = watched;
    await watched.goto("/account-settings");
    await page.getByTestId("user-menu").click();
    await page.getByTestId("end-shift").click();
    await page.waitForURL((url) => url.pathname === "/");
    await watched.shown('[data-testid="signin-form"]');
    await page.context().close();
  });

  it("the client role stores the server address and stops the local data server", async () => {
    const watched = await terminal();
    const { page } = watched;
    await openTab(watched, "app-mode");
    await page.getByTestId("app-mode-client").click();
    await page.getByTestId("app-mode-address").fill("192.168.1.10");
    await page.getByTestId("app-mode-apply").click();
    await page.getByRole("button", { name: "Change & Restart" }).click();
    await expect
      .poll(async () => (await hostRows(watched)).pb_server_url)
      .toBe(JSON.stringify("http://192.168.1.10:8090"));
    const rows = await hostRows(watched);
    expect(rows.app_mode).toBe(JSON.stringify("client"));
    const sent: string[] = await page.evaluate(() =>
      JSON.parse(localStorage.getItem("__host_commands") ?? "[]"),
    );
    expect(sent).toContain("stop_pocketbase");
    expect(sent.indexOf("stop_pocketbase")).toBeLessThan(
      sent.lastIndexOf("plugin:process|restart"),
    );
    await page.context().close();
  });

  it("draws each owner tab right to left in Arabic, every key found", async () => {
    const watched = await terminal();
    const { page } = watched;
    await switchLanguage(page, "ar");
    const tabs = [
      { tab: "loyalty", heading: "برنامج الولاء", shows: "تفعيل برنامج الولاء" },
      { tab: "integrations", heading: "التكاملات", shows: "عملاء الإنترنت" },
      { tab: "app-mode", heading: "وضع التطبيق", shows: "تطبيق وإعادة التشغيل" },
      { tab: "backup", heading: "النسخ الاحتياطي والاستعادة", shows: "إنشاء نسخة احتياطية" },
      { tab: "clear-db", heading: "مسح قاعدة البيانات", shows: "اختر ما تريد مسحه" },
    ];
    for (const entry of tabs) {
      await openTab(watched, entry.tab);
      await expectArabicTab(page, page.getByTestId(`settings-section-${entry.tab}`), entry);
    }
    await page.context().close();
  }, 90_000);
});
