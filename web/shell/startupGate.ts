import { isDesktopHost } from "./bridge";
import { loadActiveUsersAhead } from "./access/signInForm";
import { pb, updatePbUrl as applyPbUrl } from "./pb";
import {
  DEFAULT_SERVER_URL,
  isValidServerAddress,
  normalizeUrl,
  withoutScheme,
} from "./serverAddress";
import {
  defaultStartHost,
  KEY_APP_MODE,
  KEY_MODE_DONE,
  KEY_SERVER_URL,
  readStartKeys,
  settledRole,
  startLocalServer,
  takeStartAhead,
  tellRole,
  type StartHost,
  type StartUnderWay,
} from "./startAhead";

export { KEY_APP_MODE, KEY_MODE_DONE, KEY_SERVER_URL } from "./startAhead";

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

export type GateDeps = StartHost & {
  inHost: boolean;
  updatePbUrl: (text: string) => string;
  baseUrl: () => string;
  /** Asks for the sign-in screen's staff list once the local data server answers. */
  staffListAhead?: () => void;
};

export const defaultGateDeps: GateDeps = {
  ...defaultStartHost,
  inHost: isDesktopHost,
  updatePbUrl: applyPbUrl,
  baseUrl: () => pb.baseURL,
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
  await settleLocalServer(deps, deps.waitForHealth(url), set);
}

async function settleLocalServer(
  deps: GateDeps,
  healthy: Promise<boolean>,
  set: SetGate,
): Promise<void> {
  const ok = await healthy;
  if (ok) deps.staffListAhead?.();
  set(ok ? { step: "login", error: null } : { step: "failed", error: SERVER_NOT_ANSWERING });
}

/** The start begun as the pages loaded, when it was on this store; else the reads made now. */
async function startOf(deps: GateDeps): Promise<StartUnderWay> {
  const ahead = takeStartAhead(deps.store);
  if (ahead) return ahead;
  return { keys: await readStartKeys(deps.store), told: null, healthy: null };
}

/**
 * Runs once when "/" mounts: applies the stored address and, with a stored role, goes on. What
 * the pages' first script already began (the reads, the role told, the data server's health
 * wait) is joined, never done twice.
 */
export async function runStartup(deps: GateDeps, set: SetGate): Promise<void> {
  const start = await startOf(deps);
  const [storedUrl] = start.keys;
  if (typeof storedUrl === "string" && storedUrl !== "") {
    set({ address: withoutScheme(storedUrl) });
    deps.updatePbUrl(storedUrl);
  }
  const role = settledRole(start.keys);
  if (!role) {
    set({ step: "mode" });
    return;
  }
  set({ role });
  const told = start.told ?? tellRole(deps, role);
  if (role === "client") {
    await told;
    const url = await deps.store.getItem<string>(KEY_SERVER_URL);
    if (typeof url === "string" && url !== "") deps.updatePbUrl(url);
    set({ step: "login" });
    return;
  }
  set({ step: "loading" });
  await settleLocalServer(deps, start.healthy ?? startLocalServer(deps, deps.baseUrl()), set);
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
