// The kiosk page's life: the session on mount and unmount, the idle watcher, guest activity,
// full screen and the thank-you screen's own reset.
import { useEffect } from "react";
import { usePosStore } from "../pos/state/usePosStore";
import { useSettingsStore } from "../settings/useSettingsStore";
import { useLanguageStore } from "../i18n/translation";
import { guestActivity, idleTick, resetKioskSession } from "./kioskFlow";
import { useKioskSessionStore } from "./kioskSession";

export const IDLE_TICK_MS = 1000;
const ACTIVITY_EVENTS = ["mousedown", "touchstart", "keydown"] as const;

/** Runs only for a member who may use the kiosk; `enabled` false does nothing at all. */
export function useKioskLifecycle(enabled: boolean): void {
  useEffect(() => {
    if (!enabled) return;
    let live = true;
    // The language a guest picks belongs to the kiosk session: the staff get theirs back after.
    const staffLanguage = useLanguageStore.getState().language;
    void (async () => {
      // A pending live-order save of the till must land before the kiosk clears the cart.
      await usePosStore
        .getState()
        ._flushPersist()
        .catch(() => undefined);
      if (!live) return;
      resetKioskSession("mount");
      usePosStore.getState().setSourceType("KIOSK");
    })();
    const ticker = window.setInterval(() => idleTick(Date.now()), IDLE_TICK_MS);
    for (const name of ACTIVITY_EVENTS) window.addEventListener(name, guestActivity);
    if (useSettingsStore.getState().kiosk?.fullscreenLock !== false) {
      const root = document.documentElement;
      try {
        root.requestFullscreen?.()?.catch(() => undefined);
      } catch {
        // Refused: the kiosk runs in the window.
      }
    }
    return () => {
      live = false;
      window.clearInterval(ticker);
      for (const name of ACTIVITY_EVENTS) window.removeEventListener(name, guestActivity);
      resetKioskSession("unmount");
      usePosStore.getState().setSourceType("POS");
      useLanguageStore.getState().setLanguage(staffLanguage);
    };
  }, [enabled]);

  const step = useKioskSessionStore((s) => s.step);
  const sessionId = useKioskSessionStore((s) => s.sessionId);
  const auto = useSettingsStore((s) => s.kiosk?.autoRedirectAfterOrder === true);
  const seconds = useSettingsStore((s) => Number(s.kiosk?.thankYouScreenDuration) || 10);
  useEffect(() => {
    if (!enabled || step !== "CONFIRMATION" || !auto) return;
    const timer = window.setTimeout(() => {
      if (useKioskSessionStore.getState().sessionId === sessionId)
        resetKioskSession("finish", "START", true);
    }, seconds * 1000);
    return () => window.clearTimeout(timer);
  }, [enabled, step, auto, seconds, sessionId]);
}
