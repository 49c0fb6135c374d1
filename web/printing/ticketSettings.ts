// The restaurant and print settings handed to image tickets and PDF documents, taken from one
// snapshot of the device settings per print.
import type { InvoiceSettings } from "../settings/settingsDefaults";
import { useSettingsStore } from "../settings/useSettingsStore";

export interface TicketSettings {
  name: string;
  address: string;
  phone: string;
  email: string;
  logoUrl: string;
  currencySymbol: string;
  /** Where the owner put the symbol: "before" or "after", with a blank when asked. */
  currencyPosition?: string;
  currencySpace?: boolean;
  invoiceSettings: InvoiceSettings;
  globalFontScale: number;
  kitchenFontScale: number;
  printKitchenTicketWithPrices: boolean;
}

type SettingsSnapshot = Pick<
  ReturnType<typeof useSettingsStore.getState>,
  | "restaurantInfo"
  | "currencySymbol"
  | "currencyPosition"
  | "currencySpace"
  | "invoiceSettings"
  | "globalFontScale"
  | "kitchenFontScale"
  | "printKitchenTicketWithPrices"
>;

const scale = (value: unknown): number => {
  const n = Number(value);
  return Number.isFinite(n) && n > 0 ? n : 1;
};

export function buildTicketSettings(
  snapshot: SettingsSnapshot = useSettingsStore.getState(),
): TicketSettings {
  const info = snapshot.restaurantInfo;
  return {
    name: info?.name ?? "",
    address: info?.address ?? "",
    phone: info?.phone ?? "",
    email: info?.email ?? "",
    logoUrl: typeof info?.logoUrl === "string" ? info.logoUrl : "",
    currencySymbol: snapshot.currencySymbol ?? "",
    currencyPosition: snapshot.currencyPosition ?? "",
    currencySpace: snapshot.currencySpace === true,
    invoiceSettings: snapshot.invoiceSettings,
    globalFontScale: scale(snapshot.globalFontScale),
    kitchenFontScale: scale(snapshot.kitchenFontScale),
    printKitchenTicketWithPrices: snapshot.printKitchenTicketWithPrices === true,
  };
}
