// The customer display and cash drawer managers load on demand; their module registers the
// loaders here, so the settings store imports nothing that is not built yet.

export interface CustomerDisplayConfig {
  port: string;
  baudRate: number;
  parity: string;
  stopBits: number;
  dataBits: number;
  encoding: string;
}

export interface CashDrawerConfig {
  connectionType: string;
  printerHost: string;
  printerPort: number;
  comPort: string;
  pulsePin: number;
  pulseOnTime: number;
  pulseOffTime: number;
  openDelay: number;
  autoReconnect: boolean;
  associatedPrinterId?: string;
}

export type DrawerTarget =
  | { host: string; port: number; connectionType: string; name?: string; source: string }
  | { rawPrinterName: string; connectionType: string; name: string; source: string };

export type PrinterResolver = (associatedPrinterId: string) => DrawerTarget | undefined;

export interface CustomerDisplayManager {
  updateConfig(config: CustomerDisplayConfig, enabled: boolean): Promise<void>;
}

export interface CashDrawerManager {
  configure(config: CashDrawerConfig, enabled: boolean): void | Promise<void>;
  setPrinterResolver(resolver: PrinterResolver): void;
}

type Loader<T> = () => Promise<T>;

const loaders: {
  customerDisplay?: Loader<CustomerDisplayManager>;
  cashDrawer?: Loader<CashDrawerManager>;
} = {};

/**
 * Called once by the device managers' module, for instance:
 *   registerDeviceManagers({ cashDrawer: () => import("./cashDrawerManager").then((m) => m.cashDrawerManager) })
 */
export function registerDeviceManagers(next: Partial<typeof loaders>): void {
  Object.assign(loaders, next);
}

/** The manager, or null while no module has registered one. */
export async function loadCustomerDisplayManager(): Promise<CustomerDisplayManager | null> {
  return loaders.customerDisplay ? loaders.customerDisplay() : null;
}

export async function loadCashDrawerManager(): Promise<CashDrawerManager | null> {
  return loaders.cashDrawer ? loaders.cashDrawer() : null;
}

declare global {
  interface Window {
    __CD_WELCOME_SETTINGS__?: { line1: string; line2: string };
    __CD_AUTO_RECONNECT__?: boolean;
  }
}

export function publishCustomerDisplayValues(line1: string, line2: string, reconnect: boolean) {
  if (typeof window === "undefined") return;
  window.__CD_WELCOME_SETTINGS__ = { line1, line2 };
  window.__CD_AUTO_RECONNECT__ = reconnect;
}
