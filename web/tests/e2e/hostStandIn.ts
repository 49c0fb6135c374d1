// A stand-in for the desktop host, installed before the pages' scripts: the device-local
// key/value table lives in the page's storage (so it outlives a reload, and each browser
// context is one terminal), the printer list answers a fixture, and every other command
// answers nothing.
import type { BrowserContext, Page } from "playwright-core";

export interface StandInOptions {
  /** `local_settings` rows (JSON texts) a fresh terminal starts with. */
  seed: Record<string, string>;
  /** What `get_printers` answers. */
  printers: string;
  /** What `list_serial_ports` answers; none when left out. */
  serialPorts?: string[];
}

function install(options: StandInOptions) {
  // A print frame the page already removed again has no storage (and no host to stand in for).
  if (!window.localStorage) return;
  const KEY = "__host_local_settings";
  const read = (): Record<string, string> => {
    const kept = localStorage.getItem(KEY);
    return kept ? JSON.parse(kept) : { ...options.seed };
  };
  const write = (rows: Record<string, string>) => localStorage.setItem(KEY, JSON.stringify(rows));
  if (!localStorage.getItem(KEY)) write(read());
  type Args = { query?: string; values?: string[]; db?: string };
  const commands: Record<string, (args: Args) => unknown> = {
    "plugin:sql|load": ({ db }) => db,
    "plugin:sql|execute": ({ query, values }) => {
      const rows = read();
      const [key, value] = values ?? [];
      if (/^\s*INSERT OR REPLACE/.test(String(query))) rows[key] = value;
      else if (/^\s*DELETE/.test(String(query))) delete rows[key];
      write(rows);
      return { rowsAffected: 1, lastInsertId: 0 };
    },
    "plugin:sql|select": ({ values }) => {
      const rows = read();
      const key = (values ?? [])[0];
      return key in rows ? [{ value: rows[key] }] : [];
    },
    "plugin:printer|get_printers": () => options.printers,
    list_serial_ports: () => options.serialPorts ?? [],
    "plugin:printer|get_bluetooth_printers": () => {
      throw "Bluetooth printers only supported on mobile";
    },
    "plugin:printer|get_usb_printers": () => {
      throw "USB printers discovery only supported on mobile";
    },
  };
  (window as unknown as { __QUENZO__: unknown }).__QUENZO__ = {
    invoke: async (command: string, args: Args = {}) => {
      const handler = commands[command];
      return handler ? handler(args) : null;
    },
    listen: async () => async () => {},
    unlisten: async () => {},
  };
}

export function installHostStandIn(context: BrowserContext, options: StandInOptions) {
  return context.addInitScript(install, options);
}

/**
 * The `local_settings` rows of a client terminal that has finished its mode setup and talks to
 * `serverUrl`, with these device-local preferences (none stored when left out).
 */
export function clientTerminalSeed(
  serverUrl: string,
  localSettings?: Record<string, unknown>,
): Record<string, string> {
  return {
    app_mode: JSON.stringify("client"),
    quenzo_mode_setup_completed: "true",
    pb_server_url: JSON.stringify(serverUrl),
    ...(localSettings && { quenzo_local_settings: JSON.stringify(localSettings) }),
  };
}

/** A host command the pages called, with the first bytes of what it was given to write. */
export type HostCall = { command: string; head?: number[] };

// After the stand-in's own script: each command is recorded before it is answered.
function recordCalls() {
  const w = window as unknown as {
    __QUENZO__: { invoke: (c: string, a?: unknown) => unknown };
    __hostCalls: HostCall[];
  };
  w.__hostCalls = [];
  if (!w.__QUENZO__) return;
  const answer = w.__QUENZO__.invoke;
  w.__QUENZO__.invoke = (command, args) => {
    // Bytes come as a list of numbers or, for the printer commands, as Base64 text.
    const data = (args as { data?: number[] | string } | undefined)?.data;
    const head =
      typeof data === "string"
        ? Array.from(atob(data.slice(0, 8)), (c) => c.charCodeAt(0)).slice(0, 5)
        : Array.isArray(data)
          ? data.slice(0, 5)
          : undefined;
    w.__hostCalls.push({ command, head });
    return answer(command, args);
  };
}

/** Records the host commands of the context's pages (install the stand-in first). */
export function recordHostCalls(context: BrowserContext) {
  return context.addInitScript(recordCalls);
}

/** The host commands `page` called since it was loaded, oldest first. */
export function hostCalls(page: Page): Promise<HostCall[]> {
  return page.evaluate(() => (window as unknown as { __hostCalls: HostCall[] }).__hostCalls);
}
