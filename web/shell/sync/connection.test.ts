import { afterEach, describe, expect, it, vi } from "vitest";
import { isUnreachable, onBackOnline, useConnectionStore, watchConnection } from "./connection";

afterEach(() => {
  vi.useRealTimers();
  useConnectionStore.setState({ online: true });
});

describe("the data server's reachability", () => {
  it("turns offline on the first unanswered probe, back online on the next answer, and says so once", async () => {
    vi.useFakeTimers();
    const answers = [true, false, false, true];
    const back = vi.fn();
    const stopBack = onBackOnline(back);
    const stop = watchConnection(async () => answers.shift() ?? true);
    const seen: boolean[] = [];
    for (let i = 0; i < 4; i++) {
      await vi.advanceTimersByTimeAsync(i === 0 ? 0 : 2000);
      seen.push(useConnectionStore.getState().online);
    }
    stop();
    stopBack();
    expect(seen).toEqual([true, false, false, true]);
    expect(back).toHaveBeenCalledTimes(1);
  });

  it.each([
    [{ status: 0, isAbort: false }, true],
    [{ status: 0, isAbort: true }, false],
    [{ status: 409 }, false],
    [new Error("order update timed out after 15000ms"), false],
  ])("%j unreachable: %s", (error, expected) => {
    expect(isUnreachable(error)).toBe(expected);
  });
});
