import PocketBase from "pocketbase";
import { attachLateListeners } from "./realtimeAttach";
import { DEFAULT_SERVER_URL, normalizeUrl } from "./serverAddress";
import { loadStartPage } from "./startPageLoad";

export { DEFAULT_SERVER_URL, isValidServerAddress, normalizeUrl } from "./serverAddress";

/** Page-storage copy of the address; it only carries the address across reloads within a run. */
export const PB_URL_STORAGE_KEY = "pb_server_url";

function storedUrl(): string | null {
  try {
    return typeof localStorage === "undefined" ? null : localStorage.getItem(PB_URL_STORAGE_KEY);
  } catch {
    return null;
  }
}

export function createPocketBaseClient(url?: string): PocketBase {
  const client = new PocketBase(url || storedUrl() || DEFAULT_SERVER_URL);
  // Every call completes on its own; duplicate requests are never cancelled.
  client.autoCancellation(false);
  attachLateListeners(client);
  return client;
}

/** The one data-server client of the pages. */
export const pb = createPocketBaseClient();

/** Points `pb` at another data server at once; the device store is the caller's business. */
export function updatePbUrl(text: string): string {
  const url = normalizeUrl(text);
  pb.baseURL = url;
  try {
    localStorage.setItem(PB_URL_STORAGE_KEY, url);
  } catch {
    // Storage refused: the address still applies for this page load.
  }
  return url;
}

/**
 * Ends a session the data server no longer accepts; the start page is then loaded afresh. The
 * session guard replaces this with its own reset (clearAllAuthState and the block reason);
 * until it is set, the reset below does the same through storage alone.
 */
export type SessionReset = () => void | Promise<void>;

let sessionReset: SessionReset = () => {
  pb.authStore.clear();
  localStorage.removeItem("token");
  localStorage.removeItem("token_expires_at");
  sessionStorage.setItem("guard_block_reason", "session_invalid");
};

export function setSessionReset(reset: SessionReset): void {
  sessionReset = reset;
}

/** Runs after every response, before the library turns a status of 400 or more into an error. */
export function sessionExpiryCheck(status: number, authValid: boolean): void {
  try {
    if (window.location.pathname === "/") return;
    const expired = status === 401 || ((status === 403 || status === 404) && !authValid);
    if (!expired || !localStorage.getItem("token")) return;
    Promise.resolve(sessionReset())
      .then(loadStartPage)
      .catch(() => {});
  } catch {
    // The response must reach its caller whatever happens here.
  }
}

export const HEALTH_PING_DELAY_MS = 5_000;
export const HEALTH_PING_INTERVAL_MS = 10_000;
export const HEALTH_LOST_WARNING = "Backend connection temporarily lost or restarting...";

/** One background health request; it only ever logs. */
export async function pingHealth(baseUrl: string = pb.baseURL): Promise<void> {
  try {
    const response = await fetch(`${baseUrl}/api/health`, { cache: "no-store" });
    if (!response.ok) console.warn(HEALTH_LOST_WARNING);
  } catch {
    console.warn(HEALTH_LOST_WARNING);
  }
}

/**
 * The timer's ping. Before sign-in the address may still be the default one while the connect
 * step asks for the real one, and a refused request there is noise, not a lost connection.
 */
export function healthTick(): Promise<void> {
  return pb.authStore.isValid ? pingHealth() : Promise.resolve();
}

function rejectionMessage(reason: unknown): string {
  if (reason === null || typeof reason !== "object") return "";
  const r = reason as {
    message?: unknown;
    data?: { message?: unknown };
    response?: { message?: unknown };
  };
  const message = r.message || r.data?.message || r.response?.message;
  return typeof message === "string" ? message : "";
}

/**
 * The data server refuses a realtime subscription change when the session changed between
 * the realtime connection and the change; the library raises that as an unhandled rejection.
 */
export function isRealtimeAuthRejection(reason: unknown): boolean {
  return rejectionMessage(reason).toLowerCase().includes("previous request authorization");
}

declare global {
  interface Window {
    __quenzoPbWatchersInstalled?: boolean;
  }
}

/** Installs the session-expiry hook, the health ping and the rejection filter once per window. */
export function installPbWatchers(): void {
  if (typeof window === "undefined" || window.__quenzoPbWatchersInstalled) return;
  window.__quenzoPbWatchersInstalled = true;
  pb.afterSend = (response, data) => {
    sessionExpiryCheck(response.status, pb.authStore.isValid);
    return data;
  };
  // The timers keep the window they were set on: a page torn down (a test's) may have no
  // global window left when the first ping comes.
  const win = window;
  win.setTimeout(() => {
    void healthTick();
    win.setInterval(() => void healthTick(), HEALTH_PING_INTERVAL_MS);
  }, HEALTH_PING_DELAY_MS);
  window.addEventListener("unhandledrejection", (event) => {
    if (isRealtimeAuthRejection(event.reason)) event.preventDefault();
  });
}

installPbWatchers();
