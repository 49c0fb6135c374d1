// The customer display and cash drawer managers load on demand; their module registers the
// loaders here, so the settings store imports nothing that is not built yet.
import type { LocalSettings } from "./settingsDefaults";

export interface CustomerDisplayConfig {
  port: string;
  baudRate: number;
  parity: string;
  stopBits: number;
  dataBits: number;
  // "utf-8" (also when absent or unknown), "ascii" or "cp1256".
  encoding?: string;
}

/** The display's line as the settings keep it. */
export function displayConfig(s: LocalSettings): CustomerDisplayConfig {
  return {
    port: s.customerDisplayPort,
    baudRate: s.customerDisplayBaudRate,
    parity: s.customerDisplayParity,
    stopBits: s.customerDisplayStopBits,
    dataBits: s.customerDisplayDataBits,
    encoding: s.customerDisplayEncoding,
  };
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

/** A resolver's answer as the drawer reads it: a spooler name, or an address, or neither. */
export interface ResolvedDrawerPrinter {
  rawPrinterName?: string;
  host?: string;
  port?: number;
  connectionType?: string;
  name?: string;
  source?: string;
}

export type PrinterResolver = (
  associatedPrinterId: string,
) => DrawerTarget | ResolvedDrawerPrinter | null | undefined;

export type DeviceLogLevel = "info" | "success" | "warn" | "error";

export interface DeviceLogEntry {
  timestamp: string;
  level: DeviceLogLevel;
  message: string;
}

export type DisplayStatus = "disconnected" | "connecting" | "connected" | "error";
export type DisplayAlignment = "left" | "center" | "right";

/** What the settings screens read of either device manager. */
interface DeviceDiagnostics<Status> {
  getStatus(): Status;
  subscribeStatus(listener: (status: Status) => void): () => void;
  getLogs(): DeviceLogEntry[];
  clearLogs(): void;
}

export interface CustomerDisplayManager extends DeviceDiagnostics<DisplayStatus> {
  updateConfig(config: CustomerDisplayConfig, enabled: boolean): Promise<void>;
  connect(config: CustomerDisplayConfig): Promise<void>;
  disconnect(): Promise<void>;
  testConnection(config: CustomerDisplayConfig, line1: string, line2: string): Promise<void>;
  writeLines(line1: string, line2: string, alignment?: DisplayAlignment): void;
  showIdle(line1?: string, line2?: string): void;
  updateCart(name: string, quantity: number, price: number, total: number): void;
  showPayment(total: number, paid: number, balance: number): void;
  showSuccess(total: number, change: number): void;
  clear(): void;
  getLastPayload(): string;
}

export type DrawerStatus = "idle" | "disconnected" | "opening" | "open" | "error";
export type DrawerSource = "manual" | "manual_pin" | "auto_payment" | "test";

/** Who opened the drawer and for which sale, as the audit trail records it. */
interface DrawerOpenContext {
  cashierId?: string;
  cashierName?: string;
  orderId?: string;
  orderNumber?: string | number;
  paymentMethod?: string;
  reason?: string;
}

export interface DrawerOpenOptions extends DrawerOpenContext {
  source?: DrawerSource;
  delayMs?: number;
}

export interface DrawerAuditEntry extends DrawerOpenContext {
  timestamp: string;
  source: DrawerSource;
  success: boolean;
  errorMessage?: string;
}

export interface PulseOverrides {
  pulsePin?: number;
  pulseOnTime?: number;
  pulseOffTime?: number;
}

export interface DrawerOverrideTarget extends PulseOverrides {
  host: string;
  port?: number;
  connectionType?: string;
}

export interface CashDrawerManager extends DeviceDiagnostics<DrawerStatus> {
  configure(config: CashDrawerConfig, enabled: boolean): void | Promise<void>;
  setPrinterResolver(resolver: PrinterResolver): void;
  open(options?: DrawerOpenOptions): Promise<void>;
  test(): Promise<void>;
  testWithRawPrinter(printerName: string, overrides?: PulseOverrides): Promise<void>;
  testWithOverride(target: DrawerOverrideTarget): Promise<void>;
  getAuditLog(): DrawerAuditEntry[];
  getLastOpenEvent(): DrawerAuditEntry | null;
  clearAuditLog(): void;
  exportAuditLog(): string;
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
