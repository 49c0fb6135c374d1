// @vitest-environment jsdom
import { afterEach, expect, it, vi } from "vitest";
import { deferredStorage } from "./deferredStorage";

afterEach(() => vi.useRealTimers());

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
