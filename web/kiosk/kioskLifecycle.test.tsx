// @vitest-environment jsdom
import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { usePosStore } from "../pos/state/usePosStore";
import { useSettingsStore } from "../settings/useSettingsStore";
import { useLanguageStore } from "../i18n/translation";
import { useKioskLifecycle } from "./kioskLifecycle";
import { useKioskSessionStore } from "./kioskSession";

const session = () => useKioskSessionStore.getState();
const kiosk = (changes: Record<string, unknown>) =>
  useSettingsStore.setState({ kiosk: { ...useSettingsStore.getState().kiosk, ...changes } });

beforeEach(() => {
  vi.useFakeTimers();
  usePosStore.setState({ _flushPersist: async () => {} });
  kiosk({ fullscreenLock: false, idleTimeout: 60, autoRedirectAfterOrder: false });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

async function mounted(enabled = true) {
  const hook = renderHook(() => useKioskLifecycle(enabled));
  await act(() => vi.advanceTimersByTimeAsync(0));
  return hook;
}

const thankYou = () =>
  act(() => session()._applySession({ ...session(), step: "CONFIRMATION", lastOrderNumber: "K1" }));

describe("the kiosk page's life", () => {
  it("resets the thank-you screen after its duration when asked to", async () => {
    kiosk({ autoRedirectAfterOrder: true, thankYouScreenDuration: 10 });
    await mounted();
    await thankYou();
    await act(() => vi.advanceTimersByTimeAsync(9_000));
    expect(session().step).toBe("CONFIRMATION");
    await act(() => vi.advanceTimersByTimeAsync(1_000));
    expect([session().step, session().isAttractMode, session().lastOrderNumber]).toEqual([
      "START",
      true,
      null,
    ]);
  });

  it("leaves the thank-you screen to the idle reset otherwise", async () => {
    await mounted();
    await thankYou();
    await act(() => vi.advanceTimersByTimeAsync(59_000));
    expect(session().step).toBe("CONFIRMATION");
    await act(() => vi.advanceTimersByTimeAsync(1_000));
    expect(session().step).toBe("START");
  });

  it("ends the slideshow with a new session at a guest's touch, and counts a key as use", async () => {
    await mounted();
    act(() => session().setAttractMode(true));
    const seq = session().sessionSeq;
    act(() => void window.dispatchEvent(new Event("touchstart")));
    expect([session().isAttractMode, session().sessionSeq]).toEqual([false, seq + 1]);
    vi.setSystemTime(Date.now() + 5_000);
    act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key: "a" })));
    expect(session().lastActivity).toBe(Date.now());
  });

  it("sets the cart's source to KIOSK while mounted and back to POS after", async () => {
    const hook = await mounted();
    expect(usePosStore.getState().sourceType).toBe("KIOSK");
    hook.unmount();
    expect(usePosStore.getState().sourceType).toBe("POS");
  });

  it("does nothing at all for a member without the right", async () => {
    usePosStore.getState().setSourceType("POS");
    const seq = session().sessionSeq;
    await mounted(false);
    await act(() => vi.advanceTimersByTimeAsync(120_000));
    expect([session().sessionSeq, usePosStore.getState().sourceType]).toEqual([seq, "POS"]);
  });

  it("gives the staff their language back when the kiosk is left", async () => {
    useLanguageStore.setState({ language: "fr" });
    const hook = await mounted();
    act(() => useLanguageStore.getState().setLanguage("ar"));
    expect(useLanguageStore.getState().language).toBe("ar");
    hook.unmount();
    expect(useLanguageStore.getState().language).toBe("fr");
  });
});
