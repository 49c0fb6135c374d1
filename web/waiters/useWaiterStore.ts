import { create } from "zustand";
import { messageOf } from "../shell/errorMessage";
import { waitersApi, type Waiter, type WaiterInput } from "./waitersApi";

export type { Waiter, WaiterInput } from "./waitersApi";

export interface WaiterState {
  /** The list the till, the order desk, the floor plan and the audit views read. */
  waiters: Waiter[];
  /** The list of the two waiter pages. */
  waitersWithStats: Waiter[];
  isLoading: boolean;
  error: string | null;

  fetchWaiters(activeOnly?: boolean): Promise<void>;
  fetchWaitersWithStats(): Promise<void>;
  addWaiter(input: WaiterInput): Promise<void>;
  updateWaiter(id: string, patch: WaiterInput): Promise<void>;
  deleteWaiter(id: string): Promise<void>;
}

export const useWaiterStore = create<WaiterState>()((set, get) => {
  /** Runs one action: busy while it runs, its failure kept under `fallback` and, if asked, raised. */
  async function run(fallback: string, task: () => Promise<void>, raises: boolean) {
    set({ isLoading: true, error: null });
    try {
      await task();
    } catch (error) {
      console.error(`[WaiterStore] ${fallback}:`, error);
      set({ error: messageOf(error, fallback) });
      if (raises) throw error;
    } finally {
      set({ isLoading: false });
    }
  }

  /** After a write both lists hold every waiter, active or not. */
  const reloadBoth = async () => {
    const all = await waitersApi.getAll();
    set({ waiters: all, waitersWithStats: all });
  };

  return {
    waiters: [],
    waitersWithStats: [],
    isLoading: false,
    error: null,

    fetchWaiters: (activeOnly = false) =>
      run(
        "Failed to fetch waiters",
        async () => set({ waiters: await waitersApi.getAll(activeOnly) }),
        false,
      ),

    fetchWaitersWithStats: () =>
      run(
        "Failed to fetch waiter statistics",
        async () => set({ waitersWithStats: await waitersApi.getAll() }),
        false,
      ),

    addWaiter: (input) =>
      run(
        "Failed to create waiter",
        async () => {
          await waitersApi.create({ ...input, isActive: true });
          await reloadBoth();
        },
        true,
      ),

    updateWaiter: (id, patch) =>
      run(
        "Failed to update waiter",
        async () => {
          await waitersApi.update(id, patch);
          await reloadBoth();
        },
        true,
      ),

    // The server deletes the waiter, or keeps it inactive when orders name it; the lists follow.
    deleteWaiter: (id) =>
      run(
        "Failed to delete waiter",
        async () => {
          const result = await waitersApi.remove(id);
          const keep = (list: Waiter[]) =>
            result === "deleted"
              ? list.filter((w) => w.id !== id)
              : list.map((w) => (w.id === id ? { ...w, isActive: false } : w));
          const { waiters, waitersWithStats } = get();
          set({ waiters: keep(waiters), waitersWithStats: keep(waitersWithStats) });
        },
        true,
      ),
  };
});
