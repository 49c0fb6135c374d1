import { afterEach, describe, expect, it } from "vitest";
import { registerDeviceManagers, type CashDrawerManager } from "../../settings/deviceManagers";
import {
  drawerFailureText,
  drawerReason,
  drawerRegisterName,
  pinAfter,
  pulseDrawer,
  reasonMet,
  retryAfterOf,
} from "./drawerOpening";
import { pagerAfter } from "../core/pagerEntry";

describe("drawer reasons and PIN entry", () => {
  it.each([
    ["cash_count", "", "Cash Count"],
    ["custom", "  till short  ", "till short"],
    ["custom", "   ", ""],
    [null, "", ""],
  ])("reason %j with %j sends %j", (code, custom, sent) => {
    expect(drawerReason(code, custom)).toBe(sent);
  });

  it("a required reason is met only by a preset or a custom text that is not blank", () => {
    expect(reasonMet(true, "custom", "  ")).toBe(false);
    expect(reasonMet(true, null, "")).toBe(false);
    expect(reasonMet(true, "cash_drop", "")).toBe(true);
    expect(reasonMet(false, null, "")).toBe(true);
  });

  it("the PIN keeps eight digits at most; the pager four", () => {
    const typed = (after: (s: string, k: string) => string, keys: string) =>
      [...keys].reduce(after, "");
    expect(typed(pinAfter, "123456789")).toBe("12345678");
    expect(pinAfter("12", "backspace")).toBe("1");
    expect(pinAfter("", "backspace")).toBe("");
    expect(typed(pagerAfter, "12345")).toBe("1234");
    expect(pagerAfter("7", "x")).toBe("7");
  });

  it("names the first active register, else the first, else none", () => {
    expect(
      drawerRegisterName([
        { name: "A", status: "inactive" },
        { name: "B", status: "active" },
      ]),
    ).toBe("B");
    expect(drawerRegisterName([{ name: "A", status: "inactive" }])).toBe("A");
    expect(drawerRegisterName([])).toBeNull();
  });

  it("composes the failure text and reads a lock-out's wait", () => {
    const generic = "Failed to open the cash drawer.";
    expect(drawerFailureText(generic, "Printer unreachable")).toBe(
      `${generic} — Printer unreachable`,
    );
    expect(drawerFailureText(generic, "")).toBe(generic);
    expect(drawerFailureText(generic, generic)).toBe(generic);
    expect(retryAfterOf({ response: { error: "pin_locked", retryAfterSeconds: 29.2 } })).toBe(30);
    expect(retryAfterOf(new Error("x"))).toBe(0);
  });
});

describe("the pulse", () => {
  afterEach(() => registerDeviceManagers({ cashDrawer: undefined }));

  /** A manager that behaves like the real one: disabled, it answers without sending. */
  function fakeManager(state: { enabled: boolean; status?: string; fails?: string }) {
    const log: { success: boolean }[] = [];
    const manager = {
      getStatus: () => state.status ?? "idle",
      getLastOpenEvent: () => log[0] ?? null,
      async open() {
        if (!state.enabled) return;
        if (state.fails) {
          log.unshift({ success: false });
          throw new Error(state.fails);
        }
        log.unshift({ success: true });
      },
    } as unknown as CashDrawerManager;
    registerDeviceManagers({ cashDrawer: async () => manager });
  }

  it.each([
    ["not loaded", null, "not ready"],
    ["switched off in its configuration", { enabled: false }, "not ready"],
    ["disconnected", { enabled: true, status: "disconnected" }, "not ready"],
    ["failing hardware", { enabled: true, fails: "Printer unreachable" }, "Printer unreachable"],
  ])("a manager %s is a failure", async (_, state, message) => {
    if (state) fakeManager(state);
    await expect(pulseDrawer({ source: "manual" }, "not ready")).rejects.toThrow(message);
  });

  it("a sent pulse succeeds", async () => {
    fakeManager({ enabled: true });
    await expect(pulseDrawer({ source: "manual" }, "not ready")).resolves.toBeUndefined();
  });
});
