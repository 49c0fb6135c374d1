import { create } from "zustand";
import { messageOf } from "../shell/errorMessage";
import { livreursApi, type Livreur, type LivreurInput } from "./livreursApi";

export type { Livreur, LivreurInput } from "./livreursApi";

export interface LivreurState {
  livreurs: Livreur[];
  isLoading: boolean;
  error: string | null;

  fetchLivreurs(activeOnly?: boolean): Promise<void>;
  addLivreur(input: LivreurInput): Promise<void>;
  updateLivreur(id: string, input: LivreurInput): Promise<void>;
  deleteLivreur(id: string): Promise<void>;
}

const byName = (a: Livreur, b: Livreur) => (a.name || "").localeCompare(b.name || "");

/** The drivers to show: sorted by name, only those in service when asked. */
export function shownLivreurs(all: Livreur[], activeOnly: boolean): Livreur[] {
  return (activeOnly ? all.filter((l) => l.status === "active") : [...all]).sort(byName);
}

export const useLivreurStore = create<LivreurState>()((set, get) => {
  /** A write: busy while it runs; a failure is kept in `error` and passed on to the caller. */
  async function write(fallback: string, task: () => Promise<void>) {
    set({ isLoading: true });
    try {
      await task();
    } catch (error) {
      set({ error: messageOf(error, fallback) });
      throw error;
    } finally {
      set({ isLoading: false });
    }
  }

  return {
    livreurs: [],
    isLoading: false,
    error: null,

    // A failed read shows no drivers rather than a stale list (the board then offers none).
    fetchLivreurs: async (activeOnly = false) => {
      set({ isLoading: true });
      try {
        set({ livreurs: shownLivreurs(await livreursApi.getAll(), activeOnly) });
      } catch (error) {
        const status = (error as { status?: unknown })?.status;
        console.error("LIVREURS FETCH FAILED:", status, messageOf(error));
        // Only the board's list tells: no error is kept for a read.
        set({ livreurs: [] });
      } finally {
        set({ isLoading: false });
      }
    },

    addLivreur: (input) =>
      write("Failed to create livreur", async () => {
        await livreursApi.create(input);
        await get().fetchLivreurs();
      }),

    updateLivreur: (id, input) =>
      write("Failed to update livreur", async () => {
        await livreursApi.update(id, input);
        await get().fetchLivreurs();
      }),

    deleteLivreur: (id) =>
      write("Failed to delete livreur", async () => {
        await livreursApi.delete(id);
        set({ livreurs: get().livreurs.filter((l) => l.id !== id) });
      }),
  };
});
