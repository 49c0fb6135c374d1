import { create } from "zustand";

/** The data sets whose loading the banner reports, in their fixed order. */
export const SYNC_KEYS = [
  "users",
  "settings",
  "orders",
  "customers",
  "payments",
  "expenses",
  "expenseCategories",
  "registers",
  "transactions",
  "tables",
  "loyalty",
] as const;
export type SyncKey = (typeof SYNC_KEYS)[number];

/** Without these the till cannot sell safely. */
export const CRITICAL_KEYS: readonly SyncKey[] = ["settings", "orders", "registers"];

export type SyncEntryStatus = "idle" | "loading" | "success" | "error";

export interface SyncEntry {
  status: SyncEntryStatus;
  error: string | null;
  lastAttempt: number | null;
  lastSuccess: number | null;
}

type Entries = Record<SyncKey, SyncEntry>;

export interface SyncStatusState {
  entries: Entries;
  setLoading(key: SyncKey): void;
  setSuccess(key: SyncKey): void;
  setError(key: SyncKey, error: string): void;
  reset(key: SyncKey): void;
  resetAll(): void;
}

const idle = (): SyncEntry => ({
  status: "idle",
  error: null,
  lastAttempt: null,
  lastSuccess: null,
});

function allIdle(): Entries {
  return Object.fromEntries(SYNC_KEYS.map((k) => [k, idle()])) as Entries;
}

export const useSyncStatusStore = create<SyncStatusState>()((set) => {
  const change = (key: SyncKey, fn: (e: SyncEntry) => SyncEntry) =>
    set((s) => ({ entries: { ...s.entries, [key]: fn(s.entries[key]) } }));
  return {
    entries: allIdle(),
    setLoading: (key) => change(key, (e) => ({ ...e, status: "loading", lastAttempt: Date.now() })),
    setSuccess: (key) =>
      change(key, (e) => ({ ...e, status: "success", error: null, lastSuccess: Date.now() })),
    setError: (key, error) => change(key, (e) => ({ ...e, status: "error", error })),
    reset: (key) => change(key, idle),
    resetAll: () => set({ entries: allIdle() }),
  };
});

export function failedKeys(entries: Entries): SyncKey[] {
  return SYNC_KEYS.filter((k) => entries[k].status === "error");
}

export function hasCriticalFailure(entries: Entries): boolean {
  return CRITICAL_KEYS.some((k) => entries[k].status === "error");
}

export function anyLoading(entries: Entries): boolean {
  return SYNC_KEYS.some((k) => entries[k].status === "loading");
}
