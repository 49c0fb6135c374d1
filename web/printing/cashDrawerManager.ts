// The cash drawer opens on an ESC p pulse sent by the receipt printer it is wired to: a raw
// spooler job or a TCP write to that printer. One page-wide manager builds and sends the pulse,
// keeps a status for the screens, a diagnostic log and an audit trail of every open.
import { invoke as bridgeInvoke } from "../shell/bridge";
import { messageOf } from "../shell/errorMessage";
import { csvRow } from "../format/csv";
import { pmark, pmeasure } from "../shell/perf";
import type {
  CashDrawerConfig,
  CashDrawerManager as DrawerManagerApi,
  DeviceLogEntry,
  DeviceLogLevel,
  DrawerAuditEntry,
  DrawerOpenOptions,
  DrawerOverrideTarget,
  DrawerSource,
  DrawerStatus,
  PrinterResolver,
  PulseOverrides,
  ResolvedDrawerPrinter,
} from "../settings/deviceManagers";
import { DeviceLog, DeviceStatus } from "./deviceDiagnostics";

export type InvokeFn = (command: string, args?: Record<string, unknown>) => Promise<unknown>;

const DEFAULT_PORT = 9100;
const DEFAULT_ON_MS = 40;
const DEFAULT_OFF_MS = 200;
const TCP_TIMEOUT_MS = 3000;
const OPEN_TO_IDLE_MS = 2000;
const ERROR_TO_IDLE_MS = 5000;
const MAX_ENTRIES = 200;

const NOT_CONFIGURED = "Cash drawer not configured.";
const NO_ADDRESS =
  "No printer address available. Select an associated printer or enter a host in POS Settings → Cash Drawer.";

// A time typed into the settings may be text or missing: anything not numeric counts as absent.
function pulseMs(value: unknown, fallback: number): number {
  const n = typeof value === "string" && value.trim() !== "" ? Number(value) : value;
  return typeof n === "number" && Number.isFinite(n) ? n : fallback;
}

// ESC p counts in units of 2 ms; drawers are driven with at most 16 ms on and off.
const pulseUnits = (ms: number) => Math.min(8, Math.max(1, Math.round(ms / 2)));

/** ESC p m t1 t2: m 0 drives drawer pin 2, 1 drives pin 5. */
export function buildDrawerPulse(pin: unknown, onMs: unknown, offMs: unknown): Uint8Array {
  return Uint8Array.from([
    0x1b,
    0x70,
    Number(pin) === 1 ? 1 : 0,
    pulseUnits(pulseMs(onMs, DEFAULT_ON_MS)),
    pulseUnits(pulseMs(offMs, DEFAULT_OFF_MS)),
  ]);
}

export function formatPulseHex(bytes: Uint8Array | readonly number[]): string {
  return Array.from(bytes, (b) => `0x${b.toString(16).toUpperCase().padStart(2, "0")}`).join(" ");
}

const AUDIT_HEADER = "Timestamp,Source,Cashier,Order,Payment Method,Success,Error";

interface PulseSettings {
  pin: number;
  onMs: number;
  offMs: number;
}

type Target =
  { kind: "spooler"; printerName: string } | { kind: "tcp"; host: string; port: number };

// The host has no command for these paths yet; a drawer on them is refused with the reason
// instead of a bridge error.
const NOT_YET: Record<string, string> = {
  usb: "A cash drawer on USB cannot be opened yet. Wire it to the receipt printer and choose Printer Trigger in POS Settings → Cash Drawer.",
  com: "A cash drawer on a serial (COM) port cannot be opened yet. Wire it to the receipt printer and choose Printer Trigger in POS Settings → Cash Drawer.",
};

export class CashDrawerManager implements DrawerManagerApi {
  private config: CashDrawerConfig | null = null;
  private enabled = false;
  private readonly state = new DeviceStatus<DrawerStatus>("idle");
  private readonly logs = new DeviceLog(
    (level, message) => `[CashDrawer][${level}] ${message}`,
    MAX_ENTRIES,
  );
  private auditLog: DrawerAuditEntry[] = [];
  private reconnectTimer: ReturnType<typeof setTimeout> | null = null;
  private idleTimer: ReturnType<typeof setTimeout> | null = null;
  private printerResolver: PrinterResolver | null = null;

  constructor(
    private readonly call: InvokeFn = bridgeInvoke,
    private readonly sleep: (ms: number) => Promise<void> = (ms) =>
      new Promise((resolve) => setTimeout(resolve, ms)),
  ) {}

  // --- status, log and audit ---

  private log(level: DeviceLogLevel, message: string): void {
    this.logs.add(level, message);
  }

  private get status(): DrawerStatus {
    return this.state.get();
  }

  private setStatus(status: DrawerStatus): void {
    this.state.set(status);
  }

  private audit(
    source: DrawerSource,
    options: DrawerOpenOptions,
    success: boolean,
    errorMessage?: string,
  ) {
    const entry: DrawerAuditEntry = {
      timestamp: new Date().toISOString(),
      source,
      cashierId: options.cashierId,
      cashierName: options.cashierName,
      orderId: options.orderId,
      orderNumber: options.orderNumber,
      paymentMethod: options.paymentMethod,
      reason: options.reason,
      success,
    };
    if (!success) entry.errorMessage = errorMessage;
    this.auditLog.unshift(entry);
    if (this.auditLog.length > MAX_ENTRIES) this.auditLog.length = MAX_ENTRIES;
  }

  getStatus(): DrawerStatus {
    return this.state.get();
  }

  subscribeStatus(listener: (status: DrawerStatus) => void): () => void {
    return this.state.subscribe(listener);
  }

  getLogs(): DeviceLogEntry[] {
    return this.logs.list();
  }

  clearLogs(): void {
    this.logs.clear();
    this.log("info", "Logs cleared.");
  }

  getAuditLog(): DrawerAuditEntry[] {
    return [...this.auditLog];
  }

  getLastOpenEvent(): DrawerAuditEntry | null {
    return this.auditLog[0] ?? null;
  }

  clearAuditLog(): void {
    this.auditLog = [];
  }

  exportAuditLog(): string {
    const lines = this.auditLog.map((e) =>
      csvRow([
        e.timestamp,
        e.source,
        e.cashierName,
        e.orderNumber,
        e.paymentMethod,
        e.success ? "true" : "false",
        e.errorMessage,
      ]),
    );
    return [AUDIT_HEADER, ...lines].join("\n");
  }

  // --- configuration ---

  configure(config: CashDrawerConfig, enabled: boolean): void {
    this.config = config;
    this.enabled = enabled;
    let line = `Configured: type=${config.connectionType}, enabled=${enabled}`;
    if (config.associatedPrinterId) line += `, printer=${config.associatedPrinterId}`;
    if (config.printerHost)
      line += `, host=${config.printerHost}:${config.printerPort || DEFAULT_PORT}`;
    this.log("info", line);
    if (enabled) {
      if (this.status === "disconnected") this.setStatus("idle");
    } else {
      this.cancelReset();
      this.setStatus("disconnected");
    }
  }

  setPrinterResolver(resolver: PrinterResolver): void {
    this.printerResolver = resolver;
  }

  private cancelReset(): void {
    if (this.reconnectTimer) clearTimeout(this.reconnectTimer);
    this.reconnectTimer = null;
  }

  private scheduleReset(): void {
    this.cancelReset();
    this.reconnectTimer = setTimeout(() => {
      this.reconnectTimer = null;
      this.setStatus("idle");
      this.log("info", "Status reset to idle after reconnect window.");
    }, ERROR_TO_IDLE_MS);
  }

  private pulseSettings(overrides: PulseOverrides = {}): PulseSettings {
    const c = this.config;
    return {
      pin: Number(overrides.pulsePin ?? c?.pulsePin ?? 0) === 1 ? 1 : 0,
      onMs: pulseMs(overrides.pulseOnTime, pulseMs(c?.pulseOnTime, DEFAULT_ON_MS)),
      offMs: pulseMs(overrides.pulseOffTime, pulseMs(c?.pulseOffTime, DEFAULT_OFF_MS)),
    };
  }

  private pulse(settings: PulseSettings): Uint8Array {
    return buildDrawerPulse(settings.pin, settings.onMs, settings.offMs);
  }

  // --- sending ---

  private async invokeNative(command: string, args: Record<string, unknown>): Promise<void> {
    try {
      await this.call(command, args);
    } catch (error) {
      // The host answers plain texts; they are logged and recorded unchanged.
      throw new Error(messageOf(error));
    }
  }

  private sendViaTcpEscPos(host: string, port: number, data: Uint8Array): Promise<void> {
    if (!host)
      return Promise.reject(new Error("No host configured for network/printer-trigger drawer."));
    return this.invokeNative("send_escpos_tcp", {
      host,
      port,
      data: Array.from(data),
      timeoutMs: TCP_TIMEOUT_MS,
    });
  }

  private sendViaRawPrinter(printerName: string, data: Uint8Array): Promise<void> {
    if (!printerName)
      return Promise.reject(new Error("No printer name for raw Windows printer path."));
    return this.invokeNative("send_escpos_raw_printer", { printerName, data: Array.from(data) });
  }

  /**
   * Where the pulse goes: the one answer for the open and for the test, so a test that passes
   * proves the till will open the drawer. `trace` writes each step to the log (the test).
   */
  private resolveTarget(config: CashDrawerConfig, trace = false): Target | null {
    const note = (level: DeviceLogLevel, message: string) => {
      if (trace) this.log(level, message);
    };
    let host = config.printerHost ?? "";
    let port = config.printerPort || DEFAULT_PORT;
    if (config.connectionType === "network") {
      note("info", `[PrinterResolved] Using manual config: ${host}:${port}`);
      return host ? { kind: "tcp", host, port } : null;
    }
    const id = config.associatedPrinterId;
    // A Windows printer chosen by name is always reached through the spooler.
    if (id?.startsWith("sys:")) {
      const printerName = id.slice(4);
      note(
        "success",
        `[PrinterResolved] "${printerName}" → Windows spooler (system) raw printer: "${printerName}"`,
      );
      return { kind: "spooler", printerName };
    }
    if (id && this.printerResolver) {
      note("info", `[PrinterResolve] Looking up "${id}"...`);
      try {
        const answer = this.printerResolver(id) as ResolvedDrawerPrinter | null | undefined;
        const name = answer?.name || id;
        if (answer?.rawPrinterName) {
          note(
            "success",
            `[PrinterResolved] "${name}" → Windows spooler (${answer.source || "system"}) raw printer: "${answer.rawPrinterName}"`,
          );
          return { kind: "spooler", printerName: answer.rawPrinterName };
        }
        if (answer?.host) {
          host = answer.host;
          port = answer.port || DEFAULT_PORT;
          note(
            "success",
            `[PrinterResolved] "${name}" → ${host}:${port} (source=${answer.source || "registry"})`,
          );
          return { kind: "tcp", host, port };
        }
      } catch (error) {
        this.log("warn", `[Resolve] resolver threw, using stored host: ${messageOf(error)}`);
      }
      note(
        "warn",
        `[PrinterResolved] Not found in registry — falling back to stored host: ${host || "(none)"}:${port}`,
      );
    } else {
      note("info", `[PrinterResolved] Using manual config: ${host}:${port}`);
    }
    return host ? { kind: "tcp", host, port } : null;
  }

  private sendPulse(config: CashDrawerConfig, data: Uint8Array): Promise<void> {
    const refused = NOT_YET[config.connectionType];
    if (refused) return Promise.reject(new Error(refused));
    if (config.connectionType !== "printer_trigger" && config.connectionType !== "network") {
      return Promise.reject(new Error(`Unknown connection type: ${config.connectionType}`));
    }
    const target = this.resolveTarget(config);
    if (!target) return Promise.reject(new Error(NO_ADDRESS));
    return this.sendTo(target, data);
  }

  private sendTo(target: Target, data: Uint8Array): Promise<void> {
    return target.kind === "spooler"
      ? this.sendViaRawPrinter(target.printerName, data)
      : this.sendViaTcpEscPos(target.host, target.port, data);
  }

  // --- opening ---

  private checkConfig(): CashDrawerConfig {
    const c = this.config;
    if (!c) throw new Error(NOT_CONFIGURED);
    if (c.connectionType === "printer_trigger" && !c.printerHost && !c.associatedPrinterId)
      throw new Error(
        "Cash drawer not configured. Select an associated printer in POS Settings → Cash Drawer.",
      );
    if (c.connectionType === "network" && !c.printerHost)
      throw new Error(
        "Cash drawer host not configured. Set a printer IP in POS Settings → Cash Drawer.",
      );
    if (c.connectionType === "com" && !c.comPort)
      throw new Error("Cash drawer COM port not configured.");
    return c;
  }

  async open(options: DrawerOpenOptions = {}): Promise<void> {
    if (!this.enabled) {
      this.log("warn", "Open requested but drawer is disabled — skipping.");
      return;
    }
    const config = this.checkConfig();
    const source = options.source ?? "manual";
    const delay = Number(options.delayMs);
    if (delay > 0) await this.sleep(delay);

    this.log(
      "info",
      `Open triggered: source=${source}, cashier=${options.cashierName || "system"}`,
    );
    this.cancelReset();
    this.setStatus("opening");
    const data = this.pulse(this.pulseSettings());
    pmark("drawer:pulse:start");
    try {
      await this.sendPulse(config, data);
    } catch (error) {
      pmeasure("drawer:pulse", "drawer:pulse:start");
      const message = messageOf(error);
      this.setStatus("error");
      this.log("error", `Open failed: ${message}`);
      this.audit(source, options, false, message);
      if (config.autoReconnect) this.scheduleReset();
      throw error instanceof Error ? error : new Error(message);
    }
    pmeasure("drawer:pulse", "drawer:pulse:start");
    this.setStatus("open");
    if (this.idleTimer) clearTimeout(this.idleTimer);
    this.idleTimer = setTimeout(() => {
      this.idleTimer = null;
      if (this.status === "open") this.setStatus("idle");
    }, OPEN_TO_IDLE_MS);
    this.log("success", `Drawer opened (source=${source})`);
    this.audit(source, options, true);
  }

  // --- tests of the settings screen ---

  private logPulse(prefix: string, settings: PulseSettings, data: Uint8Array, detail: boolean) {
    const pin = `pin=${settings.pin === 0 ? "Pin2" : "Pin5"}`;
    if (!detail) {
      this.log("info", `${prefix} ${formatPulseHex(data)}  ${pin}`);
      return;
    }
    const [t1, t2] = [data[3], data[4]];
    this.log(
      "info",
      `${prefix} ${formatPulseHex(data)}  ${pin}  ` +
        `onTime=${settings.onMs}ms→t1=${t1}(×2ms=${2 * t1}ms)  ` +
        `offTime=${settings.offMs}ms→t2=${t2}(×2ms=${2 * t2}ms)`,
    );
  }

  async test(): Promise<void> {
    this.log("info", "══ Test sequence started ══");
    const config = this.config;
    if (!config) {
      this.log("error", "[TestOpen] FAILED: Cash drawer not configured.");
      throw new Error("Cash drawer not configured. Open POS Settings → Cash Drawer.");
    }
    const type = config.connectionType;
    const id = config.associatedPrinterId;
    const storedHost = config.printerHost ?? "";
    const storedPort = config.printerPort || DEFAULT_PORT;
    this.log(
      "info",
      `[Config] type=${type}, associated=${id || "none"}, host=${storedHost || "-"}:${storedPort}`,
    );
    if (type === "printer_trigger" && !id) {
      this.log(
        "error",
        "[TestOpen] BLOCKED: No associated printer selected. Choose a printer in POS Settings → Cash Drawer → Associated Printer.",
      );
      throw new Error(
        "No associated printer selected. Choose a printer in the Associated Printer section first.",
      );
    }

    const refused = NOT_YET[type];
    if (refused) {
      this.log("error", `[TestOpen] REFUSED: ${refused}`);
      throw new Error(refused);
    }
    const target = this.resolveTarget(config, true);
    if (!target) {
      this.log(
        "error",
        "[TestOpen] FAILED: No printer address available. Select an associated printer or enter a host address manually.",
      );
      throw new Error(
        "No printer address available. Select a printer or enter a host address in POS Settings → Cash Drawer.",
      );
    }

    const settings = this.pulseSettings();
    const data = this.pulse(settings);
    this.logPulse("[PulseGenerated]", settings, data, true);
    const hex = formatPulseHex(data);
    const n = data.length;

    try {
      if (target.kind === "spooler") {
        this.log("info", `[ConnectionOpened] Windows spooler: "${target.printerName}"`);
        this.log("info", `[CommandSent] Writing ${n} bytes: ${hex}`);
        await this.sendTo(target, data);
        this.log("info", "[AckReceived] Win32 WritePrinter job completed");
        this.log("info", "[ConnectionClosed] Spooler job closed");
      } else {
        const where = `${target.host}:${target.port}`;
        this.log("info", `[ConnectionOpened] TCP connect → ${where}`);
        this.log("info", `[CommandSent] Writing ${n} bytes: ${hex}`);
        await this.sendTo(target, data);
        this.log("info", "[AckReceived] TCP write+flush acknowledged by OS");
        this.log("info", `[ConnectionClosed] TCP socket closed (${where})`);
      }
    } catch (error) {
      const message = messageOf(error);
      this.log("error", `[CommandFailed] Transmission error: ${message}`);
      this.audit("test", {}, false, message);
      this.log("info", "══ Test sequence failed ══");
      throw error;
    }
    this.log("success", "[DrawerOpened] Test open successful — pulse transmitted without error");
    this.audit("test", {}, true);
    this.log("info", "══ Test sequence completed ══");
  }

  async testWithRawPrinter(printerName: string, overrides: PulseOverrides = {}): Promise<void> {
    const settings = this.pulseSettings(overrides);
    const data = this.pulse(settings);
    const hex = formatPulseHex(data);
    this.log("info", `[OverrideTest] Raw printer: "${printerName}"`);
    this.logPulse("[PulseGenerated]", settings, data, false);
    this.log("info", `[ConnectionOpened] Windows spooler: "${printerName}"`);
    this.log("info", `[CommandSent] ${hex}`);
    try {
      await this.sendViaRawPrinter(printerName, data);
    } catch (error) {
      const message = messageOf(error);
      this.log("error", `[OverrideTest] Raw printer "${printerName}" failed: ${message}`);
      this.audit("test", {}, false, message);
      throw error;
    }
    this.log("info", "[AckReceived] Win32 WritePrinter job completed");
    this.log("info", "[ConnectionClosed] Spooler job closed");
    this.log("success", `[DrawerOpened] Raw printer test succeeded: "${printerName}"`);
    this.audit("test", {}, true);
  }

  async testWithOverride(target: DrawerOverrideTarget): Promise<void> {
    const port = target.port || DEFAULT_PORT;
    const where = `${target.host}:${port}`;
    const settings = this.pulseSettings(target);
    const data = this.pulse(settings);
    const hex = formatPulseHex(data);
    this.log("info", `[OverrideTest] Target: ${where}`);
    this.logPulse("[PulseGenerated]", settings, data, false);
    try {
      if ((target.connectionType ?? "printer_trigger") === "usb") {
        throw new Error(NOT_YET.usb);
      } else {
        this.log("info", `[ConnectionOpened] TCP → ${where}`);
        this.log("info", `[CommandSent] ${hex}`);
        await this.sendViaTcpEscPos(target.host, port, data);
        this.log("info", "[AckReceived] flush OK");
        this.log("info", `[ConnectionClosed] ${where}`);
      }
    } catch (error) {
      const message = messageOf(error);
      this.log("error", `[OverrideTest] Failed (${where}): ${message}`);
      this.audit("test", {}, false, message);
      throw error;
    }
    this.log("success", `[DrawerOpened] Override test succeeded via ${where}`);
    this.audit("test", {}, true);
  }
}

export const cashDrawerManager = new CashDrawerManager();
