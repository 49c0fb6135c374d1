import { create } from "zustand";
import type { Product } from "../catalogue/catalogueForms";

export type KioskStep = "START" | "ORDER_TYPE" | "MENU" | "CART" | "CONFIRM_ORDER" | "CONFIRMATION";
export type SubmitState = "idle" | "pending" | "done" | "failed";

export interface KioskSession {
  step: KioskStep;
  lastActivity: number;
  isAttractMode: boolean;
  isProductModalOpen: boolean;
  selectedProduct: Product | null;
  editingItemCartId: string | null;
  lastOrderNumber: string | null;
  lastKioskOrderId: string | null;
  sessionId: string;
  sessionSeq: number;
  submitState: SubmitState;
}

export interface KioskSessionState extends KioskSession {
  /** Counts the product dialog's openings, across sessions: each one starts a line of its own. */
  productOpenings: number;
  setStep(step: KioskStep): void;
  updateActivity(): void;
  setAttractMode(on: boolean): void;
  openProductModal(product: Product): void;
  openEditModal(product: Product, cartId: string): void;
  closeProductModal(): void;
  _applySession(session: KioskSession): void;
  /** The session id when this session may submit now, else null (one is pending or done). */
  claimSubmission(): string | null;
  completeSubmission(sessionId: string, orderNumber: string, kioskOrderId: string): boolean;
  failSubmission(sessionId: string): void;
}

export function newSessionId(): string {
  const uuid = globalThis.crypto?.randomUUID?.bind(globalThis.crypto);
  if (uuid) return uuid();
  return `kiosk-${Date.now()}-${Math.random().toString(36).slice(2)}`;
}

export function freshSession(
  seq: number,
  step: KioskStep = "START",
  attract = false,
): KioskSession {
  return {
    step,
    lastActivity: Date.now(),
    isAttractMode: attract,
    isProductModalOpen: false,
    selectedProduct: null,
    editingItemCartId: null,
    lastOrderNumber: null,
    lastKioskOrderId: null,
    sessionId: newSessionId(),
    sessionSeq: seq,
    submitState: "idle",
  };
}

/** One kiosk session at a time, in memory only. */
export const useKioskSessionStore = create<KioskSessionState>()((set, get) => ({
  ...freshSession(1),
  productOpenings: 0,
  setStep: (step) => set({ step, lastActivity: Date.now(), isAttractMode: false }),
  updateActivity: () => set({ lastActivity: Date.now(), isAttractMode: false }),
  setAttractMode: (on) => set({ isAttractMode: on }),
  openProductModal: (product) =>
    set((s) => ({
      isProductModalOpen: true,
      selectedProduct: product,
      editingItemCartId: null,
      productOpenings: s.productOpenings + 1,
      lastActivity: Date.now(),
    })),
  openEditModal: (product, cartId) =>
    set((s) => ({
      isProductModalOpen: true,
      selectedProduct: product,
      editingItemCartId: cartId,
      productOpenings: s.productOpenings + 1,
      lastActivity: Date.now(),
    })),
  closeProductModal: () =>
    set({
      isProductModalOpen: false,
      selectedProduct: null,
      editingItemCartId: null,
      lastActivity: Date.now(),
    }),
  _applySession: (session) => set({ ...session }),
  claimSubmission: () => {
    const { submitState, sessionId } = get();
    if (submitState === "pending" || submitState === "done") return null;
    set({ submitState: "pending" });
    return sessionId;
  },
  completeSubmission: (sessionId, orderNumber, kioskOrderId) => {
    if (get().sessionId !== sessionId) return false;
    set({ submitState: "done", lastOrderNumber: orderNumber, lastKioskOrderId: kioskOrderId });
    return true;
  },
  failSubmission: (sessionId) => {
    if (get().sessionId === sessionId) set({ submitState: "failed" });
  },
}));

export function isCurrentKioskSession(sessionId: string): boolean {
  return useKioskSessionStore.getState().sessionId === sessionId;
}
