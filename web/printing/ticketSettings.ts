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
  invoiceSettings: InvoiceSettings;
  globalFontScale: number;
  kitchenFontScale: number;
  printKitchenTicketWithPrices: boolean;
}

type SettingsSnapshot = Pick<
  ReturnType<typeof useSettingsStore.getState>,
  | "restaurantInfo"
  | "currencySymbol"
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
    invoiceSettings: snapshot.invoiceSettings,
    globalFontScale: scale(snapshot.globalFontScale),
    kitchenFontScale: scale(snapshot.kitchenFontScale),
    printKitchenTicketWithPrices: snapshot.printKitchenTicketWithPrices === true,
  };
}
