import { invoke as hostInvoke } from "./bridge";
import { normalizeUrl } from "./serverAddress";
import { waitForHealth as waitForServer } from "./serverHealth";
import { sqlStorageService, type DeviceStore } from "./sqlStorage";

// This module is in the pages' first script, ahead of the libraries and the screens: it must
// import nothing heavier than the bridge, the device store and the health wait.

export const KEY_APP_MODE = "app_mode";
export const KEY_MODE_DONE = "quenzo_mode_setup_completed";
export const KEY_SERVER_URL = "pb_server_url";

export type StartKeys = [storedUrl: string | null, mode: string | null, done: unknown];

/** What the start needs of the host: its device store, its commands and the health wait. */
export type StartHost = {
  store: DeviceStore;
  invoke: (command: string, args?: Record<string, unknown>) => Promise<unknown>;
  waitForHealth: (url: string) => Promise<boolean>;
};

export const defaultStartHost: StartHost = {
  store: sqlStorageService,
  invoke: hostInvoke,
  waitForHealth: (url) => waitForServer(url),
};

/** A start already under way: the host told the role, and on a server terminal the wait running. */
export type StartUnderWay = {
  keys: StartKeys;
  told: Promise<void> | null;
  /** The health wait on the stored address; null when the start has no local server to wait on. */
  healthy: Promise<boolean> | null;
};

const ignore = () => {};

// Each read is a round trip to the host, and the first screen waits on them: read together.
export const readStartKeys = (store: DeviceStore): Promise<StartKeys> =>
  Promise.all([
    store.getItem<string>(KEY_SERVER_URL),
    store.getItem<string>(KEY_APP_MODE),
    store.getItem<unknown>(KEY_MODE_DONE),
  ]);

/** The role the keys name, when the terminal's role was settled; null sends the gate to "mode". */
export function settledRole([, mode, done]: StartKeys): "server" | "client" | null {
  return (mode === "server" || mode === "client") && done === true ? mode : null;
}

/** Tells the host the role; its failure is ignored, as the gate's start ignores it. */
export function tellRole(host: StartHost, role: "server" | "client"): Promise<void> {
  return host.invoke("set_server_mode", { mode: role === "server" }).then(ignore, ignore);
}

/**
 * Asks the host to start the local data server and waits for it. The host takes its commands in
 * the order sent, and start_pocketbase answers before its server is up whatever happens: the
 * health wait is what tells, so it need not wait for them.
 */
export function startLocalServer(host: StartHost, url: string): Promise<boolean> {
  void host.invoke("start_pocketbase").catch(ignore);
  return host.waitForHealth(url);
}

let ahead: { host: StartHost; start: Promise<StartUnderWay> } | null = null;

/**
 * Begins the start as the pages' first script runs, long before the gate mounts: the reads, the
 * role told to the host and, on a server terminal with its address stored, the data server asked
 * for and its health wait. The gate takes it (`takeStartAhead`) and joins the wait in flight.
 */
export function startAhead(host: StartHost = defaultStartHost): void {
  const start = readStartKeys(host.store).then((keys): StartUnderWay => {
    const role = settledRole(keys);
    if (!role) return { keys, told: null, healthy: null };
    const told = tellRole(host, role);
    const [storedUrl] = keys;
    // Without a stored address the wait goes to the client's own default, which the gate knows.
    const local = role === "server" && typeof storedUrl === "string" && storedUrl !== "";
    return { keys, told, healthy: local ? startLocalServer(host, normalizeUrl(storedUrl)) : null };
  });
  ahead = { host, start };
}

/** The start begun ahead on this store, once; null when none was (a later start reads again). */
export function takeStartAhead(store: DeviceStore): Promise<StartUnderWay> | null {
  const taken = ahead;
  ahead = null;
  return taken?.host.store === store ? taken.start : null;
}

/**
 * The stored address of the local data server once it passed the health wait begun ahead, for
 * work that may go out as soon as it has (the staff list), before the gate mounts and applies
 * that address; null when it did not pass, or when no start was begun ahead.
 */
export function startAheadAnswered(): Promise<string | null> | null {
  return (
    ahead?.start.then(async ({ keys: [storedUrl], healthy }) =>
      healthy && (await healthy) ? storedUrl : null,
    ) ?? null
  );
}

/** Forgets a start begun ahead that nobody took (the start page went straight on to the till). */
export function dropStartAhead(): void {
  ahead = null;
}
