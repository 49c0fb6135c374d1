// The settings page in Chromium against our own data server, with a host stand-in per terminal:
// the first-time wizard on a fresh server terminal, every tab's change surviving a reload, the
// restaurant-wide values reaching a second terminal while its own device values stay its own,
// a restricted tab asked for by address, and the page drawn right to left in Arabic.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { browserSuite } from "./browserSuite";
import { openPage, switchLanguage, type WatchedPage } from "./harness";
import { installHostStandIn } from "./hostStandIn";
import { forwardTcpPrinting, startLoopbackPrinter } from "./loopbackPrinter";
import { type Account, createMember, signInOnForm } from "./session";
import { loadingSettings } from "./settingsLoaded";

const OWNER = { name: "chef", password: "chef-password-1" };
const MANAGER = { name: "lina", password: "lina-password-1" };
const PRINTERS = JSON.stringify([{ Name: "POS-80" }, { Name: "Kitchen-58" }]);

const suite = browserSuite({
  admin: OWNER,
  seed: async (root) => {
    // May open the settings page, but holds no right to clear the database.
    await createMember(root, MANAGER, "manager", {
      permission_overrides: { grant: ["settings.company.edit"], revoke: [] },
    });
  },
});

/** A terminal of the restaurant: its own browser context, host stand-in and stored role. */
async function terminal(role: "server" | "client"): Promise<WatchedPage> {
  const watched = await openPage(suite.browser);
  await watched.page.setViewportSize({ width: 1400, height: 900 });
  await installHostStandIn(watched.page.context(), {
    printers: PRINTERS,
    seed: {
      app_mode: JSON.stringify(role),
      quenzo_mode_setup_completed: "true",
      pb_server_url: JSON.stringify(suite.server.url),
    },
  });
  return watched;
}

async function signIn(watched: WatchedPage, account: Account) {
  await watched.goto("/");
  await signInOnForm(watched, account);
}

/** The tab, through the tab list once the page is open (no reload), else by address. */
async function openTab(watched: WatchedPage, tab: string) {
  const { page } = watched;
  if (new URL(page.url()).pathname === "/settings/pos")
    await page.locator(`[role="tab"][data-tab="${tab}"]`).click();
  else await loadingSettings(page, () => watched.goto(`/settings/pos?tab=${tab}`));
  await watched.shown(`[data-testid="settings-section-${tab}"]`);
}

const value = (page: Page, selector: string) => () => page.locator(selector).inputValue();
const checked = (page: Page, name: string) => () =>
  page.getByRole("switch", { name, exact: true }).getAttribute("aria-checked");

async function chooseOption(page: Page, combobox: string, option: string) {
  await page.getByRole("combobox", { name: combobox }).click();
  await page.getByRole("option", { name: option, exact: true }).click();
}

let first: WatchedPage;

describe("settings page", () => {
  it("opens the wizard on a fresh server terminal, holds Skip on the cash step until a register exists, and stays closed after Finish", async () => {
    first = await terminal("server");
    await signIn(first, OWNER);
    const { page, goto, shown } = first;
    await loadingSettings(page, () => goto("/settings/pos"));
    await shown('[data-testid="setup-wizard"]');
    const progress = page.getByTestId("setup-progress");
    await expect.poll(() => progress.textContent()).toBe("Setup 1/5");
    await page.getByTestId("setup-skip").click();
    await expect.poll(() => progress.textContent()).toBe("Setup 2/5");
    expect(await page.getByTestId("setup-skip").count()).toBe(0);
    expect(await page.getByTestId("setup-next").isDisabled()).toBe(true);
    await page.getByTestId("setup-register-name").fill("Main Register");
    await page.getByTestId("setup-register-balance").fill("0");
    await page.getByTestId("setup-next").click();
    await expect.poll(() => progress.textContent()).toBe("Setup 3/5");
    for (let i = 0; i < 3; i++) await page.getByTestId("setup-skip").click();
    await page.getByTestId("setup-finish").click();
    await page.getByTestId("setup-wizard").waitFor({ state: "detached" });
    const registers = await suite.root.collection("cash_registers").getFullList();
    expect(registers.map((r) => r.name)).toEqual(["Main Register"]);

    await loadingSettings(page, () => page.reload());
    await shown('[data-testid="settings-page"]');
    await page.waitForTimeout(700);
    expect(await page.getByTestId("setup-wizard").count()).toBe(0);
  });

  it("keeps each tab's change over a reload; the restaurant's values reach a second terminal, the device's stay", async () => {
    const { page } = first;

    await openTab(first, "general");
    await page.getByRole("switch", { name: "Show POS Tips", exact: true }).click();
    await page.locator("#table-time-limit").fill("5000");
    await page.locator("#table-time-limit").press("Enter");
    await expect.poll(value(page, "#table-time-limit")).toBe("999");

    await openTab(first, "business");
    await page.getByTestId("card-profile").click();
    await page.getByTestId("restaurant-name").fill("Chez Nous");
    await page.getByTestId("restaurant-name").press("Tab");
    await page.getByTestId("card-delivery").click();
    await page.getByTestId("zone-new-name").fill(" Centre ");
    await page.getByTestId("zone-add").click();
    await page.getByTestId("zone-row").waitFor();
    await page.getByTestId("card-hours").click();
    await page.getByTestId("special-day-date").fill("2026-12-25");
    await page.getByTestId("special-day-reason").fill("Christmas");
    await page.getByTestId("special-day-add").click();
    await page.getByTestId("special-day-row").waitFor();

    await openTab(first, "printer");
    await chooseOption(page, "Default Printer Name", "POS-80");
    await page.locator("#printer-copies").fill("25");
    await page.locator("#printer-copies").press("Enter");
    await expect.poll(value(page, "#printer-copies")).toBe("10");

    await openTab(first, "currency");
    await page.getByTestId("currency-symbol").fill("€");
    await page.getByTestId("currency-save").click();
    await expect.poll(() => page.getByTestId("currency-preview").textContent()).toContain("€");

    await openTab(first, "reservations");
    await page.getByRole("switch", { name: "Enable WhatsApp Notifications", exact: true }).click();
    await page.getByTestId("whatsapp-address").pressSequentially("12 Harbour Road", { delay: 5 });

    await openTab(first, "shortcuts");
    await page.getByTestId("shortcut-open_pos").click();
    await page.keyboard.press("Control+p");
    await expect.poll(() => page.getByTestId("shortcut-open_pos").textContent()).toBe("Ctrl + P");

    await openTab(first, "reports");
    await page.getByTestId("zreport-font-size").fill("14");

    await openTab(first, "kitchen");
    await page.getByTestId("add-kitchen-printer").click();
    const card = page.getByTestId("kitchen-printer-card");
    await card.getByTestId("kitchen-printer-toggle").click();
    await chooseOption(page, "Printer Name", "Kitchen-58");
    await expect
      .poll(() => card.getByTestId("kitchen-printer-toggle").textContent())
      .toContain("Kitchen-58");

    await openTab(first, "kds");
    await page.getByTestId("new-station").click();
    await page.getByTestId("station-name").fill("Grill");
    await page.getByTestId("station-code").fill(" gr ill ");
    await page.getByTestId("station-save").click();
    await page.getByTestId("station-row").filter({ hasText: "GR ILL" }).waitFor();

    const record = (await suite.root.collection("settings").getFullList())[0];
    expect(record).toMatchObject({
      restaurantName: "Chez Nous",
      showTipsOption: true,
      tableTimeLimit: 999,
      currencySymbol: "€",
      enableReservationWhatsapp: true,
    });
    await expect
      .poll(async () => (await suite.root.collection("settings").getFullList())[0].whatsappAddress)
      .toBe("12 Harbour Road");
    // The kitchen's first printer became its default station; the one typed keeps its code.
    const stations = await suite.root
      .collection("kitchen_stations")
      .getFullList({ sort: "created" });
    expect(stations.map((st) => [st.name, st.code, st.is_default])).toEqual([
      ["Kitchen", "KITCHEN", true],
      ["Grill", "GR ILL", false],
    ]);

    // This terminal after a reload: everything it set.
    await loadingSettings(page, () => page.reload());
    await openTab(first, "general");
    await expect.poll(checked(page, "Show POS Tips")).toBe("true");
    await openTab(first, "printer");
    await expect.poll(value(page, "#printer-copies")).toBe("10");
    await openTab(first, "shortcuts");
    await expect.poll(() => page.getByTestId("shortcut-open_pos").textContent()).toBe("Ctrl + P");
    await openTab(first, "reports");
    await expect.poll(value(page, '[data-testid="zreport-font-size"]')).toBe("14");

    // A second terminal: the restaurant's values, its own device defaults.
    const second = await terminal("client");
    await signIn(second, OWNER);
    const other = second.page;
    await openTab(second, "general");
    await expect.poll(checked(other, "Show POS Tips")).toBe("true");
    await expect.poll(value(other, "#table-time-limit")).toBe("999");
    await openTab(second, "business");
    await other.getByTestId("card-profile").click();
    await expect.poll(value(other, '[data-testid="restaurant-name"]')).toBe("Chez Nous");
    await other.getByTestId("card-delivery").click();
    await other.getByTestId("zone-row").waitFor();
    await other.getByTestId("card-hours").click();
    await other.getByTestId("special-day-row").waitFor();
    await openTab(second, "currency");
    await expect.poll(value(other, '[data-testid="currency-symbol"]')).toBe("€");
    await openTab(second, "reservations");
    await expect.poll(value(other, '[data-testid="whatsapp-address"]')).toBe("12 Harbour Road");
    await openTab(second, "kitchen");
    await expect
      .poll(() => other.getByTestId("kitchen-printer-card").textContent())
      .toContain("Kitchen-58");
    await openTab(second, "kds");
    await other.getByTestId("station-row").filter({ hasText: "GR ILL" }).waitFor();
    await openTab(second, "printer");
    await expect.poll(value(other, "#printer-copies")).toBe("1");
    await openTab(second, "shortcuts");
    await expect.poll(() => other.getByTestId("shortcut-open_pos").textContent()).toBe("F1");
    await openTab(second, "reports");
    await expect.poll(value(other, '[data-testid="zreport-font-size"]')).toBe("11");

    // Arabic runs right to left, the tab list in Arabic.
    await switchLanguage(other, "ar");
    await second.shown('[data-testid="settings-page"]');
    expect(await other.evaluate(() => document.documentElement.dir)).toBe("rtl");
    await other
      .locator('[role="tab"][data-tab="business"]', { hasText: "النشاط التجاري" })
      .waitFor();
  });

  it("shows the business section with no tab marked for a restricted tab asked for by address", async () => {
    const watched = await terminal("client");
    await signIn(watched, MANAGER);
    const { page, goto, shown } = watched;
    await goto("/settings/pos?tab=clear-db");
    await shown('[data-testid="settings-section-business"]');
    expect(await page.locator('[data-tab="clear-db"]').count()).toBe(0);
    expect(await page.locator('[role="tab"][aria-selected="true"]').count()).toBe(0);
    expect(await page.locator('[data-tab="app-mode"]').count()).toBe(0);
  });

  it("sets up a network receipt printer by address and port from the wizard, tested there", async () => {
    const printer = await startLoopbackPrinter();
    const watched = await terminal("server");
    const { page, goto, shown } = watched;
    // The host's TCP send goes to the loopback printer; everything else to the stand-in.
    await forwardTcpPrinting(page.context());
    try {
      // The cash step's register, unless the walk through the wizard above made it.
      if ((await suite.root.collection("cash_registers").getFullList()).length === 0)
        await suite.root
          .collection("cash_registers")
          .create({ name: "Main Register", initial_balance: 0, is_active: true });
      await signIn(watched, OWNER);
      await loadingSettings(page, () => goto("/settings/pos"));
      // A fresh server opens the wizard by itself; after a finished setup it is asked for.
      await page.waitForTimeout(700);
      if (!(await page.getByTestId("setup-wizard").isVisible()))
        await page.getByTestId("run-setup-wizard").click();
      await shown('[data-testid="setup-wizard"]');
      const progress = page.getByTestId("setup-progress");
      await page.getByTestId("setup-skip").click();
      await page.getByTestId("setup-next").click();
      await expect.poll(() => progress.textContent()).toBe("Setup 3/5");

      await page.getByTestId("setup-printer-host").fill("127.0.0.1");
      await page.getByTestId("setup-printer-port").fill("70000");
      await page.getByText("The port is a number from 1 to 65535.").waitFor();
      expect(await page.getByTestId("setup-next").isDisabled()).toBe(true);
      expect(await page.getByTestId("setup-printer-test").isDisabled()).toBe(true);

      const closed = await startLoopbackPrinter();
      closed.close();
      await page.getByTestId("setup-printer-port").fill(String(closed.port));
      await page.getByTestId("setup-printer-test").click();
      await page
        .getByTestId("setup-printer-outcome")
        .getByText(`The printer at 127.0.0.1:${closed.port} did not answer:`)
        .waitFor();

      await page.getByTestId("setup-printer-port").fill(String(printer.port));
      await page.getByTestId("setup-printer-test").click();
      await page
        .getByTestId("setup-printer-outcome")
        .getByText(`Test ticket sent to 127.0.0.1:${printer.port}.`)
        .waitFor();
      const ticket = (await printer.nextJob()).toString("latin1");
      expect(ticket).toContain("TEST PRINT");
      expect(ticket).toContain(`127.0.0.1:${printer.port}`);

      await page.getByTestId("setup-next").click();
      await expect.poll(() => progress.textContent()).toBe("Setup 4/5");
      const stored = () =>
        page.evaluate(() => {
          const rows = JSON.parse(localStorage.getItem("__host_local_settings") ?? "{}");
          const local = JSON.parse(rows.quenzo_local_settings ?? "{}");
          return [local.escposPrinterType, local.networkPrinterHost, local.networkPrinterPort];
        });
      await expect.poll(stored).toEqual(["network", "127.0.0.1", printer.port]);
    } finally {
      printer.close();
      await page.close();
    }
  });
});
