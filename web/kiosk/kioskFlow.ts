// The kiosk session's resets, its idle rule and its one guarded submission.
import {
  usePosStore,
  selectDiscountAmount,
  selectSubtotal,
  selectTaxAmount,
  selectTotal,
} from "../pos/state/usePosStore";
import type { PosOrderType } from "../pos/state/usePosStore";
import { kioskOrdersApi, type KioskOrder } from "../pos/state/kioskOrdersApi";
import { useSettingsStore } from "../settings/useSettingsStore";
import { freshSession, useKioskSessionStore, type KioskStep } from "./kioskSession";

export type ResetReason = "start-order" | "finish" | "idle" | "attract-exit" | "mount" | "unmount";

/** A new session on the shared cart; the reason only labels the call. Answers the new id. */
export function resetKioskSession(
  _reason: ResetReason,
  step: KioskStep = "START",
  attract = false,
): string {
  const pos = usePosStore.getState();
  pos.clearCart();
  const first = useSettingsStore.getState().kiosk?.enabledOrderTypes?.[0];
  usePosStore.setState({
    discountType: "%",
    customerUsages: {},
    guests: 0,
    expectedDuration: 0,
    orderType: (first as PosOrderType) || "takeaway",
  });
  const session = freshSession(useKioskSessionStore.getState().sessionSeq + 1, step, attract);
  useKioskSessionStore.getState()._applySession(session);
  return session.sessionId;
}

/** Records the result on the session it belongs to; answers whether that session is current. */
export function completeKioskSubmission(
  sessionId: string,
  orderNumber: string,
  kioskOrderId: string,
): boolean {
  const current = useKioskSessionStore
    .getState()
    .completeSubmission(sessionId, orderNumber, kioskOrderId);
  if (current) usePosStore.getState().clearCart();
  return current;
}

export const ATTRACT_DELAY_CAP_MS = 30_000;

/** One tick of the idle watcher at `now`. */
export function idleTick(now: number): void {
  const session = useKioskSessionStore.getState();
  const kiosk = useSettingsStore.getState().kiosk;
  const limit = 1000 * (Number(kiosk?.idleTimeout) || 60);
  const attractDelay = Math.min(limit, ATTRACT_DELAY_CAP_MS);
  const idle = now - session.lastActivity;
  const pos = usePosStore.getState();
  const inUse =
    session.step !== "START" ||
    pos.orderItems.length > 0 ||
    pos.selectedCustomer !== null ||
    session.lastOrderNumber !== null;
  if (idle >= limit && inUse) {
    resetKioskSession("idle", "START", kiosk?.resetToAttractOnIdle !== false);
  } else if (session.step === "START" && !session.isAttractMode && idle >= attractDelay) {
    session.setAttractMode(true);
  }
}

/** A guest's touch, click or key: ends the slideshow with a new session, else counts as use. */
export function guestActivity(): void {
  const session = useKioskSessionStore.getState();
  if (session.isAttractMode) resetKioskSession("attract-exit", "START", false);
  else session.updateActivity();
}

export interface SubmissionHooks {
  /** Prints the ticket of the stored record; a failure is logged by the caller. */
  printTicket(record: KioskOrder): Promise<unknown>;
  onProcessing(): void;
  onFailed(): void;
}

/** What the kiosk record keeps of the cart: its lines and figures as the guest saw them. */
export function kioskOrderFromCart() {
  const pos = usePosStore.getState();
  return {
    items: pos.orderItems,
    total: selectTotal(pos),
    subtotal: selectSubtotal(pos),
    discount: selectDiscountAmount(pos),
    tax: selectTaxAmount(pos),
    status: "pending",
    timestamp: new Date(),
    orderType: pos.orderType === "dine-in" ? "dine-in" : "takeaway",
    note: pos.orderNote,
    // Counted when a till approves the order.
    appliedPromotions: pos.appliedPromotions,
  };
}

/**
 * The submission's id: the session's, with a digest of what is submitted, so a retry of the
 * same cart is the same submission and a changed cart a new one.
 */
export function kioskClientId(sessionId: string, order: ReturnType<typeof kioskOrderFromCart>) {
  const { timestamp: _when, ...what } = order;
  const text = JSON.stringify(what);
  let hash = 0x811c9dc5;
  for (let i = 0; i < text.length; i++) hash = Math.imul(hash ^ text.charCodeAt(i), 0x01000193);
  return `${sessionId}-${(hash >>> 0).toString(36)}`;
}

/** Runs when the confirm step is entered; at most one submission of a session is under way. */
export async function submitKioskOrder(hooks: SubmissionHooks): Promise<void> {
  const store = useKioskSessionStore.getState();
  if (store.submitState === "done") {
    store.setStep("CONFIRMATION");
    return;
  }
  const sessionId = store.claimSubmission();
  if (!sessionId) return;
  hooks.onProcessing();
  let record: KioskOrder;
  let current: boolean;
  try {
    const order = kioskOrderFromCart();
    record = await kioskOrdersApi.submit(kioskClientId(sessionId, order), order);
    current = completeKioskSubmission(sessionId, record.kioskOrderNumber, record.id);
  } catch (error) {
    console.error("[Kiosk] Order submission failed:", error);
    useKioskSessionStore.getState().failSubmission(sessionId);
    if (useKioskSessionStore.getState().sessionId === sessionId) hooks.onFailed();
    return;
  }
  try {
    await hooks.printTicket(record);
  } catch (error) {
    console.error("[Kiosk] Receipt print failed (order was created):", error);
  }
  if (!current) {
    console.info(
      `[Kiosk] order ${record.kioskOrderNumber} (${record.id}) landed after its session ended. ` +
        "It is pending in the staff queue and the receipt printed; not shown on screen.",
    );
    return;
  }
  useKioskSessionStore.getState().setStep("CONFIRMATION");
}
