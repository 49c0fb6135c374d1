import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useToastStore } from "../shell/providers/toast";
import { NO_SETTINGS_RECORD, settingsApi } from "./settingsApi";
import { dataServer, freshSettings, RECORD, refusedForRight } from "./testing/settingsServer";
import {
  DEFAULT_PRINTER_KEY,
  LOCAL_SETTINGS_KEY,
  syncErrorText,
  useSettingsStore,
} from "./useSettingsStore";

let device: ReturnType<typeof freshSettings>;

beforeEach(() => {
  device = freshSettings();
});

afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

const store = () => useSettingsStore.getState();
const saved = () => device.items.get(LOCAL_SETTINGS_KEY) as Record<string, unknown>;

describe("device preference rules", () => {
  it.each([
    ["x", 1],
    [0, 1],
    [12.7, 12],
    [1000, 999],
    [-4, 1],
    ["40", 40],
  ])("setMaxHeldOrders(%j) stores %d", async (input, expected) => {
    await store().setMaxHeldOrders(input);
    expect(store().maxHeldOrders).toBe(expected);
    expect(saved().maxHeldOrders).toBe(expected);
  });

  it.each([
    [{ printerCopies: 25 }, "printerCopies", 10],
    [{ printerCopies: 0 }, "printerCopies", 1],
    [{ autoPrintCloseDelay: 10 }, "autoPrintCloseDelay", 1000],
    [{ autoPrintCloseDelay: 90_000 }, "autoPrintCloseDelay", 60_000],
  ])("setPrinterSettings(%j) keeps %s at %d", async (input, key, expected) => {
    await store().setPrinterSettings(input);
    expect((device.items.get(DEFAULT_PRINTER_KEY) as Record<string, unknown>)[key]).toBe(expected);
  });

  it("stores the given printer settings over the terminal's stored printer", async () => {
    device.items.set(DEFAULT_PRINTER_KEY, { printerName: "Front", paperSize: "A4" });
    await store().setPrinterSettings({ printerCopies: 2 });
    expect(device.items.get(DEFAULT_PRINTER_KEY)).toEqual({
      printerName: "Front",
      paperSize: "A4",
      printerCopies: 2,
    });
  });

  it.each([
    [{ top: -5 }, 0, 0],
    [{ top: 250, bottom: 30 }, 200, 30],
    [{ bottom: 12 }, 0, 12],
  ])("setSafeArea(%j) gives top %d, bottom %d", async (input, top, bottom) => {
    await store().setSafeArea(input);
    expect([store().safeAreaTop, store().safeAreaBottom]).toEqual([top, bottom]);
  });

  it("clamps the receipt timings and writes nothing when none is given", async () => {
    await store().setPosReceiptSettings({});
    expect(device.items.has(LOCAL_SETTINGS_KEY)).toBe(false);
    await store().setPosReceiptSettings({ changeDueHideDuration: 100, autoCloseDuration: 99_000 });
    expect([store().changeDueHideDuration, store().autoCloseDuration]).toEqual([500, 60_000]);
  });

  it("saves only the keys a change touched, over what the terminal keeps", async () => {
    device.items.set(LOCAL_SETTINGS_KEY, { currencySymbol: "€", escposEnabled: true });
    await store().toggleSound();
    expect(saved()).toEqual({ currencySymbol: "€", escposEnabled: true, soundEnabled: false });
  });

  it("keeps both of two changes made at once", async () => {
    await Promise.all([store().toggleSound(), store().setAutoCheckout(true)]);
    expect(saved()).toEqual({ soundEnabled: false, autoCheckout: true });
  });

  it("keeps the cancellation risk limit at 0 or above", async () => {
    await store().setCustomerCancellationRiskLimit(-2);
    expect(store().customerCancellationRiskLimit).toBe(0);
  });
});

describe("syncData", () => {
  it("without a settings record keeps the defaults, records the error and counts as loaded", async () => {
    dataServer(null);
    await store().syncData();
    expect(store()).toMatchObject({
      error: NO_SETTINGS_RECORD,
      settingsLoaded: true,
      isLoading: false,
      currencySymbol: "DA",
    });
    expect(store().restaurantInfo.name).toBe("Tarvellin");
  });

  it.each([
    [1.5, 1.5],
    [1.25, 1.25],
    [undefined, 1],
    [null, 1],
  ])("loads a stored font scale of %j as %j", async (stored, expected) => {
    dataServer();
    device.items.set(LOCAL_SETTINGS_KEY, { globalFontScale: stored, kitchenFontScale: stored });
    await store().syncData();
    expect([store().globalFontScale, store().kitchenFontScale]).toEqual([expected, expected]);
  });

  it("takes the record's currency where it has one and the terminal's where it has none", async () => {
    dataServer({ ...RECORD, currencySymbol: "", currencyPosition: "before", currencySpace: false });
    device.items.set(LOCAL_SETTINGS_KEY, { currencySymbol: "€", currencySpace: true });
    await store().syncData();
    expect(store()).toMatchObject({
      currencySymbol: "€",
      currencyPosition: "before",
      currencySpace: false,
    });
  });

  it("merges kiosk settings over the terminal's and the defaults, the ticket one level deeper", async () => {
    dataServer({
      ...RECORD,
      kioskSettings: { theme: "dark", kioskTicketSettings: { headerMessage: "Order here" } },
    });
    device.items.set(LOCAL_SETTINGS_KEY, {
      kiosk: { theme: "light", itemsPerRow: 4, kioskTicketSettings: { silentPrint: false } },
    });
    await store().syncData();
    expect(store().kiosk).toMatchObject({ theme: "dark", itemsPerRow: 4, gridGap: 24 });
    expect(store().kiosk.kioskTicketSettings).toMatchObject({
      headerMessage: "Order here",
      silentPrint: false,
      showLogo: true,
    });
  });

  it("loads an unknown customer-creation choice as never and ignores unknown stored keys", async () => {
    dataServer({ ...RECORD, onlineOrderingPrefs: { customerCreation: "sometimes" } });
    device.items.set(LOCAL_SETTINGS_KEY, { noSuchPreference: 1 });
    await store().syncData();
    expect(store().onlineOrderingPrefs.customerCreation).toBe("never");
    expect("noSuchPreference" in store()).toBe(false);
  });

  it("keeps a stored shortcut and gives an action the stored map lacks its default key", async () => {
    dataServer();
    device.items.set(LOCAL_SETTINGS_KEY, { shortcuts: { open_pos: { key: "F9" } } });
    await store().syncData();
    expect(store().shortcuts.open_pos).toEqual({ key: "F9" });
    expect(store().shortcuts.open_customers).toEqual({ key: "h", ctrl: false });
  });

  it("keeps Enable Promotions as it was left, through a reload", async () => {
    const server = dataServer();
    await store().syncData();
    await store().setPromotionsEnabled(true);
    expect(server.updates().map((r) => r.body)).toEqual([{ promotionsEnabled: true }]);
    server.lists.settings = [{ ...RECORD, promotionsEnabled: true }];
    await store().syncData();
    expect(store().promotionsEnabled).toBe(true);
    expect(saved().promotionsEnabled).toBe(true);
  });

  it("puts Enable Promotions back when the server refuses it", async () => {
    const server = dataServer();
    server.onSettingsUpdate(() => refusedForRight());
    await store().setPromotionsEnabled(true);
    expect(store().promotionsEnabled).toBe(false);
    expect(saved().promotionsEnabled).toBe(false);
  });
});

describe("record-backed switches", () => {
  it("sends both table options in one write when sharing replaces time tracking", async () => {
    const server = dataServer();
    useSettingsStore.setState({ tableTimeTrackingEnabled: true });
    await store().setEnableTableSharing(true);
    expect(server.updates().map((r) => r.body)).toEqual([
      { enableTableSharing: true, tableTimeTrackingEnabled: false },
    ]);
  });

  it.each([
    [0, 1],
    [5000, 999],
  ])("setTableTimeLimit(%d) writes %d", async (input, expected) => {
    const server = dataServer();
    await store().setTableTimeLimit(input);
    expect(server.updates()[0].body).toEqual({ tableTimeLimit: expected });
  });

  it("keeps a switch as set when the server does not answer, and shows the toast", async () => {
    const server = dataServer();
    server.onSettingsUpdate(() => ({
      status: 500,
      body: { status: 500, message: "boom", data: {} },
    }));
    await store().toggleTips();
    expect(store().showTips).toBe(true);
    expect(useToastStore.getState().toasts[0]).toMatchObject({
      title: "Settings Sync Error",
      description: "Failed to save Tips toggle to cloud.",
      variant: "destructive",
    });
  });

  it("keeps a refused kiosk change on this terminal and says it did not reach the record", async () => {
    const server = dataServer();
    server.onSettingsUpdate(() =>
      refusedForRight({
        kioskSettings: { message: "Changing this setting needs the right kiosk.manage." },
      }),
    );
    await store().setKioskSettings({ theme: "dark" });
    expect(store().kiosk.theme).toBe("dark");
    expect(useToastStore.getState().toasts[0]).toMatchObject({
      title: "Settings Sync Error",
      description: "Changing this setting needs the right kiosk.manage.",
    });
    expect(server.kioskWrites()[0].body).toEqual({ keys: { theme: "dark" } });
  });

  it("rolls the retail switch back when the server drops the field", async () => {
    const server = dataServer();
    server.onSettingsUpdate(() => ({
      status: 400,
      body: {
        status: 400,
        message: "x",
        data: { erpEnabled: { code: "validation_unknown_field" } },
      },
    }));
    await store().setErpEnabled(true);
    expect(store().erpEnabled).toBe(false);
    expect(useToastStore.getState().toasts[0].description).toContain(
      "Failed to save the ERP setting.",
    );
  });

  it("takes the activation date the server answers", async () => {
    const server = dataServer();
    server.onSettingsUpdate(() => ({
      status: 200,
      body: { ...RECORD, erpEnabled: true, erpActivatedAt: "2026-12-15 06:00:00.000Z" },
    }));
    await store().setErpEnabled(true);
    expect(store()).toMatchObject({ erpEnabled: true, erpActivatedAt: "2026-12-15 06:00:00.000Z" });
  });

  it("tells which settings an older server refused while the rest was saved", async () => {
    const server = dataServer();
    server.onSettingsUpdate((req) =>
      "enableTableSharing" in (req.body as object)
        ? {
            status: 400,
            body: {
              status: 400,
              message: "x",
              data: { enableTableSharing: { code: "validation_unknown_field" } },
            },
          }
        : { status: 200, body: RECORD },
    );
    useSettingsStore.setState({ tableTimeTrackingEnabled: false, enableTableSharing: true });
    await store().setTableTimeTrackingEnabled(true);
    expect(server.updates().map((r) => r.body)).toEqual([
      { tableTimeTrackingEnabled: true, enableTableSharing: false },
      { tableTimeTrackingEnabled: true },
    ]);
    expect(useToastStore.getState().toasts[0].description).toBe(
      "Failed to save table tracking setting. These settings were not saved: enableTableSharing.",
    );
  });

  it("builds the identity failure from the server's field errors", async () => {
    const server = dataServer();
    server.onSettingsUpdate(() => ({
      status: 400,
      body: {
        status: 400,
        message: "Failed to update record.",
        data: {
          restaurantEmail: { code: "validation_invalid_email", message: "Must be a valid email." },
        },
      },
    }));
    await store().updateRestaurantInfo({ email: "nope" });
    expect(useToastStore.getState().toasts[0].description).toBe(
      "restaurantEmail: Must be a valid email.",
    );
  });

  it("sends only the identity members given", async () => {
    const server = dataServer();
    useSettingsStore.setState({
      restaurantInfo: { name: "Old", address: "Stale street", phone: "1", email: "", logoUrl: "" },
    });
    await store().updateRestaurantInfo({ name: "Chez Nous" });
    expect(server.updates()[0].body).toEqual({ restaurantName: "Chez Nous" });
  });

  it("puts a switch back and shows the server's words when the write is refused for want of a right", async () => {
    const server = dataServer();
    server.onSettingsUpdate(() =>
      refusedForRight({
        showTipsOption: {
          code: "settings_right_missing",
          message: "Changing this setting needs the right settings.manage.",
        },
      }),
    );
    const before = store().showTips;
    await store().toggleTips();
    expect(store().showTips).toBe(before);
    expect(useToastStore.getState().toasts[0]).toMatchObject({
      title: "Settings Sync Error",
      description: "Changing this setting needs the right settings.manage.",
    });
  });

  it("writes the WhatsApp address one request at a time, the last text stored", async () => {
    const server = dataServer();
    const text = "12 Harbour Road";
    await Promise.all([...text].map((_, i) => store().setWhatsappAddress(text.slice(0, i + 1))));
    const bodies = server
      .updates()
      .map((r) => (r.body as { whatsappAddress: string }).whatsappAddress);
    expect(bodies.at(-1)).toBe(text);
    expect(bodies.length).toBeLessThan(text.length);
    expect(store().whatsappAddress).toBe(text);
  });

  it("removes the logo when given an empty one", async () => {
    const server = dataServer();
    await store().updateRestaurantInfo({ logoUrl: "" });
    expect(server.updates()[0].body).toMatchObject({ restaurantLogoUrl: null });
  });

  it("saves the currency on the terminal before writing the record, and ignores a blank symbol", async () => {
    const server = dataServer();
    await store().setCurrencySymbol("   ");
    expect(server.updates()).toHaveLength(0);
    await store().setCurrencyFormat({ symbol: " $ ", position: "before" });
    expect(saved()).toMatchObject({ currencySymbol: "$", currencyPosition: "before" });
    expect(server.updates()[0].body).toEqual({ currencySymbol: "$", currencyPosition: "before" });
  });
});

describe("a write the server refuses is not shown as saved", () => {
  const refusal = (field: string, message: string) => () => ({
    status: 400,
    body: {
      status: 400,
      message: "Failed to update record.",
      data: { [field]: { code: "validation_invalid", message } },
    },
  });

  it("puts the currency back on the screen and on the terminal, with the server's reason", async () => {
    const server = dataServer();
    device.items.set(LOCAL_SETTINGS_KEY, { currencySymbol: "€" });
    await store().syncData();
    server.onSettingsUpdate(refusal("currencySymbol", "Must be at most 3 characters."));
    expect(await store().setCurrencyFormat({ symbol: "EURO", position: "before" })).toBe(false);
    expect(store()).toMatchObject({ currencySymbol: "€", currencyPosition: "after" });
    expect(saved()).toMatchObject({ currencySymbol: "€", currencyPosition: "after" });
    expect(useToastStore.getState().toasts.at(-1)?.description).toBe(
      "Failed to save the currency format. currencySymbol: Must be at most 3 characters.",
    );
    expect(await store().settleWrites()).toBe(false);
    server.onSettingsUpdate((req) => ({
      status: 200,
      body: { ...RECORD, ...(req.body as object) },
    }));
    expect(await store().setCurrencyFormat({ symbol: "$" })).toBe(true);
    expect(await store().settleWrites()).toBe(true);
  });

  it("writes two quick business-profile changes in order, one at a time, the last one kept", async () => {
    const server = dataServer();
    await store().syncData();
    await Promise.all([
      store().updateBusinessProfile({ city: "Lyon" }),
      store().updateBusinessProfile({ tagline: "Since 1990" }),
      store().updateBusinessProfile({ city: "Nice" }),
    ]);
    const profiles = server
      .updates()
      .map(
        (r) => (r.body as { businessProfile: { city: string; tagline: string } }).businessProfile,
      );
    expect(profiles.at(-1)).toMatchObject({ city: "Nice", tagline: "Since 1990" });
    expect(profiles).toHaveLength(2);
    expect(await store().settleWrites()).toBe(true);
  });

  it("puts a refused business profile back to what the server holds", async () => {
    const server = dataServer({ ...RECORD, businessProfile: { city: "Lyon" } });
    await store().syncData();
    server.onSettingsUpdate(refusal("businessProfile", "Invalid value."));
    await store().updateBusinessProfile({ city: "Paris" });
    expect(store().businessProfile.city).toBe("Lyon");
    expect(useToastStore.getState().toasts.at(-1)?.description).toBe(
      "Failed to save the business profile. businessProfile: Invalid value.",
    );
  });
});

describe("kiosk settings across terminals", () => {
  it("sends only the key the kiosk changed, for the server to merge into what the record holds", async () => {
    const server = dataServer({ ...RECORD, kioskSettings: { theme: "light", itemsPerRow: 3 } });
    await store().syncData();
    // The back office changed the theme after this kiosk loaded.
    server.lists.settings = [{ ...RECORD, kioskSettings: { theme: "dark", itemsPerRow: 3 } }];
    await store().setKioskSettings({ compactCart: true });
    expect(server.kioskWrites().map((r) => r.body)).toEqual([{ keys: { compactCart: true } }]);
    expect(server.updates()).toEqual([]);
  });

  it("follows a change of the record made on another terminal", async () => {
    dataServer({ ...RECORD, kioskSettings: { theme: "light" }, currencySymbol: "€" });
    let push: (record: Record<string, unknown>) => void = () => {};
    vi.spyOn(settingsApi, "subscribe").mockImplementation(async (callback) => {
      push = callback as typeof push;
      return () => {};
    });
    await store().syncData();
    await store().subscribeToSettings();
    push({
      ...RECORD,
      kioskSettings: { theme: "dark" },
      currencySymbol: "CHF",
      showTipsOption: true,
    });
    await vi.waitFor(() => expect(store().kiosk.theme).toBe("dark"));
    expect(store()).toMatchObject({ currencySymbol: "CHF", showTips: true });
    await vi.waitFor(() => expect(saved()?.kiosk).toMatchObject({ theme: "dark" }));
  });
});

describe("the kept sync error", () => {
  it.each([
    [
      new Error("No settings record found in the database. Has the migration run?"),
      "No settings record found in the database. Has the migration run?",
    ],
    [
      {
        message: "Forbidden.",
        status: 403,
        url: "http://x/api/collections/settings/records",
        response: {},
      },
      "Forbidden. (403 at http://x/api/collections/settings/records)",
    ],
    [{ message: "Oops.", status: 500, response: {} }, "Oops. (500 at API Request)"],
  ])("%j keeps %j", (error, text) => {
    expect(syncErrorText(error)).toBe(text);
  });
});
