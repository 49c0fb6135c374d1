// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CASH_QUOTA_EVENT, guardedStorage } from "./guardedStorage";

const KEY = "cash-register-storage";
let events: number;
const count = () => void events++;

beforeEach(() => {
  localStorage.clear();
  events = 0;
  window.addEventListener(CASH_QUOTA_EVENT, count);
  vi.useFakeTimers();
});

afterEach(() => {
  window.removeEventListener(CASH_QUOTA_EVENT, count);
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("the cash store's guarded storage", () => {
  it("drops a stored copy over 51,200 characters and tells the shell on the next turn", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    localStorage.setItem(KEY, "x".repeat(51_201));
    expect(guardedStorage().getItem(KEY)).toBeNull();
    expect(localStorage.getItem(KEY)).toBeNull();
    expect(warn).toHaveBeenCalledWith(
      `[Storage] ${KEY} is excessively large (51201 bytes). Pruning to prevent quota errors...`,
    );
    expect(events).toBe(0);
    vi.runAllTimers();
    expect(events).toBe(1);
  });

  it("restores a copy of exactly 51,200 characters", () => {
    localStorage.setItem(KEY, "x".repeat(51_200));
    expect(guardedStorage().getItem(KEY)).toHaveLength(51_200);
    vi.runAllTimers();
    expect(events).toBe(0);
  });

  it("refuses to write over 102,400 characters and removes the old copy", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    localStorage.setItem(KEY, "old");
    const storage = guardedStorage();
    storage.setItem(KEY, "y".repeat(102_400));
    expect(localStorage.getItem(KEY)).toHaveLength(102_400);
    storage.setItem(KEY, "y".repeat(102_401));
    expect(localStorage.getItem(KEY)).toBeNull();
    expect(warn).toHaveBeenCalledWith(
      `[Storage] Refusing to write excessively large state to ${KEY} (102401 bytes)`,
    );
    vi.runAllTimers();
    expect(events).toBe(1);
  });

  it.each([
    ["named", new DOMException("full", "QuotaExceededError"), 1],
    ["by its code", Object.assign(new Error("full"), { code: 22 }), 1],
    ["any other failure", new Error("disk"), 0],
  ])("a write refused %s purges the key only for the quota", (_name, failure, expected) => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const removed: string[] = [];
    const full = {
      getItem: () => null,
      setItem: () => {
        throw failure;
      },
      removeItem: (key: string) => void removed.push(key),
    } as unknown as Storage;
    guardedStorage(() => full).setItem(KEY, "{}");
    expect(error).toHaveBeenCalledWith(
      `[Storage] Failed to write ${KEY} to localStorage:`,
      failure,
    );
    expect(removed).toHaveLength(expected);
    if (expected)
      expect(warn).toHaveBeenCalledWith(`[Storage] Quota exceeded on setItem. Purging ${KEY}...`);
    vi.runAllTimers();
    expect(events).toBe(expected);
  });

  it("a read that fails restores nothing and stops nothing", () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const broken = {
      getItem: () => {
        throw new Error("denied");
      },
    } as unknown as Storage;
    expect(guardedStorage(() => broken).getItem(KEY)).toBeNull();
    expect(error.mock.calls[0][0]).toBe(`[Storage] Failed to read ${KEY} from localStorage:`);
  });
});
