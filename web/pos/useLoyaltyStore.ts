import { create } from "zustand";
import { createJSONStorage, persist } from "zustand/middleware";
import { messageOf } from "../shell/errorMessage";
import { loyaltySettingsApi, type LoyaltySettings } from "./loyaltySettingsApi";

export const LOYALTY_STORAGE_KEY = "loyalty-storage";

export interface LoyaltyState {
  settings: LoyaltySettings | null;
  isLoading: boolean;
  error: string | null;
  loadSettings: () => Promise<void>;
  updateSettings: (partial: Partial<LoyaltySettings>) => Promise<LoyaltySettings>;
  setSettings: (settings: LoyaltySettings | null) => void;
  subscribe: () => Promise<() => void>;
  isEnabled: () => boolean;
}

export const useLoyaltyStore = create<LoyaltyState>()(
  persist(
    (set, get) => ({
      settings: null,
      isLoading: false,
      error: null,

      async loadSettings() {
        set({ isLoading: true });
        try {
          set({ settings: await loyaltySettingsApi.get(), isLoading: false, error: null });
        } catch (error) {
          set({ error: messageOf(error, "load_failed"), isLoading: false });
          throw error;
        }
      },

      async updateSettings(partial) {
        const settings = await loyaltySettingsApi.update(partial);
        set({ settings, error: null });
        return settings;
      },

      setSettings: (settings) => set({ settings }),

      subscribe: () =>
        loyaltySettingsApi.subscribe(() => {
          get()
            .loadSettings()
            .catch(() => {});
        }),

      isEnabled: () => get().settings?.enabled === true,
    }),
    {
      name: LOYALTY_STORAGE_KEY,
      storage: createJSONStorage(() => localStorage),
      partialize: (state) => ({ settings: state.settings }),
    },
  ),
);
