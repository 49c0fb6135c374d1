// @vitest-environment jsdom
import { renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { useCloseAfter } from "./useCloseAfter";

afterEach(() => vi.useRealTimers());

describe("useCloseAfter", () => {
  it("closes once the time has passed after done, and not if done turns back first", () => {
    vi.useFakeTimers();
    const close = vi.fn();
    const { rerender } = renderHook(({ done }) => useCloseAfter(done, close, 900), {
      initialProps: { done: false },
    });
    vi.advanceTimersByTime(2_000);
    expect(close).not.toHaveBeenCalled();

    rerender({ done: true });
    vi.advanceTimersByTime(899);
    expect(close).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(close.mock.calls).toEqual([[false]]);

    close.mockClear();
    rerender({ done: false });
    rerender({ done: true });
    rerender({ done: false });
    vi.advanceTimersByTime(2_000);
    expect(close).not.toHaveBeenCalled();
  });
});
