// The promotions as the till and the back office cache them. They load in the settings' round of
// reads at sign-in and at every full reload.
import { create } from "zustand";
import { messageOf } from "../../shell/errorMessage";
import { toastError } from "../../shell/providers/toast";
import { registerSettingsRoundRead, useSettingsStore } from "../../settings/useSettingsStore";
import { promotionsApi } from "./promotionsApi";
import type { Promotion } from "../core/promotionTypes";

export interface PromotionsState {
  promotions: Promotion[];
  syncPromotions(): Promise<void>;
}

export const usePromotionsStore = create<PromotionsState>()((set) => ({
  promotions: [],

  async syncPromotions() {
    useSettingsStore.setState({ isLoading: true });
    try {
      set({ promotions: await promotionsApi.getAll() });
    } catch (error) {
      const data = (error as { response?: unknown })?.response;
      toastError("Sync Error (400)", "Error data: " + JSON.stringify(data ?? messageOf(error)));
    } finally {
      useSettingsStore.setState({ isLoading: false });
    }
  },
}));

registerSettingsRoundRead({
  read: () => promotionsApi.getAll(),
  apply: (promotions) => usePromotionsStore.setState({ promotions }),
  reset: () => usePromotionsStore.setState({ promotions: [] }),
});
