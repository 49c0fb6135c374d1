import type { StateStorage } from "zustand/middleware";

export const CASH_QUOTA_EVENT = "cash-store-quota-exceeded";
/** A stored copy above this is not restored (characters of the stored text). */
export const MAX_READ_CHARS = 51_200;
/** A state above this is not written. */
export const MAX_WRITE_CHARS = 102_400;

/** Told on the next turn, so that no listener runs inside a storage call of the store. */
function announceQuota(): void {
  setTimeout(() => {
    if (typeof window !== "undefined") window.dispatchEvent(new Event(CASH_QUOTA_EVENT));
  }, 0);
}

function isQuotaError(error: unknown): boolean {
  const e = error as { name?: unknown; code?: unknown } | null;
  return e?.name === "QuotaExceededError" || e?.code === 22;
}

/** None outside a page (tests, tools): the store then simply keeps nothing. */
function pageStorage(): Storage | null {
  return typeof localStorage === "undefined" ? null : localStorage;
}

/**
 * Page storage that never stops the store: an oversized or refused copy is dropped and the
 * quota event asks the shell to rebuild the store from the data server.
 */
export function guardedStorage(storage: () => Storage | null = pageStorage): StateStorage {
  const remove = (key: string) => {
    try {
      storage()?.removeItem(key);
    } catch (error) {
      console.error(`[Storage] Failed to remove ${key} from localStorage:`, error);
    }
  };
  return {
    getItem(key) {
      let value: string | null;
      try {
        value = storage()?.getItem(key) ?? null;
      } catch (error) {
        console.error(`[Storage] Failed to read ${key} from localStorage:`, error);
        return null;
      }
      if (value !== null && value.length > MAX_READ_CHARS) {
        console.warn(
          `[Storage] ${key} is excessively large (${value.length} bytes). Pruning to prevent quota errors...`,
        );
        remove(key);
        announceQuota();
        return null;
      }
      return value;
    },
    setItem(key, value) {
      if (value.length > MAX_WRITE_CHARS) {
        console.warn(
          `[Storage] Refusing to write excessively large state to ${key} (${value.length} bytes)`,
        );
        remove(key);
        announceQuota();
        return;
      }
      try {
        storage()?.setItem(key, value);
      } catch (error) {
        console.error(`[Storage] Failed to write ${key} to localStorage:`, error);
        if (!isQuotaError(error)) return;
        console.warn(`[Storage] Quota exceeded on setItem. Purging ${key}...`);
        try {
          storage()?.removeItem(key);
        } catch {
          // Already refused once; the quota event rebuilds the store either way.
        }
        announceQuota();
      }
    },
    removeItem: remove,
  };
}
