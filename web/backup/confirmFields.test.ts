import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeHost } from "../shell/testing/fakeHost";
import { confirms, pinInput, pinReady, restartAfter } from "./confirmFields";

describe("destructive confirmation fields", () => {
  it.each([
    ["1234", "1234"],
    ["12a3b4", "1234"],
    ["123456789", "12345678"],
    [" 12 34 ", "1234"],
    ["abcd", ""],
  ])("the PIN field keeps %j as %j", (typed, kept) => {
    expect(pinInput(typed)).toBe(kept);
  });

  it.each([
    ["123", false],
    ["1234", true],
    ["12345678", true],
  ])("a PIN of %j is ready: %s", (pin, ready) => {
    expect(pinReady(pin)).toBe(ready);
  });

  it.each([
    ["RESTORE", "RESTORE", true],
    ["restore ", "RESTORE", true],
    ["  Restore", "RESTORE", true],
    ["RESTOR", "RESTORE", false],
    ["new exercise", "NEW EXERCISE", true],
    ["NEW  EXERCISE", "NEW EXERCISE", false],
  ])("%j confirms %j: %s", (typed, word, ok) => {
    expect(confirms(typed, word)).toBe(ok);
  });
});

describe("restartAfter", () => {
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  it.each([
    ["restarts through the host", () => null, 0],
    [
      "reloads the page when the host refuses",
      () => {
        throw "Command plugin:process|restart not allowed by ACL";
      },
      1,
    ],
  ])("%s once the delay is over", async (_, restart, reloads) => {
    vi.useFakeTimers();
    const reload = vi.fn();
    vi.stubGlobal("window", { location: { reload } });
    const fake = installFakeHost({ "plugin:process|restart": restart });
    try {
      restartAfter(6000);
      await vi.advanceTimersByTimeAsync(5999);
      expect(fake.commands()).toEqual([]);
      await vi.advanceTimersByTimeAsync(1);
      expect(fake.commands()).toEqual(["plugin:process|restart"]);
      expect(reload).toHaveBeenCalledTimes(reloads);
    } finally {
      fake.uninstall();
    }
  });
});
