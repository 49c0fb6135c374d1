// @vitest-environment jsdom
import { afterEach, expect, it, vi } from "vitest";
import { deferredStorage } from "./deferredStorage";

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

it("writes the latest state once a second, and at once when the page is left", () => {
  vi.useFakeTimers();
  const storage = deferredStorage<{ n: number }>("[Test]");
  const stored = () => JSON.parse(localStorage.getItem("cards") ?? "null")?.state?.n;
  const write = vi.spyOn(Storage.prototype, "setItem");
  for (let n = 1; n <= 3; n++) storage.setItem("cards", { state: { n }, version: 0 });
  expect(write).not.toHaveBeenCalled();
  vi.advanceTimersByTime(1000);
  expect(write).toHaveBeenCalledTimes(1);
  expect(stored()).toBe(3);

  storage.setItem("cards", { state: { n: 4 }, version: 0 });
  window.dispatchEvent(new Event("pagehide"));
  expect(stored()).toBe(4);
  expect(storage.getItem("cards")).toEqual({ state: { n: 4 }, version: 0 });
  write.mockRestore();
});

it("waits for an idle moment once a write is due, and a page left meanwhile writes at once", () => {
  vi.useFakeTimers();
  const idle: (() => void)[] = [];
  vi.stubGlobal("requestIdleCallback", (run: () => void) => idle.push(run));
  vi.stubGlobal("cancelIdleCallback", () => (idle.length = 0));
  const storage = deferredStorage<{ n: number }>("[Test]", 5000);
  const stored = () => JSON.parse(localStorage.getItem("idle") ?? "null")?.state?.n;
  storage.setItem("idle", { state: { n: 1 }, version: 0 });
  vi.advanceTimersByTime(5000);
  expect([stored(), idle.length]).toEqual([undefined, 1]);
  storage.setItem("idle", { state: { n: 2 }, version: 0 });
  idle[0]();
  expect(stored()).toBe(2);

  storage.setItem("idle", { state: { n: 3 }, version: 0 });
  vi.advanceTimersByTime(5000);
  window.dispatchEvent(new Event("pagehide"));
  expect([stored(), idle.length]).toEqual([3, 0]);
});
