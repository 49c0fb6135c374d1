import { invoke as hostInvoke, isDesktopHost } from "./bridge";
import { loadActiveUsersAhead } from "./access/signInForm";
import { pb, updatePbUrl as applyPbUrl } from "./pb";
import { afterStartScreenDrawn } from "./perf";
import {
  DEFAULT_SERVER_URL,
  isValidServerAddress,
  normalizeUrl,
  withoutScheme,
} from "./serverAddress";
import { waitForHealth as waitForServer } from "./serverHealth";
import { sqlStorageService, type DeviceStore } from "./sqlStorage";

export type Role = "server" | "client";
/** "failed": the local data server did not become healthy; the role is kept (Retry or Change). */
export type GateStep = "mode" | "loading" | "failed" | "login";

export type GateError = { key: string; fallback: string; detail?: string };

export type GateState = {
  step: GateStep;
  role: Role | null;
  busy: boolean;
  /** The server-settings field: the address without its scheme. */
  address: string;
  /** Shown on the role choice and the sign-in form. */
  error: GateError | null;
};

export const initialGateState: GateState = {
  step: "mode",
  role: null,
  busy: false,
  address: "127.0.0.1",
  error: null,
};

export const SERVER_TERMINAL_ADDRESS_FIELD = "127.0.0.1:8090";

export const KEY_APP_MODE = "app_mode";
export const KEY_MODE_DONE = "quenzo_mode_setup_completed";
export const KEY_SERVER_URL = "pb_server_url";

export type GateDeps = {
  store: DeviceStore;
  inHost: boolean;
  invoke: (command: string, args?: Record<string, unknown>) => Promise<unknown>;
  updatePbUrl: (text: string) => string;
  baseUrl: () => string;
  waitForHealth: (url: string) => Promise<boolean>;
  /** Asks for the sign-in screen's staff list once the local data server answers. */
  staffListAhead?: () => void;
};

export const defaultGateDeps: GateDeps = {
  store: sqlStorageService,
  inHost: isDesktopHost,
  invoke: hostInvoke,
  updatePbUrl: applyPbUrl,
  baseUrl: () => pb.baseURL,
  waitForHealth: (url) => waitForServer(url),
  staffListAhead: () => loadActiveUsersAhead(),
};

export type SetGate = (patch: Partial<GateState>) => void;

/** Applies a patch; whenever the role becomes "server" the address field shows the local server. */
export function reduceGate(state: GateState, patch: Partial<GateState>): GateState {
  const next = { ...state, ...patch };
  if (patch.role === "server") next.address = SERVER_TERMINAL_ADDRESS_FIELD;
  return next;
}

const ignore = () => {};

function hostText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

const SERVER_NOT_ANSWERING: GateError = {
  key: "home.server_start_failed",
  fallback: "The local server is not answering.",
};

async function waitForLocalServer(deps: GateDeps, url: string, set: SetGate): Promise<void> {
  const ok = await deps.waitForHealth(url);
  if (ok) deps.staffListAhead?.();
  set(ok ? { step: "login", error: null } : { step: "failed", error: SERVER_NOT_ANSWERING });
}

type StartKeys = [storedUrl: string | null, mode: string | null, done: unknown];

// Each read is a round trip to the host, and the first screen waits on them: read together.
const readStartKeys = (store: DeviceStore): Promise<StartKeys> =>
  Promise.all([
    store.getItem<string>(KEY_SERVER_URL),
    store.getItem<string>(KEY_APP_MODE),
    store.getItem<unknown>(KEY_MODE_DONE),
  ]);

let keysAhead: { store: DeviceStore; keys: Promise<StartKeys> } | null = null;

/** Starts the start's reads as the pages load, before the first screen is drawn; `runStartup` takes them. */
export function readStartKeysAhead(store: DeviceStore = defaultGateDeps.store): void {
  const ahead = { store, keys: readStartKeys(store) };
  keysAhead = ahead;
  // Reads nobody took by then (a start page that went straight on to the till) would be stale.
  afterStartScreenDrawn(() => {
    if (keysAhead === ahead) keysAhead = null;
  });
}

function takeStartKeys(store: DeviceStore): Promise<StartKeys> {
  const ahead = keysAhead;
  keysAhead = null;
  return ahead?.store === store ? ahead.keys : readStartKeys(store);
}

/** Runs once when "/" mounts: applies the stored address and, with a stored role, goes on. */
export async function runStartup(deps: GateDeps, set: SetGate): Promise<void> {
  const [storedUrl, mode, done] = await takeStartKeys(deps.store);
  if (typeof storedUrl === "string" && storedUrl !== "") {
    set({ address: withoutScheme(storedUrl) });
    deps.updatePbUrl(storedUrl);
  }
  if ((mode !== "server" && mode !== "client") || done !== true) {
    set({ step: "mode" });
    return;
  }
  set({ role: mode });
  const told = deps.invoke("set_server_mode", { mode: mode === "server" }).catch(ignore);
  if (mode === "client") {
    await told;
    const url = await deps.store.getItem<string>(KEY_SERVER_URL);
    if (typeof url === "string" && url !== "") deps.updatePbUrl(url);
    set({ step: "login" });
    return;
  }
  set({ step: "loading" });
  // The host takes its commands in the order sent, and start_pocketbase answers before its
  // server is up whatever happens: the health wait is what tells, so it need not wait for them.
  void deps.invoke("start_pocketbase").catch(ignore);
  await waitForLocalServer(deps, deps.baseUrl(), set);
}

/** Continue on the role choice (the client's after its connection dialog). */
export async function confirmRole(role: Role, deps: GateDeps, set: SetGate): Promise<void> {
  set({ busy: true, error: null });
  try {
    try {
      await deps.invoke("set_server_mode", { mode: role === "server" });
    } catch (error) {
      (deps.inHost ? console.error : console.warn)("Mode confirm error:", error);
      if (deps.inHost) {
        set({
          step: "mode",
          error: {
            key: "home.error_connection_failed",
            fallback: "Cannot connect to server. Check address.",
            detail: hostText(error),
          },
        });
        return;
      }
      // A plain browser has no host to tell: keep the choice and go on.
      await deps.store.setItem(KEY_APP_MODE, role);
      await deps.store.setItem(KEY_MODE_DONE, true);
      set({ step: "login" });
      return;
    }
    if (role === "client") {
      await deps.store.setItem(KEY_APP_MODE, "client");
      await deps.store.setItem(KEY_MODE_DONE, true);
      set({ step: "login" });
      return;
    }
    deps.updatePbUrl(DEFAULT_SERVER_URL);
    await deps.store.setItem(KEY_SERVER_URL, DEFAULT_SERVER_URL);
    await deps.store.setItem(KEY_APP_MODE, "server");
    await deps.store.setItem(KEY_MODE_DONE, true);
    set({ busy: false, step: "loading" });
    // A server left running by an earlier role or run may hold another data folder.
    await deps.invoke("stop_pocketbase").catch(ignore);
    await deps.invoke("start_pocketbase").catch(ignore);
    await waitForLocalServer(deps, DEFAULT_SERVER_URL, set);
  } finally {
    set({ busy: false });
  }
}

/** Retry on the failure view: the role stays, the server is asked to start again. */
export async function retryLocalServer(deps: GateDeps, set: SetGate): Promise<void> {
  set({ step: "loading", error: null });
  await deps.invoke("start_pocketbase").catch(ignore);
  await waitForLocalServer(deps, deps.baseUrl(), set);
}

/** The role pill and the failure view's Change: back to the role choice; the address stays. */
export async function changeRole(deps: GateDeps, set: SetGate): Promise<void> {
  await deps.store.removeItem(KEY_APP_MODE);
  await deps.store.removeItem(KEY_MODE_DONE);
  set({ role: null, step: "mode", error: null });
}

/** Connect in the client's connection dialog: stores a valid address (untested), then confirms. */
export async function connectClient(text: string, deps: GateDeps, set: SetGate): Promise<boolean> {
  if (!isValidServerAddress(text)) return false;
  const url = normalizeUrl(text);
  deps.updatePbUrl(url);
  await deps.store.setItem(KEY_SERVER_URL, url);
  set({ address: withoutScheme(url) });
  await confirmRole("client", deps, set);
  return true;
}

/**
 * Update in the client's server settings: the typed text (with "http://" when it has no
 * scheme) is stored as typed, while the client uses its normalised form. An address that is
 * not valid is refused, as in the connection dialog.
 */
export async function updateServerAddress(text: string, deps: GateDeps): Promise<boolean> {
  if (text.trim() === "" || !isValidServerAddress(text)) return false;
  const typed = text.includes("://") ? text : `http://${text}`;
  deps.updatePbUrl(typed);
  await deps.store.setItem(KEY_SERVER_URL, typed);
  return true;
}
