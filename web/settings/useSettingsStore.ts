import { create } from "zustand";
import { publishCurrencyFormat } from "../format/currency";
import { messageOf } from "../shell/errorMessage";
import { toastError } from "../shell/providers/toast";
import { sqlStorageService, type DeviceStore } from "../shell/sqlStorage";
import {
  displayConfig,
  loadCashDrawerManager,
  loadCustomerDisplayManager,
  publishCustomerDisplayValues,
  type CashDrawerConfig,
  type PrinterResolver,
} from "./deviceManagers";
import type { BusinessProfile } from "./mergeBusinessProfile";
import { createLatestValueWriter } from "./latestValueWriter";
import { settingsApi, SettingsNotSavedError, type SettingsRecord } from "./settingsApi";
import {
  defaultKioskSettings,
  defaultLocalSettings,
  defaultPrinterSettings,
  LOCAL_SETTINGS_KEYS,
  PRINTER_SETTINGS_KEYS,
  type InvoiceSettings,
  type KioskSettings,
  type LocalSettings,
  type PrinterSettings,
  type ShortcutBinding,
} from "./settingsDefaults";
import {
  defaultRecordState,
  loadLocalSettings,
  loadPrinterSettings,
  recordState,
  type OnlineOrderingPrefs,
  type RecordState,
  type RestaurantInfo,
} from "./settingsLoad";

export { mergeBusinessProfile } from "./mergeBusinessProfile";
export { settingsApi } from "./settingsApi";
export type { RestaurantInfo } from "./settingsLoad";

export const LOCAL_SETTINGS_KEY = "quenzo_local_settings";
export const DEFAULT_PRINTER_KEY = "quenzo_default_printer";
export const SYNC_ERROR_TITLE = "Settings Sync Error";
export const LAST_GOOD_COPY_KEPT = "The settings last loaded are kept.";

/** The store field a record field written as the user types is shown in. */
const RECORD_FIELD_STATE: Record<string, string> = {
  whatsappAddress: "whatsappAddress",
  businessProfile: "businessProfile",
};

/** The terminal's values that a settings record, once read, replaces. */
const RECORD_OVERLAID_KEYS = [
  "currencySymbol",
  "currencyPosition",
  "currencySpace",
  "promotionsEnabled",
  "kiosk",
] as const;

/** Where the preferences are kept; tests put a memory store here. */
let deviceStore: DeviceStore = sqlStorageService;
/**
 * The terminal's stored preferences as last read or written. A save lays only its own keys
 * over them, so a save made before the load (or after a failed one) cannot put defaults over
 * what the terminal keeps; saves run one after another so none overwrites another's keys.
 */
const deviceCopies = new Map<string, Record<string, unknown>>();
let deviceSaves: Promise<void> = Promise.resolve();
/** Whether a settings record has been read since the page loaded. */
let recordLoaded = false;
export function setSettingsDeviceStore(store: DeviceStore): void {
  deviceStore = store;
  deviceCopies.clear();
}
/** The device-local key/value table the store keeps its preferences in. */
export function getSettingsDeviceStore(): DeviceStore {
  return deviceStore;
}

/**
 * A data set of another area (the catalogue, the printers, the promotions) read in the same
 * round as the settings at sign-in and at every full reload: one failure toast for the round,
 * and a failed read keeps the last good copy of what it reads. Its area's store registers it.
 */
export interface SettingsRoundRead<T = unknown> {
  read(): Promise<T>;
  /** Takes a successful read into its store, just before the round's settings are set. */
  apply(value: T): void;
  /** After the round, with what it read (undefined when the read failed) and the record. */
  settle?(value: T | undefined, record: SettingsRecord | undefined): Promise<void>;
  /** Back to a fresh page load; for tests. */
  reset?(): void;
}

const roundReads: SettingsRoundRead[] = [];
export function registerSettingsRoundRead<T>(part: SettingsRoundRead<T>): void {
  if (!roundReads.includes(part as SettingsRoundRead)) roundReads.push(part as SettingsRoundRead);
}

/** A printer the cash drawer may be wired through, found by its record id. */
export interface DrawerPrinter {
  name?: string;
  ipAddress?: string;
  port?: number;
}
let findDrawerPrinter: (id: string) => DrawerPrinter | undefined = () => undefined;
/** The printers' store hands over its lookup here, for the drawer's `net:` targets. */
export function connectDrawerPrinters(find: (id: string) => DrawerPrinter | undefined): void {
  findDrawerPrinter = find;
}

type PrintConfigs = LocalSettings["printConfigs"];

export interface SettingsActions {
  syncData(): Promise<void>;
  /** Follows changes of the settings record made on other terminals; answers the unsubscribe. */
  subscribeToSettings(): Promise<() => void>;

  updateRestaurantInfo(
    partial: Partial<Omit<RestaurantInfo, "logoUrl">> & {
      logoUrl?: File | string | null;
    },
  ): Promise<void>;
  toggleTips(): Promise<void>;
  toggleDiscount(): Promise<void>;
  updateBusinessProfile(partial: Partial<BusinessProfile>): Promise<void>;
  updateOnlineOrderingPrefs(partial: Partial<OnlineOrderingPrefs>): Promise<void>;
  setInventoryEnabled(on: boolean): Promise<void>;
  setErpEnabled(on: boolean): Promise<void>;
  setTableTimeTrackingEnabled(on: boolean): Promise<void>;
  setTableTimeLimit(limit: number): Promise<void>;
  setTableIgnoreActiveOrders(on: boolean): Promise<void>;
  setEnableTableSharing(on: boolean): Promise<void>;
  setPosViewMode(mode: string): Promise<void>;
  setEnableReservationWhatsapp(on: boolean): Promise<void>;
  setWhatsappAddress(address: string): Promise<void>;
  /**
   * Writes one record field as the user types: one write in flight, the last text stored.
   * Answers whether the server took it (or a newer value that replaced it).
   */
  writeRecordFieldLatest(field: string, value: unknown, failure: string): Promise<boolean>;
  /** Waits for the record writes in flight; answers false when one failed since last asked. */
  settleWrites(): Promise<boolean>;

  /** Each answers whether the server took the currency; a refusal puts the former one back. */
  setCurrencySymbol(symbol: string): Promise<boolean>;
  setCurrencyFormat(format: {
    symbol?: string;
    position?: string;
    space?: boolean;
  }): Promise<boolean>;
  setKioskSettings(partial: Partial<KioskSettings>): Promise<void>;
  resetKioskSettings(): Promise<void>;

  setAutoHoldAfterKitchen(v: boolean): Promise<void>;
  setAutoSendToKitchenAfterDelivery(v: boolean): Promise<void>;
  setAutoPrintAfterConfirmDelivery(v: boolean): Promise<void>;
  setAutoPrintDeliveryReceipt(v: boolean): Promise<void>;
  setAutoPrintInvoiceAfterSendToKitchen(v: boolean): Promise<void>;
  setSendToKitchenAfterHold(v: boolean): Promise<void>;
  setAutoCheckout(v: boolean): Promise<void>;
  setPrintInvoiceAfterAutoCheckout(v: boolean): Promise<void>;
  setPrintKitchenTicketAfterAutoCheckout(v: boolean): Promise<void>;
  setSendKitchenDeletionTicket(v: boolean): Promise<void>;
  setPrintKitchenTicketWithPrices(v: boolean): Promise<void>;
  setZReportFontSize(v: number): Promise<void>;
  setGlobalFontScale(v: number): Promise<void>;
  setKitchenFontScale(v: number): Promise<void>;
  setDefaultPaymentMethod(v: string): Promise<void>;
  setRequireCustomerForDelivery(v: boolean): Promise<void>;
  setRequireDriverForDelivery(v: boolean): Promise<void>;
  setEnableConfirmDeliveryPay(v: boolean): Promise<void>;
  setEnableWhatsAppDriverInvoices(v: boolean): Promise<void>;
  setEnableQueueSystem(v: boolean): Promise<void>;
  setAutoAssignQueueNumber(v: boolean): Promise<void>;
  setQueueAutoRemoveDelay(v: number): Promise<void>;
  setEnablePickupSound(v: boolean): Promise<void>;
  setEnableRecallSupport(v: boolean): Promise<void>;
  setQueueDisplayColumns(v: number): Promise<void>;
  setEnableWeightSystem(v: boolean): Promise<void>;
  setDefaultWeightUnit(v: string): Promise<void>;
  setPromotionsEnabled(v: boolean): Promise<void>;
  setEnablePager(v: boolean): Promise<void>;
  toggleSound(): Promise<void>;
  toggleAutoMergeCartItems(): Promise<void>;
  setCustomerCancellationRiskLimit(n: number): Promise<void>;
  setMaxHeldOrders(n: unknown): Promise<void>;
  setDefaultBackupFolder(folder: unknown): Promise<void>;
  setAutoBackupOnExit(on: unknown): Promise<void>;
  setSafeArea(sides: { top?: number; bottom?: number }): Promise<void>;
  setPosReceiptSettings(settings: {
    showChangeDue?: boolean;
    changeDueHideDuration?: number;
    autoCloseModal?: boolean;
    autoCloseDuration?: number;
  }): Promise<void>;
  setInvoiceSettings(partial: Partial<InvoiceSettings>): Promise<void>;
  setPrintConfigs<K extends keyof PrintConfigs>(kind: K, config: PrintConfigs[K]): Promise<void>;
  setShortcut(actionId: string, binding: ShortcutBinding): Promise<void>;
  toggleShortcuts(on: boolean): Promise<void>;
  setBluetoothSettings(patch: Partial<LocalSettings>): Promise<void>;
  setCustomerDisplaySettings(patch: Partial<LocalSettings>): Promise<void>;
  setCashDrawerSettings(patch: Partial<LocalSettings>): Promise<void>;
  setPrinterSettings(partial: Partial<PrinterSettings>): Promise<void>;
}

export type SettingsState = LocalSettings &
  PrinterSettings &
  RecordState & {
    isLoading: boolean;
    settingsLoaded: boolean;
    error: string | null;
  } & SettingsActions;

function initialState() {
  return {
    ...defaultLocalSettings(),
    ...defaultPrinterSettings(),
    ...defaultRecordState(),
    isLoading: false,
    settingsLoaded: false,
    error: null,
  };
}

function clamp(n: number, low: number, high: number): number {
  return Math.min(high, Math.max(low, n));
}

/** The error text syncData keeps: the message, and where and how the data server answered. */
export function syncErrorText(error: unknown): string {
  const e = error as { status?: unknown; url?: unknown; response?: unknown };
  const message = messageOf(error);
  if (typeof e?.status !== "number" || e.status === 0 || e.response === undefined) return message;
  const url = typeof e.url === "string" && e.url ? e.url : "API Request";
  return `${message} (${e.status} at ${url})`;
}

/** A refusal for want of a right: the data server's own words say which. */
function refusedMessage(error: unknown): string | null {
  const e = error as {
    status?: unknown;
    response?: { message?: unknown; data?: Record<string, { message?: unknown }> };
  };
  if (e?.status !== 403) return null;
  const fields = Object.values(e.response?.data ?? {})
    .map((f) => f?.message)
    .filter((m): m is string => typeof m === "string" && m !== "");
  if (fields.length > 0) return [...new Set(fields)].join(" ");
  const message = e.response?.message;
  return typeof message === "string" && message ? message : messageOf(error);
}

/** Whether the data server answered and refused the write (a 4xx), as opposed to not answering. */
function answeredRefusal(error: unknown): boolean {
  if (error instanceof SettingsNotSavedError) return true;
  const status = (error as { status?: unknown })?.status;
  return typeof status === "number" && status >= 400 && status < 500;
}

/** The server's reason for a refused record write: its field errors, else its message. */
function serverReason(error: unknown): string | null {
  const e = error as {
    status?: unknown;
    response?: { message?: unknown; data?: Record<string, { message?: unknown }> };
  };
  if (typeof e?.status !== "number" || e.status < 400 || e.status >= 500) return null;
  const fields = Object.entries(e.response?.data ?? {})
    .filter(([, f]) => typeof f?.message === "string" && f.message !== "")
    .map(([name, f]) => `${name}: ${String(f.message)}`);
  if (fields.length > 0) return fields.join(", ");
  const message = e.response?.message;
  return typeof message === "string" && message ? message : null;
}

/**
 * A partly refused save names what was lost; a refusal for want of a right gives the server's
 * words; another refusal adds the server's reason to the action's own words.
 */
function failureDescription(error: unknown, own: string): string {
  if (error instanceof SettingsNotSavedError) return `${own} ${error.message}`;
  const refused = refusedMessage(error);
  if (refused !== null) return refused;
  const reason = serverReason(error);
  return reason ? `${own} ${reason}` : own;
}

function restaurantInfoFailure(error: unknown): string {
  if (error instanceof SettingsNotSavedError) return error.message;
  const data = (error as { response?: { data?: unknown } })?.response?.data;
  if (data && typeof data === "object" && Object.keys(data).length > 0) {
    return Object.entries(data as Record<string, { message?: unknown }>)
      .map(
        ([field, e]) =>
          `${field}: ${typeof e?.message === "string" ? e.message : JSON.stringify(e)}`,
      )
      .join(", ");
  }
  const message = (error as { message?: unknown })?.message;
  return typeof message === "string" && message
    ? message
    : "Failed to update restaurant information.";
}

export const useSettingsStore = create<SettingsState>()((set, get) => {
  function saveDeviceKeys(key: string, patch: Record<string, unknown>): Promise<void> {
    deviceSaves = deviceSaves.then(async () => {
      const stored = await deviceStore.getItem<Record<string, unknown>>(key);
      const base = stored && typeof stored === "object" ? stored : (deviceCopies.get(key) ?? {});
      const next = { ...base, ...patch };
      deviceCopies.set(key, next);
      await deviceStore.setItem(key, next);
    });
    return deviceSaves.catch((error) =>
      console.error("[SettingsStore] Failed to save the terminal's preferences:", error),
    );
  }

  async function readDeviceKeys(key: string): Promise<unknown> {
    await deviceSaves.catch(() => {});
    const stored = await deviceStore.getItem(key);
    if (stored && typeof stored === "object") {
      deviceCopies.set(key, stored as Record<string, unknown>);
      return stored;
    }
    return deviceCopies.get(key) ?? stored;
  }

  /** Sets device-only preferences, then saves those keys. */
  async function setLocal(patch: Partial<LocalSettings>): Promise<void> {
    set(patch);
    await saveDeviceKeys(LOCAL_SETTINGS_KEY, patch as Record<string, unknown>);
  }

  /**
   * Writes record fields; a failure shows the action's toast and is not raised. A write the
   * data server refuses for want of a right also puts `undo` back, so the control shows what
   * is stored.
   */
  async function writeRecord(
    fields: Record<string, unknown>,
    failure: string,
    undo?: Partial<SettingsState>,
  ): Promise<void> {
    try {
      await tracked(settingsApi.update(fields));
    } catch (error) {
      console.error("[SettingsStore]", failure, error);
      if (undo && answeredRefusal(error)) set(undo);
      toastError(SYNC_ERROR_TITLE, failureDescription(error, failure));
    }
  }

  /** Record writes in flight, and whether one failed since `settleWrites` last answered. */
  const writesInFlight = new Set<Promise<unknown>>();
  let writeFailed = false;
  function tracked<T>(write: Promise<T>): Promise<T> {
    writesInFlight.add(write);
    write.then(
      () => writesInFlight.delete(write),
      () => {
        writeFailed = true;
        writesInFlight.delete(write);
      },
    );
    return write;
  }

  /** The values the server last took, by store field: a refused later write goes back to them. */
  const confirmed = new Map<string, unknown>();

  /** Applies `patch` at once and writes `fields`; a refusal puts the former values back. */
  function recordChange(
    patch: Partial<SettingsState>,
    fields: Record<string, unknown>,
    failure: string,
  ): Promise<void> {
    const state = get() as unknown as Record<string, unknown>;
    const undo = Object.fromEntries(Object.keys(patch).map((k) => [k, state[k]]));
    set(patch);
    return writeRecord(fields, failure, undo as Partial<SettingsState>);
  }

  const latestWriters = new Map<string, (value: unknown) => Promise<boolean>>();

  /** The kiosk keys changed since the last kiosk write began; one write in flight at a time. */
  let kioskKeys: Record<string, unknown> = {};
  let kioskFailure = "";
  const kioskWriter = createLatestValueWriter<Record<string, unknown>>(
    async (keys) => {
      kioskKeys = {};
      await tracked(settingsApi.mergeKioskKeys(keys));
    },
    (error) => {
      console.error("[SettingsStore]", kioskFailure, error);
      toastError(SYNC_ERROR_TITLE, failureDescription(error, kioskFailure));
    },
  );
  function writeKioskKeys(keys: Record<string, unknown>, failure: string): Promise<boolean> {
    kioskKeys = { ...kioskKeys, ...keys };
    kioskFailure = failure;
    return kioskWriter(kioskKeys);
  }

  /** A settings record changed elsewhere: its values replace the record-backed ones shown. */
  let heardRecord: SettingsRecord | null = null;
  let applyingHeard = false;
  async function applyHeardRecord(): Promise<void> {
    if (applyingHeard) return;
    applyingHeard = true;
    try {
      // This terminal's own writes in flight answer first, so typing is never set back.
      while (writesInFlight.size > 0) await Promise.allSettled([...writesInFlight]);
      const record = heardRecord;
      heardRecord = null;
      if (!record) return;
      const fromRecord = recordState(record, get() as unknown as LocalSettings);
      for (const key of Object.values(RECORD_FIELD_STATE))
        confirmed.set(key, fromRecord[key as keyof typeof fromRecord]);
      recordLoaded = true;
      set(fromRecord);
      const { currencySymbol, currencyPosition, currencySpace, promotionsEnabled, kiosk } =
        fromRecord;
      await saveDeviceKeys(LOCAL_SETTINGS_KEY, {
        currencySymbol,
        currencyPosition,
        currencySpace,
        promotionsEnabled,
        kiosk,
      });
    } finally {
      applyingHeard = false;
    }
    if (heardRecord) await applyHeardRecord();
  }

  /**
   * The currency is kept on the terminal and in the record. The record's value wins at load, so
   * a write the server refuses puts the former value back in both places and says why.
   */
  async function currencyChange(patch: Partial<LocalSettings>, failure: string): Promise<boolean> {
    const state = get() as unknown as Record<string, unknown>;
    const undo = Object.fromEntries(Object.keys(patch).map((k) => [k, state[k]]));
    await setLocal(patch);
    try {
      await tracked(settingsApi.update(patch));
      return true;
    } catch (error) {
      console.error("[SettingsStore]", failure, error);
      if (answeredRefusal(error)) await setLocal(undo as Partial<LocalSettings>);
      toastError(SYNC_ERROR_TITLE, failureDescription(error, failure));
      return false;
    }
  }

  function drawerConfig(s: LocalSettings): CashDrawerConfig {
    const config: CashDrawerConfig = {
      connectionType: s.cashDrawerConnectionType,
      printerHost: s.cashDrawerPrinterHost,
      printerPort: s.cashDrawerPrinterPort,
      comPort: s.cashDrawerComPort,
      pulsePin: s.cashDrawerPulsePin,
      pulseOnTime: s.cashDrawerPulseOnTime,
      pulseOffTime: s.cashDrawerPulseOffTime,
      openDelay: s.cashDrawerOpenDelay,
      autoReconnect: s.cashDrawerAutoReconnect,
    };
    if (s.cashDrawerAssociatedPrinterId)
      config.associatedPrinterId = s.cashDrawerAssociatedPrinterId;
    return config;
  }

  const resolvePrinter: PrinterResolver = (id) => {
    const s = get();
    if (id.startsWith("net:")) {
      const printer = findDrawerPrinter(id.slice(4));
      if (!printer?.ipAddress) return undefined;
      return {
        host: printer.ipAddress,
        port: printer.port || 9100,
        connectionType: "network",
        name: printer.name,
        source: "network",
      };
    }
    if (id.startsWith("bt:"))
      return { host: id.slice(3), port: 9100, connectionType: "network", source: "bluetooth" };
    if (id.startsWith("sys:")) {
      const name = id.slice(4);
      if (s.cashDrawerPrinterHost)
        return {
          host: s.cashDrawerPrinterHost,
          port: s.cashDrawerPrinterPort || 9100,
          connectionType: "printer_trigger",
          name,
          source: "system",
        };
      return { rawPrinterName: name, connectionType: "usb", name, source: "system" };
    }
    return undefined;
  };

  async function configureDrawer(): Promise<void> {
    const manager = await loadCashDrawerManager();
    if (!manager) return;
    await manager.configure(drawerConfig(get()), get().cashDrawerEnabled);
    manager.setPrinterResolver(resolvePrinter);
  }

  const localSetter =
    <K extends keyof LocalSettings>(key: K) =>
    (value: LocalSettings[K]) =>
      setLocal({ [key]: value } as Partial<LocalSettings>);

  return {
    ...initialState(),

    async syncData() {
      set({ isLoading: true, error: null });
      // The terminal's own preferences first and on their own: no server read can keep them out.
      const local = loadLocalSettings(await readDeviceKeys(LOCAL_SETTINGS_KEY));
      const printer = loadPrinterSettings(await readDeviceKeys(DEFAULT_PRINTER_KEY));
      const parts = [...roundReads];
      const reads = await Promise.allSettled([
        ...parts.map((part) => part.read()),
        settingsApi.get(),
      ]);
      const values = reads.map((r) => (r.status === "fulfilled" ? r.value : undefined));
      const record = values[parts.length] as SettingsRecord | undefined;
      // A failed read keeps the last good copy of what it reads; the record's overlay of the
      // terminal's currency and kiosk too, once a record has been read.
      const patch: Partial<SettingsState> = { ...local, ...printer };
      if (record) {
        recordLoaded = true;
        const fromRecord = recordState(record, local);
        for (const key of Object.values(RECORD_FIELD_STATE))
          confirmed.set(key, fromRecord[key as keyof typeof fromRecord]);
        Object.assign(patch, fromRecord);
      } else if (recordLoaded) {
        for (const key of RECORD_OVERLAID_KEYS) delete patch[key];
      }
      parts.forEach((part, i) => {
        if (reads[i].status === "fulfilled") part.apply(values[i]);
      });
      const failed = reads.find((r): r is PromiseRejectedResult => r.status === "rejected");
      set({
        ...patch,
        isLoading: false,
        settingsLoaded: true,
        error: failed ? syncErrorText(failed.reason) : null,
      });
      if (failed) {
        console.error("Failed to sync settings data:", failed.reason);
        toastError(SYNC_ERROR_TITLE, `${syncErrorText(failed.reason)} ${LAST_GOOD_COPY_KEPT}`);
      }
      try {
        publishCustomerDisplayValues(
          local.customerDisplayWelcomeLine1,
          local.customerDisplayWelcomeLine2,
          local.customerDisplayAutoReconnect,
        );
        if (local.customerDisplayEnabled) {
          void loadCustomerDisplayManager()
            .then((m) => m?.updateConfig(displayConfig(local), true))
            .catch((e) =>
              console.error("[SettingsStore] Auto-connecting to Customer Display failed:", e),
            );
        }
        void configureDrawer().catch((e) =>
          console.error("[SettingsStore] Cash drawer init failed:", e),
        );
        for (const [i, part] of parts.entries()) await part.settle?.(values[i], record);
      } catch (error) {
        console.error("Failed to sync settings data:", error);
        set({ error: syncErrorText(error), isLoading: false });
      }
    },

    subscribeToSettings() {
      return settingsApi.subscribe((record) => {
        heardRecord = record;
        void applyHeardRecord();
      });
    },

    async updateRestaurantInfo(partial) {
      const { logoUrl, ...texts } = partial;
      const previous = get().restaurantInfo;
      const merged: RestaurantInfo = { ...previous, ...texts };
      set({ restaurantInfo: merged });
      // Only the members given: a stale copy of the others would undo another terminal's edit.
      const recordField = {
        name: "restaurantName",
        address: "restaurantAddress",
        phone: "restaurantPhone",
        email: "restaurantEmail",
      } as const;
      const fields: Record<string, unknown> = {};
      for (const [member, field] of Object.entries(recordField))
        if (member in texts) fields[field] = merged[member as keyof typeof recordField];
      if (typeof Blob !== "undefined" && logoUrl instanceof Blob)
        fields.restaurantLogoUrl = logoUrl;
      else if ("logoUrl" in partial && (logoUrl === null || logoUrl === ""))
        fields.restaurantLogoUrl = null;
      let answer: SettingsRecord;
      try {
        answer = await tracked(settingsApi.update(fields));
      } catch (error) {
        console.error("[SettingsStore] updateRestaurantInfo failed:", error);
        if (answeredRefusal(error)) set({ restaurantInfo: previous });
        toastError(SYNC_ERROR_TITLE, refusedMessage(error) ?? restaurantInfoFailure(error));
        return;
      }
      const text = (v: unknown, fallback: string) => (typeof v === "string" && v ? v : fallback);
      set({
        restaurantInfo: {
          name: text(answer.restaurantName, merged.name),
          address: text(answer.restaurantAddress, merged.address),
          phone: text(answer.restaurantPhone, merged.phone),
          email: text(answer.restaurantEmail, merged.email),
          logoUrl: settingsApi.getLogoUrl(answer),
        },
      });
    },

    async toggleTips() {
      const on = !get().showTips;
      await recordChange(
        { showTips: on },
        { showTipsOption: on },
        "Failed to save Tips toggle to cloud.",
      );
    },
    async toggleDiscount() {
      const on = !get().showDiscount;
      await recordChange(
        { showDiscount: on },
        { showDiscountOption: on },
        "Failed to save Discount toggle to cloud.",
      );
    },
    async updateBusinessProfile(partial) {
      const profile = { ...get().businessProfile, ...partial } as BusinessProfile;
      set({ businessProfile: profile });
      await get().writeRecordFieldLatest(
        "businessProfile",
        profile,
        "Failed to save the business profile.",
      );
    },
    async updateOnlineOrderingPrefs(partial) {
      const prefs = { ...get().onlineOrderingPrefs, ...partial };
      set({ onlineOrderingPrefs: prefs });
      await writeRecord(
        { onlineOrderingPrefs: prefs },
        "Failed to save online ordering preferences.",
      );
    },
    async setInventoryEnabled(on) {
      await recordChange(
        { inventoryEnabled: on },
        { inventoryEnabled: on },
        "Failed to save the Track Inventory setting.",
      );
    },
    async setErpEnabled(on) {
      set({ erpEnabled: on });
      try {
        const answer = await tracked(settingsApi.update({ erpEnabled: on }));
        if (answer.erpEnabled !== on) throw new Error("settings.erpEnabled was not persisted");
        if (typeof answer.erpActivatedAt === "string" && answer.erpActivatedAt)
          set({ erpActivatedAt: answer.erpActivatedAt });
      } catch (error) {
        console.error("Failed to save erpEnabled", error);
        writeFailed = true;
        set({ erpEnabled: !on });
        toastError(SYNC_ERROR_TITLE, failureDescription(error, "Failed to save the ERP setting."));
      }
    },
    async setTableTimeTrackingEnabled(on) {
      const fields: Record<string, unknown> = { tableTimeTrackingEnabled: on };
      // Timing a table and sharing it exclude each other.
      if (on && get().enableTableSharing) fields.enableTableSharing = false;
      await recordChange(fields, fields, "Failed to save table tracking setting.");
    },
    async setTableTimeLimit(limit) {
      const n = Number.isFinite(Number(limit)) ? clamp(Number(limit), 1, 999) : 1;
      await recordChange(
        { tableTimeLimit: n },
        { tableTimeLimit: n },
        "Failed to save table time limit.",
      );
    },
    async setTableIgnoreActiveOrders(on) {
      set({ tableIgnoreActiveOrders: on });
      await writeRecord(
        { tableIgnoreActiveOrders: on },
        "Failed to save table ignore active orders setting.",
      );
    },
    async setEnableTableSharing(on) {
      const fields: Record<string, unknown> = { enableTableSharing: on };
      if (on && get().tableTimeTrackingEnabled) fields.tableTimeTrackingEnabled = false;
      await recordChange(fields, fields, "Failed to save table sharing setting.");
    },
    async setPosViewMode(mode) {
      set({ posViewMode: mode });
      await writeRecord({ posViewMode: mode }, "Failed to save view mode setting.");
    },
    async setEnableReservationWhatsapp(on) {
      await recordChange(
        { enableReservationWhatsapp: on },
        { enableReservationWhatsapp: on },
        "Failed to save WhatsApp setting.",
      );
    },
    async setWhatsappAddress(address) {
      set({ whatsappAddress: address });
      await get().writeRecordFieldLatest(
        "whatsappAddress",
        address,
        "Failed to save address setting.",
      );
    },
    writeRecordFieldLatest(field, value, failure) {
      let write = latestWriters.get(field);
      if (!write) {
        const stateKey = RECORD_FIELD_STATE[field];
        write = createLatestValueWriter(
          (v) => tracked(settingsApi.update({ [field]: v })),
          (error, v) => {
            console.error("[SettingsStore]", failure, error);
            toastError(SYNC_ERROR_TITLE, failureDescription(error, failure));
            // Back to what the server holds, unless something newer was typed meanwhile.
            const state = get() as unknown as Record<string, unknown>;
            if (stateKey && answeredRefusal(error) && confirmed.has(stateKey))
              if (JSON.stringify(state[stateKey]) === JSON.stringify(v))
                set({ [stateKey]: confirmed.get(stateKey) } as Partial<SettingsState>);
          },
          (v) => {
            if (stateKey) confirmed.set(stateKey, v);
          },
        );
        latestWriters.set(field, write);
      }
      return write(value);
    },
    async settleWrites() {
      while (writesInFlight.size > 0) await Promise.allSettled([...writesInFlight]);
      const ok = !writeFailed;
      writeFailed = false;
      return ok;
    },

    async setCurrencySymbol(symbol) {
      const trimmed = String(symbol ?? "").trim();
      if (!trimmed) return false;
      return currencyChange({ currencySymbol: trimmed }, "Failed to save the currency symbol.");
    },
    async setCurrencyFormat(format) {
      const patch: Partial<LocalSettings> = {};
      const symbol = typeof format.symbol === "string" ? format.symbol.trim() : "";
      if (symbol) patch.currencySymbol = symbol;
      if (format.position !== undefined) patch.currencyPosition = format.position;
      if (format.space !== undefined) patch.currencySpace = format.space;
      if (Object.keys(patch).length === 0) return false;
      return currencyChange(patch, "Failed to save the currency format.");
    },
    // Only the keys changed here reach the record, laid over what it holds then: a terminal's
    // older copy of the others (a kiosk's compact-cart toggle) never undoes the back office's.
    async setKioskSettings(partial) {
      const kiosk = { ...get().kiosk, ...partial } as KioskSettings;
      await setLocal({ kiosk });
      await writeKioskKeys(partial, "Failed to sync kiosk settings to cloud");
    },
    async resetKioskSettings() {
      const kiosk = defaultKioskSettings();
      // Keys the defaults lack (a printer name) go as undefined, so the stored copy drops them.
      const dropped = Object.fromEntries(Object.keys(get().kiosk).map((key) => [key, undefined]));
      await setLocal({ kiosk });
      await writeKioskKeys({ ...dropped, ...kiosk }, "Failed to reset kiosk settings in cloud");
    },

    setAutoHoldAfterKitchen: localSetter("autoHoldAfterKitchen"),
    setAutoSendToKitchenAfterDelivery: localSetter("autoSendToKitchenAfterDelivery"),
    setAutoPrintAfterConfirmDelivery: localSetter("autoPrintAfterConfirmDelivery"),
    setAutoPrintDeliveryReceipt: localSetter("autoPrintDeliveryReceipt"),
    setAutoPrintInvoiceAfterSendToKitchen: localSetter("autoPrintInvoiceAfterSendToKitchen"),
    setSendToKitchenAfterHold: localSetter("sendToKitchenAfterHold"),
    setAutoCheckout: localSetter("autoCheckout"),
    setPrintInvoiceAfterAutoCheckout: localSetter("printInvoiceAfterAutoCheckout"),
    setPrintKitchenTicketAfterAutoCheckout: localSetter("printKitchenTicketAfterAutoCheckout"),
    setSendKitchenDeletionTicket: localSetter("sendKitchenDeletionTicket"),
    setPrintKitchenTicketWithPrices: localSetter("printKitchenTicketWithPrices"),
    setZReportFontSize: localSetter("zReportFontSize"),
    setGlobalFontScale: localSetter("globalFontScale"),
    setKitchenFontScale: localSetter("kitchenFontScale"),
    setDefaultPaymentMethod: localSetter("defaultPaymentMethod"),
    setRequireCustomerForDelivery: localSetter("requireCustomerForDelivery"),
    setRequireDriverForDelivery: localSetter("requireDriverForDelivery"),
    setEnableConfirmDeliveryPay: localSetter("enableConfirmDeliveryPay"),
    setEnableWhatsAppDriverInvoices: localSetter("enableWhatsAppDriverInvoices"),
    setEnableQueueSystem: localSetter("enableQueueSystem"),
    setAutoAssignQueueNumber: localSetter("autoAssignQueueNumber"),
    setQueueAutoRemoveDelay: localSetter("queueAutoRemoveDelay"),
    setEnablePickupSound: localSetter("enablePickupSound"),
    setEnableRecallSupport: localSetter("enableRecallSupport"),
    setQueueDisplayColumns: localSetter("queueDisplayColumns"),
    setEnableWeightSystem: localSetter("enableWeightSystem"),
    setDefaultWeightUnit: localSetter("defaultWeightUnit"),
    // Kept on the terminal and in the record, whose value wins at load: both are written, so
    // the switch stays as it was left; a refusal puts it back.
    async setPromotionsEnabled(on) {
      const before = get().promotionsEnabled;
      await setLocal({ promotionsEnabled: on });
      try {
        await tracked(settingsApi.update({ promotionsEnabled: on }));
      } catch (error) {
        const failure = "Failed to save the promotions setting.";
        console.error("[SettingsStore]", failure, error);
        if (answeredRefusal(error)) await setLocal({ promotionsEnabled: before });
        toastError(SYNC_ERROR_TITLE, failureDescription(error, failure));
      }
    },
    setEnablePager: localSetter("enablePager"),
    toggleSound: () => setLocal({ soundEnabled: !get().soundEnabled }),
    toggleAutoMergeCartItems: () => setLocal({ autoMergeCartItems: !get().autoMergeCartItems }),
    setCustomerCancellationRiskLimit: (n) =>
      setLocal({ customerCancellationRiskLimit: Math.max(0, n) }),
    setMaxHeldOrders(n) {
      const value = Math.floor(Number(n));
      return setLocal({ maxHeldOrders: Number.isFinite(value) ? clamp(value, 1, 999) : 1 });
    },
    setDefaultBackupFolder: (folder) =>
      setLocal({
        defaultBackupFolder: folder === null || folder === undefined ? "" : String(folder),
      }),
    setAutoBackupOnExit: (on) => setLocal({ autoBackupOnExit: Boolean(on) }),
    setSafeArea(sides) {
      const patch: Partial<LocalSettings> = {};
      if (sides.top !== undefined) patch.safeAreaTop = clamp(Number(sides.top) || 0, 0, 200);
      if (sides.bottom !== undefined)
        patch.safeAreaBottom = clamp(Number(sides.bottom) || 0, 0, 200);
      return setLocal(patch);
    },
    async setPosReceiptSettings(settings) {
      const patch: Partial<LocalSettings> = {};
      if (settings.showChangeDue !== undefined) patch.showChangeDue = settings.showChangeDue;
      if (settings.changeDueHideDuration !== undefined)
        patch.changeDueHideDuration = clamp(settings.changeDueHideDuration, 500, 30000);
      if (settings.autoCloseModal !== undefined) patch.autoCloseModal = settings.autoCloseModal;
      if (settings.autoCloseDuration !== undefined)
        patch.autoCloseDuration = clamp(settings.autoCloseDuration, 1000, 60000);
      if (Object.keys(patch).length === 0) return;
      await setLocal(patch);
    },
    setInvoiceSettings: (partial) =>
      setLocal({ invoiceSettings: { ...get().invoiceSettings, ...partial } as InvoiceSettings }),
    setPrintConfigs: (kind, config) =>
      setLocal({ printConfigs: { ...get().printConfigs, [kind]: config } }),
    setShortcut: (actionId, binding) =>
      setLocal({ shortcuts: { ...get().shortcuts, [actionId]: binding } }),
    toggleShortcuts: (on) => setLocal({ shortcutsEnabled: on }),
    setBluetoothSettings: (patch) => setLocal(patch),
    async setCustomerDisplaySettings(patch) {
      await setLocal(patch);
      const s = get();
      publishCustomerDisplayValues(
        s.customerDisplayWelcomeLine1,
        s.customerDisplayWelcomeLine2,
        s.customerDisplayAutoReconnect,
      );
      try {
        const manager = await loadCustomerDisplayManager();
        await manager?.updateConfig(displayConfig(s), s.customerDisplayEnabled);
      } catch (error) {
        console.error("[SettingsStore] Failed to update customer display config:", error);
      }
    },
    async setCashDrawerSettings(patch) {
      await setLocal(patch);
      try {
        await configureDrawer();
      } catch (error) {
        console.error("[SettingsStore] Failed to update cash drawer config:", error);
      }
    },
    async setPrinterSettings(partial) {
      const patch: Partial<PrinterSettings> = {};
      for (const key of PRINTER_SETTINGS_KEYS)
        if (partial[key] !== undefined) (patch as Record<string, unknown>)[key] = partial[key];
      if (patch.autoPrintCloseDelay !== undefined)
        patch.autoPrintCloseDelay = clamp(patch.autoPrintCloseDelay, 1000, 60000);
      if (patch.printerCopies !== undefined)
        patch.printerCopies = clamp(patch.printerCopies, 1, 10);
      set(patch);
      await saveDeviceKeys(DEFAULT_PRINTER_KEY, patch as Record<string, unknown>);
    },
  };
});

// The formatters on the ground floor read the currency from their own small store.
publishCurrencyFormat(useSettingsStore.getState());
useSettingsStore.subscribe(publishCurrencyFormat);

/** Back to the state of a fresh page load; for tests. */
export function resetSettingsStore(): void {
  recordLoaded = false;
  deviceCopies.clear();
  deviceSaves = Promise.resolve();
  useSettingsStore.setState(initialState());
  for (const part of roundReads) part.reset?.();
}

export { LOCAL_SETTINGS_KEYS };
