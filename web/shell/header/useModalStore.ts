import { create } from "zustand";

/** Opens the More menu from anywhere, and the cash-session dialog that the More menu hosts. */
export interface ModalState {
  isMoreModalOpen: boolean;
  isCashDrawerModalOpen: boolean;
  openMoreModal: () => void;
  closeMoreModal: () => void;
  openCashDrawerModal: () => void;
  closeCashDrawerModal: () => void;
}

export const useModalStore = create<ModalState>()((set) => ({
  isMoreModalOpen: false,
  isCashDrawerModalOpen: false,
  openMoreModal: () => set({ isMoreModalOpen: true }),
  closeMoreModal: () => set({ isMoreModalOpen: false }),
  openCashDrawerModal: () => set({ isCashDrawerModalOpen: true, isMoreModalOpen: false }),
  closeCashDrawerModal: () => set({ isCashDrawerModalOpen: false }),
}));
