import { create } from "zustand";
import { pb } from "../pb";
import { removeSessionToken, storeSessionToken, useUserStore } from "./userStore";

export const BLOCK_REASON_KEY = "guard_block_reason";
export const SESSION_INVALID = "session_invalid";
export const ACCESS_REUSE_MS = 30_000;
export const PUBLIC_ROUTES: readonly string[] = ["/"];

export type AccessResult = { ok: true; unconfirmed?: boolean } | { ok: false; reason: string };

let lastSuccess = 0;

export interface GuardState {
  blockReason: string | null;
  setBlockReason: (reason: string | null) => void;
}

export const useGuardStore = create<GuardState>()((set) => ({
  blockReason: null,
  setBlockReason(reason) {
    set({ blockReason: reason });
    try {
      if (reason === null) sessionStorage.removeItem(BLOCK_REASON_KEY);
      else sessionStorage.setItem(BLOCK_REASON_KEY, reason);
    } catch {
      // The in-memory reason still reaches this page.
    }
  },
}));

export function takeBlockReason(): string | null {
  let reason = useGuardStore.getState().blockReason;
  if (reason === null) {
    try {
      reason = sessionStorage.getItem(BLOCK_REASON_KEY);
    } catch {
      reason = null;
    }
  }
  if (reason !== null) useGuardStore.getState().setBlockReason(null);
  return reason;
}

export function clearAllAuthState(): void {
  try {
    // Clearing an empty store would still announce a change, and the guard re-checks on every change.
    if (pb.authStore.token || pb.authStore.record) pb.authStore.clear();
  } catch {
    // Each step runs on its own.
  }
  removeSessionToken();
  try {
    useUserStore.setState({ currentUser: null, token: null });
  } catch {
    // Each step runs on its own.
  }
  lastSuccess = 0;
}

/**
 * Whether the data server refused the session. A server that cannot be reached, or fails on its
 * own side, does not end a session: the staff would lose their till in the middle of a sale.
 */
function refusesSession(error: unknown): boolean {
  const status = (error as { status?: unknown })?.status;
  if (status === 401 || status === 403) return true;
  return status === 404 && !pb.authStore.isValid;
}

export async function validateAccess(
  options: { force?: boolean; requireSession?: boolean } = {},
): Promise<AccessResult> {
  const { force = false, requireSession = true } = options;
  if (!force && lastSuccess > 0 && Date.now() - lastSuccess < ACCESS_REUSE_MS) return { ok: true };
  if (requireSession) {
    if (!pb.authStore.isValid) {
      clearAllAuthState();
      return { ok: false, reason: SESSION_INVALID };
    }
    try {
      await pb.collection("users").authRefresh({ requestKey: null });
      if (pb.authStore.token) storeSessionToken(pb.authStore.token);
    } catch (error) {
      if (refusesSession(error)) {
        clearAllAuthState();
        return { ok: false, reason: SESSION_INVALID };
      }
      // Not confirmed, so the next check asks again.
      return { ok: true, unconfirmed: true };
    }
  }
  lastSuccess = Date.now();
  return { ok: true };
}

export function isPublicRoute(path: string): boolean {
  return PUBLIC_ROUTES.includes(path);
}

/** Test seam: the page load's state. */
export function resetAccessReuseForTests(): void {
  lastSuccess = 0;
}
