import { create } from "zustand";

interface SetupWizardState {
  isOpen: boolean;
  open(): void;
  close(): void;
}

/** The wizard opened on demand (the settings page's "Run Setup Wizard"); not persisted. */
export const useSetupWizardStore = create<SetupWizardState>()((set) => ({
  isOpen: false,
  open: () => set({ isOpen: true }),
  close: () => set({ isOpen: false }),
}));
