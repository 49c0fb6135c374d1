// The kiosk, customer display and cash drawer tabs and the layout engine in Chromium against our
// own data server, with a host stand-in per terminal: each change survives a reload; the kiosk
// configuration reaches a second terminal while the display, drawer and layouts stay on theirs;
// the drawer audit trail filters and pages seeded rows; a drawer test leaves its log row.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { expectArabicTab } from "./arabicTab";
import { browserSuite } from "./browserSuite";
import { openPage, switchLanguage, type WatchedPage } from "./harness";
import { installHostStandIn } from "./hostStandIn";
import { signInOnForm } from "./session";
import { loadingSettings } from "./settingsLoaded";

const OWNER = { name: "chef", password: "chef-password-1" };
const PRINTERS = JSON.stringify([
  { Name: "POS-80", PortName: "IP_10.0.0.5_9101" },
  { Name: "Office", PortName: "USB001" },
]);

const suite = browserSuite({
  admin: OWNER,
  seed: async (root) => {
    const owner = await root.collection("users").getFirstListItem(`name = "${OWNER.name}"`);
    // 30 PIN-checked openings of today: 12 refused for a wrong PIN.
    for (let i = 0; i < 30; i++)
      await root.collection("drawer_open_logs").create({
        user: owner.id,
        user_name: OWNER.name,
        cash_register: "Main Register",
        reason: i % 2 ? "change" : 'He said "hi"',
        result: i < 12 ? "denied_pin" : "success",
        source: "manual_pin",
      });
  },
});

async function terminal(): Promise<WatchedPage> {
  const watched = await openPage(suite.browser);
  await watched.page.setViewportSize({ width: 1400, height: 900 });
  await installHostStandIn(watched.page.context(), {
    printers: PRINTERS,
    serialPorts: ["COM3", "COM4"],
    seed: {
      app_mode: JSON.stringify("client"),
      quenzo_mode_setup_completed: "true",
      quenzo_setup_completed: "true",
      pb_server_url: JSON.stringify(suite.server.url),
    },
  });
  await watched.goto("/");
  await signInOnForm(watched, OWNER);
  return watched;
}

async function openTab(watched: WatchedPage, tab: string) {
  await loadingSettings(watched.page, () => watched.goto(`/settings/pos?tab=${tab}`));
  await watched.shown(`[data-testid="settings-section-${tab}"]`);
}

async function chooseOption(page: Page, combobox: string, option: string) {
  await page.getByRole("combobox", { name: combobox, exact: true }).click();
  await page.getByRole("option", { name: option, exact: true }).click();
}
const comboText = (page: Page, name: string) => () =>
  page.getByRole("combobox", { name, exact: true }).textContent();
const fieldValue = (page: Page, selector: string) => () => page.locator(selector).inputValue();
const kioskRecord = async () =>
  (await suite.root.collection("settings").getFullList())[0].kioskSettings;

let first: WatchedPage;

describe("device settings tabs", () => {
  it("keeps the kiosk configuration over a reload and on a second terminal", async () => {
    first = await terminal();
    const { page } = first;
    await openTab(first, "kiosk");
    await page.getByTestId("kiosk-idleTimeout").fill("");
    await expect.poll(fieldValue(page, '[data-testid="kiosk-idleTimeout"]')).toBe("60");
    await page.getByRole("tab", { name: "Interface" }).click();
    await page.getByTestId("kiosk-itemsPerRow").fill("1");
    await page.getByTestId("kiosk-gridGap").fill("0");
    await expect.poll(fieldValue(page, '[data-testid="kiosk-gridGap"]')).toBe("24");
    await page.getByRole("tab", { name: "Branding" }).click();
    await chooseOption(page, "Kiosk Theme", "Dark");
    await page.getByRole("button", { name: "Add Slide" }).click();
    await page.getByTestId("kiosk-slide").nth(1).waitFor();
    await page.getByRole("tab", { name: "Hardware" }).click();
    await chooseOption(page, "Kiosk Receipt Printer", "POS-80");
    await expect.poll(kioskRecord).toMatchObject({
      theme: "dark",
      itemsPerRow: 1,
      gridGap: 24,
      idleTimeout: 60,
      printerName: "POS-80",
    });
    await chooseOption(page, "Kiosk Receipt Printer", "System Default");
    await expect.poll(async () => "printerName" in (await kioskRecord())).toBe(false);
    expect((await kioskRecord()).attractMode.slides).toHaveLength(2);

    await loadingSettings(page, () => page.reload());
    await first.shown('[data-testid="settings-section-kiosk"]');
    await page.getByRole("tab", { name: "Branding" }).click();
    await expect.poll(comboText(page, "Kiosk Theme")).toBe("Dark");

    const second = await terminal();
    await openTab(second, "kiosk");
    await second.page.getByRole("tab", { name: "Branding" }).click();
    await expect.poll(comboText(second.page, "Kiosk Theme")).toBe("Dark");
    expect(await second.page.getByTestId("kiosk-slide").count()).toBe(2);
    await second.page.close();
    // Two terminals signing in and reloading: more than the suite's usual minute on a busy host.
  }, 150_000);

  it("keeps this terminal's customer display, saving the first port found", async () => {
    const { page } = first;
    await openTab(first, "customer-display");
    await expect.poll(comboText(page, "Serial Port (COM)")).toBe("COM3");
    await chooseOption(page, "Baud Rate", "19200");
    await page
      .getByRole("textbox", { name: "Welcome Message Line 1" })
      .fill("Bienvenue chez nous!!");
    await expect
      .poll(fieldValue(page, 'input[aria-label="Welcome Message Line 1"]'))
      .toBe("Bienvenue chez nous!");
    await page.getByText("20 / 20", { exact: false }).waitFor();

    await loadingSettings(page, () => page.reload());
    await first.shown('[data-testid="settings-section-customer-display"]');
    await expect.poll(comboText(page, "Baud Rate")).toBe("19200");
    await expect
      .poll(fieldValue(page, 'input[aria-label="Welcome Message Line 1"]'))
      .toBe("Bienvenue chez nous!");
  });

  it("keeps the drawer's connection, finds printers by search, and logs a test pulse", async () => {
    const { page } = first;
    await openTab(first, "cash-drawer");
    const list = page.getByTestId("drawer-printer-list");
    await list.getByTestId("drawer-printer-sys:POS-80").waitFor();
    await page.getByRole("textbox", { name: "Search printers" }).fill("usb");
    await expect.poll(() => list.locator('[data-testid^="drawer-printer-sys:"]').count()).toBe(0);
    await page.getByRole("textbox", { name: "Search printers" }).fill("pos");
    await list.getByTestId("drawer-printer-sys:POS-80").click();
    await expect
      .poll(fieldValue(page, 'input[aria-label="Printer / Device Host"]'))
      .toBe("10.0.0.5");
    await expect.poll(fieldValue(page, 'input[aria-label="Port"]')).toBe("9101");
    await chooseOption(page, "Connection Type", "Direct Network (TCP)");
    await page.getByRole("spinbutton", { name: "Pulse On-Time (ms)" }).fill("1000");

    await page.getByTestId("drawer-test-open").click();
    await expect
      .poll(async () => {
        const rows = await suite.root
          .collection("drawer_open_logs")
          .getFullList({ filter: 'source = "test"' });
        return rows.map((r) => r.result);
      })
      .toEqual([expect.stringMatching(/^(success|hardware_error)$/)]);

    await loadingSettings(page, () => page.reload());
    await first.shown('[data-testid="settings-section-cash-drawer"]');
    await expect.poll(comboText(page, "Connection Type")).toBe("Direct Network (TCP)");
    await expect.poll(fieldValue(page, 'input[aria-label="Pulse On-Time (ms)"]')).toBe("1000");
  });

  it("filters and pages the drawer audit trail", async () => {
    const { page } = first;
    await openTab(first, "cash-drawer");
    const total = () => page.getByTestId("drawer-audit-total").textContent();
    await expect.poll(total).toBe("31 records");
    await expect
      .poll(() => page.getByTestId("drawer-audit-page").textContent())
      .toBe("Page 1 of 2");
    await page.getByTestId("drawer-audit-next").click();
    await expect
      .poll(() => page.getByTestId("drawer-audit-page").textContent())
      .toBe("Page 2 of 2");
    await chooseOption(page, "Result", "Denied (PIN)");
    await expect.poll(total).toBe("12 records");
    await expect
      .poll(() => page.getByTestId("drawer-audit-page").textContent())
      .toBe("Page 1 of 1");
    await page.getByTestId("drawer-audit-period").click();
    await page.getByRole("button", { name: "Yesterday" }).click();
    await expect.poll(total).toBe("0 records");

    await switchLanguage(page, "ar");
    expect(await page.evaluate(() => document.documentElement.dir)).toBe("rtl");
    await page.getByTestId("drawer-audit").waitFor();
  });

  it("draws each device tab right to left in Arabic, every key found", async () => {
    const { page } = first;
    const tabs = [
      { tab: "kiosk", heading: "وضع الكشك", shows: "تفعيل وضع الكشك" },
      { tab: "customer-display", heading: "إعدادات شاشة العميل", shows: "معدل الباود" },
      { tab: "cash-drawer", heading: "سجل عمليات الفتح اليدوي", shows: "31 سجلات" },
      { tab: "cash-drawer", heading: "درج النقود", shows: "نوع الاتصال" },
    ];
    for (const entry of tabs) {
      await openTab(first, entry.tab);
      await expectArabicTab(page, page.getByTestId(`settings-section-${entry.tab}`), entry);
    }
  });

  it("edits the layouts with an autosave, the invoice pinned to A4, and keeps them over a reload", async () => {
    const { page } = first;
    await switchLanguage(page, "en");
    await first.goto("/settings/engine");
    await page.getByText("Printing Engine").waitFor();
    await chooseOption(page, "Style Preset", "Classic (Monospace)");
    await page.getByRole("button", { name: "Invoice", exact: true }).click();
    await chooseOption(page, "Printer Target Width", "Thermal 80mm");
    await expect
      .poll(comboText(page, "Printer Target Width"), { timeout: 5000 })
      .toBe("Standard A4");
    await page.getByTestId("engine-preview").waitFor();

    await page.reload();
    await page.getByText("Printing Engine").waitFor();
    await expect.poll(comboText(page, "Style Preset")).toBe("Classic (Monospace)");
    await page.getByTestId("engine-save-exit").click();
    await page.waitForURL((url) => url.pathname !== "/settings/engine");
  });
});
