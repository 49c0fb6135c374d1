import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { changeFlush } from "./changeFlush";

describe("folding realtime changes", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("three changes 500 ms apart reload once, 600 ms after the last", () => {
    const flush = vi.fn();
    const f = changeFlush(flush);
    for (let i = 0; i < 3; i++) {
      f.change();
      vi.advanceTimersByTime(500);
    }
    expect(flush).not.toHaveBeenCalled();
    vi.advanceTimersByTime(100);
    expect(flush).toHaveBeenCalledTimes(1);
  });

  it("changes every 500 ms for 5 s reload at the first change 3 s in, then 600 ms after the last", () => {
    const flush = vi.fn();
    const f = changeFlush(flush);
    const at: number[] = [];
    flush.mockImplementation(() => at.push(Date.now()));
    const t0 = Date.now();
    for (let ms = 0; ms <= 5000; ms += 500) {
      vi.setSystemTime(t0 + ms);
      f.change();
      vi.advanceTimersByTime(ms === 5000 ? 0 : 500);
    }
    vi.advanceTimersByTime(600);
    expect(at.map((t) => t - t0)).toEqual([3000, 5600]);
  });

  it("cancel drops a scheduled reload", () => {
    const flush = vi.fn();
    const f = changeFlush(flush);
    f.change();
    f.cancel();
    vi.advanceTimersByTime(5000);
    expect(flush).not.toHaveBeenCalled();
  });
});
