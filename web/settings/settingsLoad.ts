// Pure rules by which syncData turns what it read into the store's state.
import { normalizePrintConfigs } from "../printing/printConfig";
import { mergeBusinessProfile, type BusinessProfile } from "./mergeBusinessProfile";
import { settingsApi } from "./settingsApi";
import {
  defaultKioskSettings,
  defaultLocalSettings,
  defaultPrinterSettings,
  type KioskSettings,
  type LocalSettings,
  type PrinterSettings,
} from "./settingsDefaults";

export interface RestaurantInfo {
  name: string;
  address: string;
  phone: string;
  email: string;
  logoUrl: string;
}

export const DEFAULT_RESTAURANT_NAME = "Tarvellin";

export type CustomerCreation = "never" | "registered_only" | "always" | "ask";
export const CUSTOMER_CREATION_VALUES: readonly CustomerCreation[] = [
  "never",
  "registered_only",
  "always",
  "ask",
];

export interface OnlineOrderingPrefs {
  customerCreation: CustomerCreation;
}

/** The store's values that come from the `settings` record. */
export interface RecordState {
  restaurantInfo: RestaurantInfo;
  businessProfile: BusinessProfile;
  onlineOrderingPrefs: OnlineOrderingPrefs;
  showTips: boolean;
  showDiscount: boolean;
  inventoryEnabled: boolean;
  erpEnabled: boolean;
  erpActivatedAt: string;
  tableTimeTrackingEnabled: boolean;
  tableTimeLimit: number;
  tableIgnoreActiveOrders: boolean;
  enableTableSharing: boolean;
  posViewMode: string;
  enableReservationWhatsapp: boolean;
  whatsappAddress: string;
}

export function defaultRecordState(): RecordState {
  return {
    restaurantInfo: {
      name: DEFAULT_RESTAURANT_NAME,
      address: "",
      phone: "",
      email: "",
      logoUrl: "",
    },
    businessProfile: mergeBusinessProfile(undefined),
    onlineOrderingPrefs: { customerCreation: "never" },
    showTips: false,
    showDiscount: true,
    inventoryEnabled: false,
    erpEnabled: false,
    erpActivatedAt: "",
    tableTimeTrackingEnabled: true,
    tableTimeLimit: 30,
    tableIgnoreActiveOrders: false,
    enableTableSharing: false,
    posViewMode: "grid",
    enableReservationWhatsapp: false,
    whatsappAddress: "",
  };
}

function asObject(value: unknown): Record<string, unknown> {
  return value !== null && typeof value === "object" && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : {};
}

function filled(value: unknown): string | undefined {
  return typeof value === "string" && value !== "" ? value : undefined;
}

function bool(value: unknown, fallback: boolean): boolean {
  return typeof value === "boolean" ? value : fallback;
}

export function onlineOrderingPrefsOf(value: unknown): OnlineOrderingPrefs {
  const creation = asObject(value).customerCreation;
  return {
    customerCreation: CUSTOMER_CREATION_VALUES.includes(creation as CustomerCreation)
      ? (creation as CustomerCreation)
      : "never",
  };
}

/**
 * The stored preferences laid over the defaults key by key; unknown keys are ignored. A font
 * scale loads as 1 only when missing: 1.5 is one of the scales the settings screen offers.
 */
export function loadLocalSettings(stored: unknown): LocalSettings {
  const out = defaultLocalSettings();
  const s = asObject(stored);
  const target = out as unknown as Record<string, unknown>;
  for (const key of Object.keys(out)) {
    if (key in s && s[key] !== undefined) target[key] = s[key];
  }
  for (const key of ["globalFontScale", "kitchenFontScale"] as const) {
    if (typeof out[key] !== "number" || !Number.isFinite(out[key])) out[key] = 1;
  }
  // A stored map that lacks an action (saved before the action existed) keeps its default key.
  out.shortcuts = {
    ...defaultLocalSettings().shortcuts,
    ...asObject(s.shortcuts),
  } as typeof out.shortcuts;
  out.printConfigs = normalizePrintConfigs(s.printConfigs);
  out.bluetoothPrinterMac = filled(s.bluetoothPrinterMac) ?? "";
  out.customerDisplayPort = filled(s.customerDisplayPort) ?? "";
  return out;
}

/** Defaults, then the terminal's kiosk object, then the record's; the ticket one level deeper. */
export function mergeKiosk(local: unknown, record: unknown): KioskSettings {
  const base = defaultKioskSettings();
  const l = asObject(local);
  const r = asObject(record);
  return {
    ...base,
    ...l,
    ...r,
    kioskTicketSettings: {
      ...base.kioskTicketSettings,
      ...asObject(l.kioskTicketSettings),
      ...asObject(r.kioskTicketSettings),
    },
  } as KioskSettings;
}

/** The record's values; where the record has none, the terminal's own (currency, kiosk, ...). */
export function recordState(
  record: Record<string, unknown>,
  local: LocalSettings,
): RecordState &
  Pick<
    LocalSettings,
    "currencySymbol" | "currencyPosition" | "currencySpace" | "promotionsEnabled" | "kiosk"
  > {
  const limit = Number(record.tableTimeLimit);
  return {
    restaurantInfo: {
      name: filled(record.restaurantName) ?? DEFAULT_RESTAURANT_NAME,
      address: filled(record.restaurantAddress) ?? "",
      phone: filled(record.restaurantPhone) ?? "",
      email: filled(record.restaurantEmail) ?? "",
      logoUrl: settingsApi.getLogoUrl(record),
    },
    businessProfile: mergeBusinessProfile(record.businessProfile),
    onlineOrderingPrefs: onlineOrderingPrefsOf(record.onlineOrderingPrefs),
    showTips: bool(record.showTipsOption, false),
    showDiscount: bool(record.showDiscountOption, true),
    inventoryEnabled: bool(record.inventoryEnabled, false),
    erpEnabled: bool(record.erpEnabled, false),
    erpActivatedAt: filled(record.erpActivatedAt) ?? "",
    tableTimeTrackingEnabled: bool(record.tableTimeTrackingEnabled, true),
    tableTimeLimit:
      record.tableTimeLimit === null ||
      record.tableTimeLimit === undefined ||
      !Number.isFinite(limit)
        ? 30
        : limit,
    tableIgnoreActiveOrders: bool(record.tableIgnoreActiveOrders, false),
    enableTableSharing: bool(record.enableTableSharing, false),
    posViewMode: filled(record.posViewMode) ?? "grid",
    enableReservationWhatsapp: bool(record.enableReservationWhatsapp, false),
    whatsappAddress: filled(record.whatsappAddress) ?? "",
    currencySymbol: filled(record.currencySymbol) ?? local.currencySymbol,
    currencyPosition: filled(record.currencyPosition) ?? local.currencyPosition,
    currencySpace: bool(record.currencySpace, local.currencySpace),
    promotionsEnabled: bool(record.promotionsEnabled, bool(local.promotionsEnabled, false)),
    kiosk: mergeKiosk(local.kiosk, record.kioskSettings),
  };
}

export function loadPrinterSettings(stored: unknown): PrinterSettings {
  const s = asObject(stored);
  const out = defaultPrinterSettings();
  out.printerName = filled(s.printerName) ?? "";
  out.paperSize = filled(s.paperSize) ?? "Receipt";
  if (typeof s.autoPrintAfterPayment === "boolean")
    out.autoPrintAfterPayment = s.autoPrintAfterPayment;
  if (typeof s.autoPrintCloseModal === "boolean") out.autoPrintCloseModal = s.autoPrintCloseModal;
  if (typeof s.autoPrintCloseDelay === "number") out.autoPrintCloseDelay = s.autoPrintCloseDelay;
  if (typeof s.printerCopies === "number") out.printerCopies = s.printerCopies;
  return out;
}

/** The printer created from the record's older single-kitchen-printer fields, if it has one. */
export function legacyKitchenPrinter(
  record: Record<string, unknown>,
): Record<string, unknown> | null {
  const name = filled(record.kitchenPrinterName);
  if (!name) return null;
  // Unset number fields read as 0 on this data server: 0 is no port and no copy count.
  const given = (key: string) => ![undefined, null, "", 0].includes(record[key] as never);
  const pick = (key: string, fallback: unknown) => (given(key) ? record[key] : fallback);
  return {
    name,
    type: pick("kitchenPrinterType", "kitchen"),
    connection: pick("kitchenPrinterConnection", "network"),
    ipAddress: pick("kitchenPrinterIpAddress", ""),
    port: pick("kitchenPrinterPort", 9100),
    protocol: pick("kitchenPrinterProtocol", "escpos"),
    paperWidth: pick("kitchenPrinterPaperWidth", "80mm"),
    orientation: pick("kitchenPrinterOrientation", "portrait"),
    copies: pick("kitchenPrinterCopies", 1),
    header: pick("kitchenPrinterHeader", ""),
    footer: pick("kitchenPrinterFooter", ""),
    autoPrintOnOrder:
      typeof record.kitchenPrinterAutoPrintOnOrder === "boolean"
        ? record.kitchenPrinterAutoPrintOnOrder
        : true,
    isEnabled:
      typeof record.kitchenPrinterEnabled === "boolean" ? record.kitchenPrinterEnabled : true,
  };
}
