// Where an ESC/POS document goes and how it gets there: targets from the device settings or a
// kitchen printer record, one queue per printer, retries and copies over the native commands.
import { useSettingsStore } from "../settings/useSettingsStore";
import { invoke as bridgeInvoke } from "../shell/bridge";
import type { Codepage } from "./escposDoc";
import type { PaperType, PrintConfig, PrintKind } from "./printConfig";

export type EscposTarget =
  | { kind: "tcp"; host: string; port?: number; widthPx: number; copies: number }
  | { kind: "spooler"; printerName: string; widthPx: number; copies: number };

export interface EscposProfile {
  feedLines: number;
  cutMode: "partial" | "full" | "none" | string;
  codepage: Codepage;
  supportsReverse: boolean;
  supportsRaster: boolean;
  supportsBarcode: boolean;
}

export const DEFAULT_ESCPOS_PROFILE: Readonly<EscposProfile> = Object.freeze({
  feedLines: 3,
  cutMode: "partial",
  codepage: "cp858",
  supportsReverse: true,
  supportsRaster: true,
  supportsBarcode: true,
});

// The printing fields of the device settings; every field may be absent and takes the
// settings store's default then.
export interface EscposSettings {
  escposReceiptsEnabled?: boolean;
  escposPrinterType?: string;
  networkPrinterHost?: string;
  networkPrinterPort?: number;
  printerName?: string;
  printerWidthPx?: number;
  printerCopies?: number;
  escposTimeoutMs?: number;
  escposRetries?: number;
  escposPrinterProfiles?: Record<string, Partial<EscposProfile>>;
  printConfigs?: Partial<Record<PrintKind, Partial<PrintConfig>>>;
}

// A `settings_printers` record, as far as routing reads it.
export interface KitchenPrinterRecord {
  name?: string;
  connection?: string;
  ipAddress?: string;
  port?: number;
  paperWidth?: string;
  protocol?: string;
  isEnabled?: boolean;
}

const DEFAULT_PORT = 9100;
const RETRY_PAUSE_MS = 300;

const portOr9100 = (port: unknown): number => {
  const n = Number(port);
  return Number.isFinite(n) && n > 0 ? n : DEFAULT_PORT;
};

const nonEmpty = (s: unknown): s is string => typeof s === "string" && s.trim() !== "";

export function lineCharsForWidth(widthPx: number): number {
  const chars = Math.floor(widthPx / 12);
  return Number.isFinite(chars) ? Math.min(48, Math.max(32, chars)) : 32;
}

export function printerKeyForTarget(target: EscposTarget): string {
  if (target.kind === "tcp") return `${target.host}:${target.port ?? DEFAULT_PORT}`;
  return target.printerName || "default";
}

/** The printing fields of the device settings as they stand now. */
export const deviceEscposSettings = (): EscposSettings =>
  useSettingsStore.getState() as unknown as EscposSettings;

/** The printer's profile from the device settings as they stand now. */
export function resolveEscposProfile(key: string): EscposProfile {
  return escposProfileOf(deviceEscposSettings(), key);
}

/** The default profile with the fields `settings` stores for the printer's key laid over it. */
export function escposProfileOf(settings: EscposSettings, key: string): EscposProfile {
  const profile: EscposProfile = { ...DEFAULT_ESCPOS_PROFILE };
  const stored = settings.escposPrinterProfiles?.[key];
  if (stored && typeof stored === "object") {
    for (const [field, value] of Object.entries(stored)) {
      if (value !== undefined) (profile as unknown as Record<string, unknown>)[field] = value;
    }
  }
  return profile;
}

function resolveReceiptLikeTarget(
  settings: EscposSettings,
  paperType: string,
  printerName?: string,
): EscposTarget | null {
  if (settings.escposReceiptsEnabled === false || paperType === "A4") return null;
  const widthPx = paperType === "58mm" ? 384 : Number(settings.printerWidthPx) === 512 ? 512 : 576;
  if (nonEmpty(printerName)) return { kind: "spooler", printerName, widthPx, copies: 1 };
  if (settings.escposPrinterType === "network" && nonEmpty(settings.networkPrinterHost)) {
    const port = portOr9100(settings.networkPrinterPort);
    return { kind: "tcp", host: settings.networkPrinterHost, port, widthPx, copies: 1 };
  }
  if (nonEmpty(settings.printerName)) {
    return { kind: "spooler", printerName: settings.printerName, widthPx, copies: 1 };
  }
  return null;
}

const receiptPaper = (settings: EscposSettings): string | undefined =>
  settings.printConfigs?.receipt?.printerType || undefined;

export function resolveReceiptEscposTarget(
  settings: EscposSettings,
  printerName?: string,
): EscposTarget | null {
  return resolveReceiptLikeTarget(settings, receiptPaper(settings) ?? "80mm", printerName);
}

export function resolveReportEscposTarget(
  settings: EscposSettings,
  paperType?: PaperType | string,
): EscposTarget | null {
  return resolveReceiptLikeTarget(settings, paperType || receiptPaper(settings) || "80mm");
}

// The device's own printer for report screens; the receipt switch is not consulted here.
export function resolveEscposTarget(settings: EscposSettings): EscposTarget | null {
  const width = Number(settings.printerWidthPx);
  // 384 is the mobile build's default and counts as unset on the desktop.
  const widthPx = width >= 512 ? width : 576;
  const copiesSetting = Math.floor(Number(settings.printerCopies)) || 1;
  const copies = Math.min(10, Math.max(1, copiesSetting));
  if (nonEmpty(settings.networkPrinterHost)) {
    const port = portOr9100(settings.networkPrinterPort);
    return { kind: "tcp", host: settings.networkPrinterHost, port, widthPx, copies };
  }
  if (nonEmpty(settings.printerName)) {
    return { kind: "spooler", printerName: settings.printerName, widthPx, copies };
  }
  return null;
}

export function resolveKitchenEscposTarget(
  settings: EscposSettings,
  printer: KitchenPrinterRecord | null | undefined,
): EscposTarget | null {
  if (settings.escposReceiptsEnabled === false || !printer || printer.isEnabled === false) {
    return null;
  }
  if (printer.protocol === "zpl" || printer.protocol === "star" || printer.paperWidth === "A4") {
    return null;
  }
  const widthPx = printer.paperWidth === "58mm" ? 384 : 576;
  const tcp = (host: string): EscposTarget => ({
    kind: "tcp",
    host,
    port: portOr9100(printer.port),
    widthPx,
    copies: 1,
  });
  const spooler = (printerName: string): EscposTarget => ({
    kind: "spooler",
    printerName,
    widthPx,
    copies: 1,
  });
  const { connection, ipAddress, name } = printer;
  if (connection === "network") return nonEmpty(ipAddress) ? tcp(ipAddress) : null;
  if (connection === "usb") return nonEmpty(name) ? spooler(name) : null;
  if (!connection) {
    if (nonEmpty(name)) return spooler(name);
    if (nonEmpty(ipAddress)) return tcp(ipAddress);
  }
  return null;
}

// --- sending ---------------------------------------------------------------------------------

export type InvokeFn = (command: string, args: Record<string, unknown>) => Promise<unknown>;

export interface SendOptions {
  retries?: number;
  // The transport fields of the device settings (time-out, retries).
  settings?: Pick<EscposSettings, "escposTimeoutMs" | "escposRetries">;
  // The page bridge's invoke unless given; tests pass a fake.
  invoke?: InvokeFn;
  sleep?: (ms: number) => Promise<void>;
}

const wait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export function timeoutMsFrom(setting: unknown): number {
  const n = Number(setting);
  return Math.max(500, Number.isFinite(n) && n !== 0 ? n : 3000);
}

export function retriesFrom(callerRetries: unknown, setting: unknown): number {
  const pick = [callerRetries, setting].find((v) => typeof v === "number" && Number.isFinite(v));
  const n = Math.floor((pick as number | undefined) ?? 1);
  return Math.min(5, Math.max(0, n));
}

const tails = new Map<string, Promise<unknown>>();

// Jobs for one printer run one after another in call order, whatever the previous job's
// outcome; different printers run side by side.
export function enqueueForPrinter<T>(key: string, job: () => Promise<T>): Promise<T> {
  const previous = tails.get(key) ?? Promise.resolve();
  const run = previous.then(job, job);
  tails.set(key, run);
  const forget = () => {
    if (tails.get(key) === run) tails.delete(key);
  };
  run.then(forget, forget);
  return run;
}

export function pendingPrinterKeys(): string[] {
  return [...tails.keys()];
}

/**
 * The bytes as Base64 text for the native commands: a third the size of a list of numbers and
 * copied across the bridge as one string. Sliced so that no call gets too many arguments.
 */
export function bytesToBase64(bytes: Uint8Array): string {
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000) as unknown as number[]);
  }
  return btoa(binary);
}

function joined(head: readonly number[], body: Uint8Array): Uint8Array {
  const out = new Uint8Array(head.length + body.length);
  out.set(head);
  out.set(body, head.length);
  return out;
}

function transmitOnce(
  invoke: InvokeFn,
  target: EscposTarget,
  data: string,
  timeoutMs: number,
): Promise<unknown> {
  if (target.kind === "tcp") {
    const port = target.port ?? DEFAULT_PORT;
    return invoke("send_escpos_tcp", { host: target.host, port, data, timeoutMs });
  }
  if (target.kind === "spooler") {
    return invoke("send_escpos_raw_printer", { printerName: target.printerName, data });
  }
  return Promise.reject(new Error("ESC/POS raw print failed"));
}

/**
 * The bytes a failed TCP write had already handed to the printer, read from the host's text
 * ("... (after 4096 of 9000 bytes)"); 0 when none went or the text does not say.
 */
export function bytesSentBefore(error: unknown): number {
  const text = typeof error === "string" ? error : error instanceof Error ? error.message : "";
  const found = /\(after (\d+) of \d+ bytes\)$/.exec(text);
  return found ? Number(found[1]) : 0;
}

const ascii = (text: string) => Array.from(text, (ch) => ch.charCodeAt(0));

/**
 * Put before a job resent whole after part of it reached the printer (which cannot be asked
 * what it printed): a reset, then "— REPRINT —" centred in bold. Code page 858 has no em dash;
 * its horizontal line (0xC4) stands for it.
 */
// prettier-ignore
export const REPRINT_BANNER: readonly number[] = [
  0x1b, 0x40, 0x1b, 0x74, 19, 0x1b, 0x61, 1, 0x1b, 0x45, 1,
  0xc4, ...ascii(" REPRINT "), 0xc4, 0x0a,
  0x1b, 0x45, 0, 0x1b, 0x61, 0,
];

// Completes when every copy was accepted; rejects with the native side's last error text.
// A copy whose attempts all failed stops the job: the copies before it stay printed. A TCP
// attempt that failed after some bytes went is resent whole, under the reprint banner.
export function sendEscPos(
  bytes: Uint8Array | readonly number[],
  target: EscposTarget,
  options: SendOptions = {},
): Promise<void> {
  const invoke = options.invoke ?? bridgeInvoke;
  const sleep = options.sleep ?? wait;
  const timeoutMs = timeoutMsFrom(options.settings?.escposTimeoutMs);
  const attempts = retriesFrom(options.retries, options.settings?.escposRetries) + 1;
  const copies = Math.min(10, Math.max(1, Math.floor(Number(target.copies)) || 1));
  const job = bytes instanceof Uint8Array ? bytes : Uint8Array.from(bytes);
  const data = bytesToBase64(job);
  let reprinted: string | undefined;

  return enqueueForPrinter(printerKeyForTarget(target), async () => {
    for (let copy = 0; copy < copies; copy++) {
      let lastError: unknown;
      let sent = false;
      let reprint = false;
      for (let attempt = 0; attempt < attempts && !sent; attempt++) {
        if (attempt > 0) await sleep(RETRY_PAUSE_MS);
        try {
          const payload = reprint
            ? (reprinted ??= bytesToBase64(joined(REPRINT_BANNER, job)))
            : data;
          await transmitOnce(invoke, target, payload, timeoutMs);
          sent = true;
        } catch (error) {
          lastError = error;
          const partial = target.kind === "tcp" ? bytesSentBefore(error) : 0;
          if (partial > 0 && attempt + 1 < attempts) {
            reprint = true;
            console.warn(
              `[QUENZO_PRINT] ${printerKeyForTarget(target)}: the connection dropped after ` +
                `${partial} of ${job.length} bytes; resending the whole job as a reprint`,
            );
          }
        }
      }
      if (!sent) throw lastError;
    }
  });
}

// A kitchen printer record that names a Windows printer besides its address: the network is
// tried once and a dead address falls back to the spooler at once instead of retrying.
export async function sendKitchenEscPos(
  bytes: Uint8Array | readonly number[],
  target: EscposTarget,
  printer: KitchenPrinterRecord | null | undefined,
  options: SendOptions = {},
): Promise<void> {
  const name = printer?.name;
  if (target.kind !== "tcp" || !nonEmpty(name)) return sendEscPos(bytes, target, options);
  try {
    await sendEscPos(bytes, target, { ...options, retries: 0 });
  } catch {
    const address = `${target.host}:${target.port ?? DEFAULT_PORT}`;
    console.warn(
      `[Printer] Kitchen TCP ${address} unreachable — falling back to Windows queue "${name}". ` +
        "Fix the printer's IP (or clear it) in Settings → Kitchen.",
    );
    const spooler: EscposTarget = {
      kind: "spooler",
      printerName: name,
      widthPx: target.widthPx,
      copies: 1,
    };
    await sendEscPos(bytes, spooler, { ...options, retries: undefined });
  }
}
