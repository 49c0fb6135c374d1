// The customer pole display on a serial port: one page-wide manager opens the port, keeps it
// alive with a heartbeat, reopens it by itself when it is lost and writes one frame at a time.
import { invoke as bridgeInvoke } from "../shell/bridge";
import { messageOf } from "../shell/errorMessage";
import type {
  CustomerDisplayConfig,
  CustomerDisplayManager as DisplayManagerApi,
  DeviceLogEntry,
  DeviceLogLevel,
  DisplayAlignment,
  DisplayStatus,
} from "../settings/deviceManagers";
import { displayFrame, isArabicDisplayText } from "./customerDisplayText";
import { DeviceLog, DeviceStatus } from "./deviceDiagnostics";

export type InvokeFn = (command: string, args?: Record<string, unknown>) => Promise<unknown>;

export interface DisplayAdapter {
  connect(config: CustomerDisplayConfig): Promise<void>;
  disconnect(): Promise<void>;
  write(bytes: Uint8Array | readonly number[]): Promise<void>;
  clear(): Promise<void>;
}

const CLEAR = [0x1b, 0x40, 0x0c];
const HEARTBEAT = [0x00];
const HEARTBEAT_MS = 10_000;
const RECONNECT_MS = 5_000;
const WELCOME_RETURN_MS = 5_000;
const MAX_LOGS = 50;
const DEFAULT_WELCOME = { line1: "Welcome to", line2: "Quenzo POS" };

/** The native serial commands, with their rejections turned into errors that say which step. */
export class SerialDisplayAdapter implements DisplayAdapter {
  constructor(private readonly call: InvokeFn = bridgeInvoke) {}

  private async run(command: string, args: Record<string, unknown>, prefix: string) {
    try {
      await this.call(command, args);
    } catch (error) {
      throw new Error(`${prefix}${messageOf(error)}`);
    }
  }

  connect(config: CustomerDisplayConfig): Promise<void> {
    return this.run(
      "open_customer_display",
      {
        portName: config.port,
        baudRate: config.baudRate,
        parity: config.parity,
        dataBits: config.dataBits,
        stopBits: config.stopBits,
      },
      "Serial port connection failed: ",
    );
  }

  disconnect(): Promise<void> {
    return this.run("close_customer_display", {}, "Failed to close serial port: ");
  }

  write(bytes: Uint8Array | readonly number[]): Promise<void> {
    return this.run("write_customer_display", { data: Array.from(bytes) }, "Write failed: ");
  }

  clear(): Promise<void> {
    return this.write(CLEAR);
  }
}

interface PageValues {
  __CD_WELCOME_SETTINGS__?: { line1?: string; line2?: string };
  __CD_AUTO_RECONNECT__?: boolean;
}

// Set by the settings store; read at the moment of use so a saved change applies at once.
function pageValues(): PageValues {
  return ((globalThis as { window?: PageValues }).window ?? {}) as PageValues;
}

function welcomeLines(): { line1: string; line2: string } {
  const welcome = pageValues().__CD_WELCOME_SETTINGS__;
  return {
    line1: welcome?.line1 ?? DEFAULT_WELCOME.line1,
    line2: welcome?.line2 ?? DEFAULT_WELCOME.line2,
  };
}

const amount = (n: number) => (Number.isFinite(Number(n)) ? Number(n) : 0).toFixed(2);

function sameConfig(a: CustomerDisplayConfig, b: CustomerDisplayConfig): boolean {
  return (
    a.port === b.port &&
    a.baudRate === b.baudRate &&
    a.parity === b.parity &&
    a.stopBits === b.stopBits &&
    a.dataBits === b.dataBits &&
    (a.encoding ?? "utf-8") === (b.encoding ?? "utf-8")
  );
}

export class CustomerDisplayManager implements DisplayManagerApi {
  private readonly state = new DeviceStatus<DisplayStatus>("disconnected");
  private config: CustomerDisplayConfig | null = null;
  private queue: Uint8Array[] = [];
  private isProcessingQueue = false;
  private readonly logs = new DeviceLog(
    (level, message) => `[CustomerDisplay] [${level}] ${message}`,
    MAX_LOGS,
  );
  private reconnectTimer: ReturnType<typeof setInterval> | null = null;
  private reconnectAttemptRunning = false;
  private heartbeatTimer: ReturnType<typeof setInterval> | null = null;
  private welcomeTimer: ReturnType<typeof setTimeout> | null = null;
  private lastWrittenData = "";

  constructor(
    private readonly adapter: DisplayAdapter = new SerialDisplayAdapter(),
    private readonly makeTestAdapter: () => DisplayAdapter = () => new SerialDisplayAdapter(),
  ) {
    this.log("info", "Customer Display Manager initialized.");
  }

  // --- status and log ---

  private log(level: DeviceLogLevel, message: string): void {
    this.logs.add(level, message);
  }

  private get status(): DisplayStatus {
    return this.state.get();
  }

  private setStatus(status: DisplayStatus): void {
    if (this.state.set(status)) this.log("info", `Connection status changed to: ${status}`);
  }

  getStatus(): DisplayStatus {
    return this.state.get();
  }

  subscribeStatus(listener: (status: DisplayStatus) => void): () => void {
    return this.state.subscribe(listener);
  }

  getLogs(): DeviceLogEntry[] {
    return this.logs.list();
  }

  clearLogs(): void {
    this.logs.clear();
    this.log("info", "Diagnostic logs cleared.");
  }

  getLastPayload(): string {
    return this.lastWrittenData;
  }

  // --- life cycle ---

  async updateConfig(config: CustomerDisplayConfig, enabled: boolean): Promise<void> {
    if (!enabled) {
      this.config = config;
      if (this.status !== "disconnected") await this.disconnect();
      return;
    }
    const changed = !this.config || !sameConfig(this.config, config);
    this.config = config;
    if (changed || this.status === "disconnected" || this.status === "error")
      await this.connect(config);
  }

  async connect(config: CustomerDisplayConfig): Promise<void> {
    this.config = config;
    this.stopReconnect();
    this.stopHeartbeat();
    this.setStatus("connecting");
    this.log(
      "info",
      `Connecting to customer display on port ${config.port} (Baud: ${config.baudRate})...`,
    );
    try {
      await this.adapter.connect(config);
    } catch (error) {
      this.setStatus("error");
      this.log("error", `Connection failed: ${messageOf(error)}`);
      // No port chosen and the line settings untouched: the display was never set up.
      if (!(config.port === "" && config.parity === "none")) this.startAutoReconnect();
      return;
    }
    this.setStatus("connected");
    this.log("success", `Successfully connected to customer display on ${config.port}.`);
    await this.greetAfterOpen();
  }

  // The clear goes straight to the port, ahead of anything queued, then the heartbeat starts.
  private async greetAfterOpen(): Promise<void> {
    try {
      await this.adapter.clear();
    } catch (error) {
      this.log("warn", `Failed to write payload: ${messageOf(error)}`);
    }
    this.startHeartbeat();
    const welcome = welcomeLines();
    this.showIdle(welcome.line1, welcome.line2);
  }

  async disconnect(): Promise<void> {
    this.log("info", "Disconnecting customer display...");
    this.stopReconnect();
    this.stopHeartbeat();
    try {
      await this.adapter.disconnect();
      this.log("info", "Customer display disconnected successfully.");
    } catch (error) {
      this.log("warn", `Failed to disconnect adapter cleanly: ${messageOf(error)}`);
    }
    this.setStatus("disconnected");
  }

  private startHeartbeat(): void {
    this.stopHeartbeat();
    this.heartbeatTimer = setInterval(() => void this.heartbeat(), HEARTBEAT_MS);
  }

  private stopHeartbeat(): void {
    if (this.heartbeatTimer) clearInterval(this.heartbeatTimer);
    this.heartbeatTimer = null;
  }

  private async heartbeat(): Promise<void> {
    if (this.status !== "connected") {
      this.stopHeartbeat();
      return;
    }
    try {
      await this.adapter.write(HEARTBEAT);
    } catch (error) {
      this.log("warn", `Heartbeat failed. Port disconnected or unresponsive: ${messageOf(error)}`);
      this.setStatus("error");
      this.stopHeartbeat();
      this.startAutoReconnect();
    }
  }

  private startAutoReconnect(): void {
    if (pageValues().__CD_AUTO_RECONNECT__ === false || this.reconnectTimer) return;
    this.log("info", "Auto-reconnect is active. Scheduling reconnection attempt in 5 seconds...");
    this.reconnectTimer = setInterval(() => void this.reconnectAttempt(), RECONNECT_MS);
  }

  private stopReconnect(): void {
    if (this.reconnectTimer) clearInterval(this.reconnectTimer);
    this.reconnectTimer = null;
  }

  private async reconnectAttempt(): Promise<void> {
    if (this.status === "connected") {
      this.stopReconnect();
      this.log("info", "Auto-reconnect scheduler stopped.");
      return;
    }
    // An open that outlasts the period must not be doubled by the next tick.
    if (this.reconnectAttemptRunning || !this.config) return;
    this.reconnectAttemptRunning = true;
    this.log("info", "Attempting auto-reconnection...");
    try {
      await this.adapter.connect(this.config);
    } catch (error) {
      this.log("error", `Auto-reconnection attempt failed: ${messageOf(error)}`);
      return;
    } finally {
      this.reconnectAttemptRunning = false;
    }
    if (!this.reconnectTimer) {
      // Disconnected meanwhile: the port this stale attempt opened is closed again. (After a
      // reconfiguration the newer open has replaced it and stays.)
      if (this.status === "disconnected") {
        this.log("info", "Closing the port a stale reconnection opened.");
        await this.adapter.disconnect().catch(() => undefined);
      }
      return;
    }
    this.setStatus("connected");
    this.log("success", "Auto-reconnection successful.");
    this.stopReconnect();
    await this.greetAfterOpen();
  }

  // --- frames ---

  private enqueue(frame: Uint8Array): void {
    this.queue.push(frame);
    if (!this.isProcessingQueue) void this.processQueue();
  }

  private async processQueue(): Promise<void> {
    this.isProcessingQueue = true;
    try {
      while (this.queue.length > 0) {
        const frame = this.queue.shift()!;
        if (this.status !== "connected") {
          this.log("warn", "Attempted to write, but display is not connected. Message dropped.");
          continue;
        }
        try {
          await this.adapter.write(frame);
        } catch (error) {
          this.log("error", `Failed to write payload: ${messageOf(error)}`);
          this.setStatus("error");
          this.startAutoReconnect();
          return; // the frames behind it wait for the next loop
        }
      }
    } finally {
      this.isProcessingQueue = false;
    }
  }

  private cancelWelcomeReturn(): void {
    if (this.welcomeTimer) clearTimeout(this.welcomeTimer);
    this.welcomeTimer = null;
  }

  writeLines(line1: string, line2: string, alignment: DisplayAlignment = "left"): void {
    if (this.status !== "connected") return;
    this.cancelWelcomeReturn();
    const built = displayFrame(line1, line2, alignment, this.config?.encoding);
    this.lastWrittenData = `Line 1: "${built.line1}"\nLine 2: "${built.line2}"`;
    this.enqueue(built.frame);
  }

  clear(): void {
    if (this.status !== "connected") return;
    this.lastWrittenData = "Clear display";
    this.enqueue(Uint8Array.from(CLEAR));
  }

  // --- the till's messages ---

  showIdle(line1?: string, line2?: string): void {
    this.writeLines(line1 ?? DEFAULT_WELCOME.line1, line2 ?? DEFAULT_WELCOME.line2, "center");
  }

  updateCart(name: string, quantity: number, price: number, total: number): void {
    const left = `${quantity}x${amount(price)}`;
    const right = amount(total);
    const spaces = Math.max(1, 20 - left.length - right.length);
    this.writeLines(name, left + " ".repeat(spaces) + right, "left");
  }

  showPayment(total: number, paid: number, balance: number): void {
    const arabic = isArabicDisplayText(welcomeLines().line1);
    const [totalLabel, paidLabel, balanceLabel] = arabic
      ? ["الإجمالي", "المدفوع", "الباقي"]
      : ["TOTAL", "PAID", "BAL"];
    this.writeLines(
      `${totalLabel}: ${amount(total)}`,
      `${paidLabel}:${amount(paid)} ${balanceLabel}:${amount(balance)}`,
      "left",
    );
  }

  showSuccess(_total: number, change: number): void {
    const arabic = isArabicDisplayText(welcomeLines().line1);
    const line1 = arabic ? "شكراً لزيارتكم" : "Thank You!";
    const line2 =
      Number(change) > 0
        ? `${arabic ? "الصرف" : "Change"}: ${amount(change)}`
        : arabic
          ? "يومكم سعيد"
          : "Have a nice day!";
    this.writeLines(line1, line2, "center");
    this.cancelWelcomeReturn();
    this.welcomeTimer = setTimeout(() => {
      this.welcomeTimer = null;
      const welcome = welcomeLines();
      this.showIdle(welcome.line1, welcome.line2);
    }, WELCOME_RETURN_MS);
  }

  // --- settings screen ---

  async testConnection(config: CustomerDisplayConfig, line1: string, line2: string): Promise<void> {
    this.log("info", `Testing connection to port ${config.port} (Baud: ${config.baudRate})...`);
    try {
      if (this.status === "connected" && this.config?.port === config.port) {
        this.writeLines(line1, line2, "center");
        this.log("success", "Test message sent to already connected display.");
        return;
      }
      const adapter = this.makeTestAdapter();
      await adapter.connect(config);
      try {
        await adapter.write(displayFrame(line1, line2, "center", config.encoding).frame);
      } catch (error) {
        await adapter.disconnect().catch(() => undefined);
        throw error;
      }
      await adapter.disconnect();
      this.log("success", `Test connection to ${config.port} succeeded.`);
    } catch (error) {
      this.log("error", `Test connection failed: ${messageOf(error)}`);
      throw error;
    }
  }
}

export const customerDisplayManager = new CustomerDisplayManager();
