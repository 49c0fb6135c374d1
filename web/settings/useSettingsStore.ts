import { create } from "zustand";
import { reorderCatalogue } from "../catalogue/reorder";
import { categoriesApi } from "../catalogue/categoriesApi";
import { productsApi, type ProductWrite } from "../catalogue/productsApi";
import { supplementsApi, type SupplementRecord } from "../catalogue/supplementsApi";
import { publishCurrencyFormat } from "../format/currency";
import { connectSoundSetting } from "../pos/till/playSound";
import { promotionsApi } from "../pos/promotions/promotionsApi";
import type { Promotion } from "../pos/promotions/promotionTypes";
import {
  kitchenStationsApi,
  type KitchenStation,
  type KitchenStationWrite,
} from "../printing/kitchenStationsApi";
import type { PrintConfig, PrintKind } from "../printing/printConfig";
import { isKitchenPrinter, printersApi, type PrinterRecord } from "../printing/printersApi";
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
  categoryToStore,
  defaultRecordState,
  legacyKitchenPrinter,
  loadLocalSettings,
  loadPrinterSettings,
  productToStore,
  recordState,
  type Category,
  type OnlineOrderingPrefs,
  type Product,
  type RecordState,
  type RestaurantInfo,
} from "./settingsLoad";

export { mergeBusinessProfile } from "./mergeBusinessProfile";
export { settingsApi } from "./settingsApi";
export type { Category, Product, RestaurantInfo } from "./settingsLoad";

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
let legacyPrinterMigrated = false;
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

export interface CatalogueState {
  categories: Category[];
  products: Product[];
  supplements: SupplementRecord[];
  promotions: Promotion[];
  printers: PrinterRecord[];
  kitchenPrinters: PrinterRecord[];
  kitchenStations: KitchenStation[];
}

export interface CategoryInput {
  id?: string;
  name: string;
  status: string;
  icon?: string;
  printerId?: string;
  stationId?: string;
}

export type ProductInput = Partial<Product> & { id?: string; name: string; price: number };

export interface SettingsActions {
  syncData(): Promise<void>;
  syncPromotions(): Promise<void>;
  syncSupplements(): Promise<void>;
  syncStations(): Promise<void>;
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
  setPrintConfigs(kind: PrintKind, config: PrintConfig): Promise<void>;
  setShortcut(actionId: string, binding: ShortcutBinding): Promise<void>;
  toggleShortcuts(on: boolean): Promise<void>;
  setBluetoothSettings(patch: Partial<LocalSettings>): Promise<void>;
  setCustomerDisplaySettings(patch: Partial<LocalSettings>): Promise<void>;
  setCashDrawerSettings(patch: Partial<LocalSettings>): Promise<void>;
  setPrinterSettings(partial: Partial<PrinterSettings>): Promise<void>;

  addCategory(category: CategoryInput): Promise<void>;
  updateCategory(category: CategoryInput & { id: string }): Promise<void>;
  removeCategory(id: string): Promise<void>;
  reorderCategories(ids: string[]): Promise<void>;
  addProduct(product: ProductInput): Promise<void>;
  /**
   * Sends the fields changed since `opened`, the product as its editor opened it (else the
   * store's copy), so that another terminal's change of any other field stays.
   */
  updateProduct(
    product: ProductInput & { id: string },
    opened?: ProductInput | null,
  ): Promise<void>;
  removeProduct(id: string): Promise<void>;
  removeAllProducts(): Promise<void>;
  reorderProducts(ids: string[]): Promise<void>;
  addPrinter(printer: Partial<PrinterRecord>): Promise<void>;
  updatePrinter(id: string, fields: Partial<PrinterRecord>): Promise<void>;
  removePrinter(id: string): Promise<void>;
  addKitchenPrinter(printer: Partial<PrinterRecord>): Promise<void>;
  updateKitchenPrinter(id: string, fields: Partial<PrinterRecord>): Promise<void>;
  removeKitchenPrinter(id: string): Promise<void>;
  /** Answers whether the data server took the station. */
  createStation(fields: KitchenStationWrite): Promise<boolean>;
  updateStation(id: string, fields: KitchenStationWrite): Promise<boolean>;
  duplicateStation(id: string): Promise<void>;
  deleteStation(id: string): Promise<{ ok: boolean; reason?: "station_in_use" | "error" }>;
}

export type SettingsState = LocalSettings &
  PrinterSettings &
  RecordState &
  CatalogueState & {
    isLoading: boolean;
    settingsLoaded: boolean;
    error: string | null;
  } & SettingsActions;

function initialState() {
  return {
    ...defaultLocalSettings(),
    ...defaultPrinterSettings(),
    ...defaultRecordState(),
    categories: [],
    products: [],
    supplements: [],
    promotions: [],
    printers: [],
    kitchenPrinters: [],
    kitchenStations: [],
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

/** The data server's words when it refused to delete a record others still name. */
function referencedMessage(error: unknown): string | null {
  const e = error as { response?: { message?: unknown; data?: { ri?: unknown } } };
  const message = e?.response?.message;
  return e?.response?.data?.ri && typeof message === "string" && message ? message : null;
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
      const printer = s.printers.find((p) => p.id === id.slice(4));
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

  /** Catalogue writes: loading while they run, a full resync after, the failure to the caller. */
  async function catalogueWrite(
    run: () => Promise<unknown>,
    options: { keepError?: boolean; log?: string } = {},
  ): Promise<void> {
    set({ isLoading: true });
    try {
      await run();
    } catch (error) {
      if (options.log)
        console.error(
          options.log,
          JSON.stringify((error as { response?: unknown })?.response ?? messageOf(error)),
        );
      set({ isLoading: false, ...(options.keepError ? { error: messageOf(error) } : {}) });
      throw error;
    }
    await get().syncData();
  }

  async function printerWrite(run: () => Promise<unknown>, failure: string): Promise<void> {
    try {
      await run();
      await get().syncData();
    } catch (error) {
      console.error("[SettingsStore]", failure, error);
      // A delete refused because stations, categories or products still use the printer says so.
      toastError("Printer Error", referencedMessage(error) ?? failure);
    }
  }

  async function clearOtherDefaults(keep: string | null): Promise<void> {
    await Promise.all(
      get()
        .kitchenStations.filter((s) => s.isDefault && s.id !== keep)
        .map((s) => kitchenStationsApi.update(s.id, { isDefault: false })),
    );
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
      const reads = await Promise.allSettled([
        categoriesApi.getAll(),
        productsApi.getAll(),
        printersApi.getAll(),
        kitchenStationsApi.getAll(),
        promotionsApi.getAll(),
        supplementsApi.getAll({ activeOnly: true }),
        settingsApi.get(),
      ] as const);
      const [categories, products, printers, kitchenStations, promotions, supplements, record] =
        reads.map((r) => (r.status === "fulfilled" ? r.value : undefined)) as [
          Awaited<ReturnType<typeof categoriesApi.getAll>> | undefined,
          Awaited<ReturnType<typeof productsApi.getAll>> | undefined,
          PrinterRecord[] | undefined,
          KitchenStation[] | undefined,
          Promotion[] | undefined,
          SupplementRecord[] | undefined,
          SettingsRecord | undefined,
        ];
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
      if (categories) patch.categories = categories.map(categoryToStore);
      if (products) patch.products = products.map(productToStore);
      if (printers) {
        patch.printers = printers;
        patch.kitchenPrinters = printers.filter(isKitchenPrinter);
      }
      if (kitchenStations) patch.kitchenStations = kitchenStations;
      if (promotions) patch.promotions = promotions;
      if (supplements) patch.supplements = supplements;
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
        const legacy = printers?.length === 0 && record ? legacyKitchenPrinter(record) : null;
        // Once per page load: a printer list that stays empty must not create printers forever.
        if (legacy && !legacyPrinterMigrated) {
          legacyPrinterMigrated = true;
          console.info("[SettingsStore] Migrating legacy kitchen printer...");
          await get().addPrinter(legacy as Partial<PrinterRecord>);
        }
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

    async syncPromotions() {
      set({ isLoading: true });
      try {
        set({ promotions: await promotionsApi.getAll() });
      } catch (error) {
        const data = (error as { response?: unknown })?.response;
        toastError("Sync Error (400)", "Error data: " + JSON.stringify(data ?? messageOf(error)));
      } finally {
        set({ isLoading: false });
      }
    },

    async syncSupplements() {
      try {
        set({ supplements: await supplementsApi.getAll({ activeOnly: true }) });
      } catch (error) {
        console.error("Failed to sync supplements:", error);
      }
    },

    async syncStations() {
      try {
        set({ kitchenStations: await kitchenStationsApi.getAll() });
      } catch (error) {
        console.warn("Failed to sync kitchen stations", error);
      }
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

    addCategory: (c) =>
      catalogueWrite(
        () =>
          categoriesApi.create({
            name: c.name,
            isActive: c.status === "active",
            icon: c.icon,
            printerId: c.printerId,
            stationId: c.stationId,
          }),
        { keepError: true },
      ),
    updateCategory: (c) =>
      catalogueWrite(() =>
        categoriesApi.update(c.id, {
          name: c.name,
          isActive: c.status === "active",
          icon: c.icon,
          printerId: c.printerId ?? null,
          stationId: c.stationId ?? null,
        }),
      ),
    removeCategory: (id) => catalogueWrite(() => categoriesApi.delete(id)),
    reorderCategories: (ids) =>
      catalogueWrite(() => reorderCatalogue("categories", ids), {
        keepError: true,
        log: "[PocketBase Error] ReorderCategories failed:",
      }),
    // A refused creation leaves `error` alone: the error screen would drop the editor's form.
    addProduct: (p) => catalogueWrite(() => productsApi.create(productCreateFields(p))),
    updateProduct: (p, opened) =>
      catalogueWrite(() =>
        productsApi.update(
          p.id,
          productUpdateFields(p, opened ?? get().products.find((x) => x.id === p.id)),
        ),
      ),
    removeProduct: (id) => catalogueWrite(() => productsApi.delete(id)),
    removeAllProducts: () => catalogueWrite(() => productsApi.deleteAll()),
    reorderProducts: (ids) =>
      catalogueWrite(() => reorderCatalogue("products", ids), {
        keepError: true,
        log: "[PocketBase Error] ReorderProducts failed:",
      }),

    async addPrinter(printer) {
      set({ isLoading: true });
      try {
        await printerWrite(() => printersApi.create(printer), "Failed to create new printer.");
      } finally {
        set({ isLoading: false });
      }
    },
    updatePrinter: (id, fields) =>
      printerWrite(() => printersApi.update(id, fields), "Failed to update printer."),
    removePrinter: (id) => printerWrite(() => printersApi.delete(id), "Failed to delete printer."),
    async addKitchenPrinter(printer) {
      const known = new Set(get().printers.map((p) => p.id));
      await get().addPrinter({ ...printer, type: "kitchen" });
      const s = get();
      const added = s.kitchenPrinters.find((p) => !known.has(p.id));
      // The kitchen's first printer is its default station, so every send has somewhere to go.
      if (added && s.kitchenStations.length === 0)
        await get().createStation({
          name: "Kitchen",
          code: "KITCHEN",
          isDefault: true,
          active: true,
          printerId: added.id,
        });
    },
    updateKitchenPrinter: (id, fields) => get().updatePrinter(id, fields),
    removeKitchenPrinter: (id) => get().removePrinter(id),

    async createStation(fields) {
      try {
        const station = await kitchenStationsApi.create({
          active: true,
          displayOrder: 0,
          ...fields,
        });
        if (station.isDefault) await clearOtherDefaults(station.id);
        await get().syncData();
        return true;
      } catch (error) {
        console.error("[SettingsStore] createStation failed:", error);
        toastError("Station Error", "Failed to create station (the code may already be in use).");
        return false;
      }
    },
    async updateStation(id, fields) {
      try {
        await kitchenStationsApi.update(id, fields);
        if (fields.isDefault === true) await clearOtherDefaults(id);
        await get().syncData();
        return true;
      } catch (error) {
        console.error("[SettingsStore] updateStation failed:", error);
        toastError("Station Error", "Failed to update station (the code may already be in use).");
        return false;
      }
    },
    async duplicateStation(id) {
      const station = get().kitchenStations.find((s) => s.id === id);
      if (!station) return;
      void (await get().createStation({
        name: `${station.name} (Copy)`,
        code: `${station.code}_COPY`,
        isDefault: false,
        active: station.active,
        displayOrder: station.displayOrder,
        printerId: station.printerId,
      }));
    },
    async deleteStation(id) {
      const s = get();
      if (
        s.categories.some((c) => c.stationId === id) ||
        s.products.some((p) => p.kitchenStationId === id)
      )
        return { ok: false, reason: "station_in_use" };
      try {
        await kitchenStationsApi.delete(id);
        await get().syncData();
        return { ok: true };
      } catch (error) {
        console.error("[SettingsStore] deleteStation failed:", error);
        toastError("Station Error", "Failed to delete station.");
        return { ok: false, reason: "error" };
      }
    },
  };
});

// The formatters on the ground floor read the currency from their own small store.
publishCurrencyFormat(useSettingsStore.getState());
useSettingsStore.subscribe(publishCurrencyFormat);

// The till's beeps read the switch at every sound, so turning it off silences the next one.
connectSoundSetting(() => useSettingsStore.getState().soundEnabled);

function nonEmpty(value: unknown): boolean {
  if (value === undefined || value === null || value === "" || value === 0) return false;
  return !(Array.isArray(value) && value.length === 0);
}

// The optional fields a product carries: a create sends those that hold something, an edit each.
const PRODUCT_EXTRAS = [
  "variants",
  "addons",
  "supplementIds",
  "ingredients",
  "allergens",
  "cookingTime",
  "calories",
  "nutritionInfo",
  "kitchenPrinterId",
] as const;

/** The fields a new product is created with from its cached form. */
export function productCreateFields(p: ProductInput): ProductWrite {
  const out: ProductWrite = {
    name: p.name,
    description: "",
    price: p.price,
    cost: p.costPrice || 0,
    category: p.categoryId || p.category || "uncategorized",
    stock: 0,
    isActive: p.availability === "active",
    isWeight: p.isWeight ?? false,
    weightUnit: p.weightUnit || "kg",
    minWeight: p.minWeight || 0,
    maxWeight: p.maxWeight || 0,
    trackInventory: p.trackInventory ?? false,
  };
  if (p.image) out.image = p.image;
  for (const key of [...PRODUCT_EXTRAS, "kitchenStationId"] as const) {
    if (nonEmpty(p[key])) (out as Record<string, unknown>)[key] = p[key];
  }
  return out;
}

/** Every field the product is edited by, empty lists and zeros included; no description or stock. */
function productEditedFields(p: ProductInput): ProductWrite {
  const out: ProductWrite = {
    name: p.name,
    price: p.price,
    cost: p.costPrice || 0,
    category: p.categoryId || p.category || "uncategorized",
    isActive: p.availability === "active",
    isWeight: p.isWeight ?? false,
    weightUnit: p.weightUnit || "kg",
    minWeight: p.minWeight || 0,
    maxWeight: p.maxWeight || 0,
    trackInventory: p.trackInventory ?? false,
  };
  for (const key of PRODUCT_EXTRAS)
    if (p[key] !== undefined) (out as Record<string, unknown>)[key] = p[key];
  out.image = p.image;
  out.kitchenStationId = p.kitchenStationId ?? "";
  out.kitchenPrinterId = p.kitchenPrinterId ?? "";
  return out;
}

/**
 * The fields an update sends: those that differ from `before` (the product as it was opened),
 * an emptied list or a zero included; without `before`, every edited field.
 */
export function productUpdateFields(p: ProductInput, before?: ProductInput): ProductWrite {
  const out = productEditedFields(p);
  if (!before) return out;
  const was = productEditedFields(before) as Record<string, unknown>;
  for (const [key, value] of Object.entries(out))
    if (JSON.stringify(value) === JSON.stringify(was[key]))
      delete (out as Record<string, unknown>)[key];
  return out;
}

/**
 * Whether a field this editor changed since `opened` was changed meanwhile on another terminal
 * (`live`, the store's copy kept current), each its own way: the save keeps this editor's value.
 */
export function productChangedOnBothSides(
  p: ProductInput,
  opened: ProductInput,
  live: ProductInput | undefined,
): boolean {
  if (!live) return false;
  const now = productEditedFields(live) as Record<string, unknown>;
  const was = productEditedFields(opened) as Record<string, unknown>;
  const same = (a: unknown, b: unknown) => JSON.stringify(a) === JSON.stringify(b);
  return Object.entries(productUpdateFields(p, opened)).some(
    ([key, value]) => !same(now[key], was[key]) && !same(now[key], value),
  );
}

/** Back to the state of a fresh page load; for tests. */
export function resetSettingsStore(): void {
  legacyPrinterMigrated = false;
  recordLoaded = false;
  deviceCopies.clear();
  deviceSaves = Promise.resolve();
  useSettingsStore.setState(initialState());
}

export { LOCAL_SETTINGS_KEYS };
