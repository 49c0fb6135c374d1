import { create } from "zustand";
import { createJSONStorage, persist } from "zustand/middleware";
import { messageOf } from "../../shell/errorMessage";
import { answerOrder } from "../../shell/sync/answerOrder";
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
    (set, get) => {
      // Every change reloads the record, and a reload may overlap a save or another reload.
      const answers = answerOrder();
      return {
        settings: null,
        isLoading: false,
        error: null,

        async loadSettings() {
          const read = answers.begin();
          set({ isLoading: true });
          try {
            const settings = await loyaltySettingsApi.get();
            set(
              answers.take(read)
                ? { settings, isLoading: false, error: null }
                : { isLoading: false },
            );
          } catch (error) {
            set({ error: messageOf(error, "load_failed"), isLoading: false });
            throw error;
          }
        },

        async updateSettings(partial) {
          const write = answers.begin();
          const settings = await loyaltySettingsApi.update(partial);
          if (answers.take(write)) set({ settings, error: null });
          return settings;
        },

        setSettings: (settings) => {
          answers.take(answers.begin());
          set({ settings });
        },

        subscribe: () =>
          loyaltySettingsApi.subscribe(() => {
            get()
              .loadSettings()
              .catch(() => {});
          }),

        isEnabled: () => get().settings?.enabled === true,
      };
    },
    {
      name: LOYALTY_STORAGE_KEY,
      storage: createJSONStorage(() => localStorage),
      partialize: (state) => ({ settings: state.settings }),
    },
  ),
);
