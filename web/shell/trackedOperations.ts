import { messageOf } from "./errorMessage";

/** The part of a store that counts its operations in flight. */
export interface OperationsState {
  isLoading: boolean;
  activeOps: number;
  error: string | null;
}

type SetOperations = (
  partial: Partial<OperationsState> | ((s: OperationsState) => Partial<OperationsState>),
) => void;

export interface TrackOptions {
  /** Whether a failure is logged; a refusal explained elsewhere is not. */
  logged?: (error: unknown) => boolean;
  /** Whether a failure's message is kept in `error` (default true). */
  keepsError?: boolean;
  /** Whether `error` is cleared when the operation starts. */
  clearsError?: boolean;
}

/**
 * Runs a store's operations counted in `activeOps` (never below 0), `isLoading` while any
 * runs; a failure is logged under `[prefix] operation failed:` and raised to the caller.
 */
export function trackedOperations(set: SetOperations, prefix: string) {
  return async <T>(operation: string, task: () => Promise<T>, options: TrackOptions = {}) => {
    set((s) => ({
      activeOps: s.activeOps + 1,
      isLoading: true,
      ...(options.clearsError ? { error: null } : {}),
    }));
    try {
      return await task();
    } catch (error) {
      if (options.logged?.(error) ?? true) console.error(`[${prefix}] ${operation} failed:`, error);
      if (options.keepsError ?? true) set({ error: messageOf(error) });
      throw error;
    } finally {
      set((s) => {
        const activeOps = Math.max(0, s.activeOps - 1);
        return { activeOps, isLoading: activeOps > 0 };
      });
    }
  };
}
