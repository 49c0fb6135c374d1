import { afterEach, describe, expect, it, vi } from "vitest";
import {
  HEALTH_EVERY_MS,
  HEALTH_RETRY_MS,
  isUnreachable,
  onAnswered,
  onBackOnline,
  reportUnreachable,
  useConnectionStore,
  watchConnection,
} from "./connection";

afterEach(() => {
  vi.useRealTimers();
  useConnectionStore.setState({ online: true });
});

/** Each probe's answer in turn, and the online marker after each probe. */
async function run(answers: boolean[]): Promise<boolean[]> {
  vi.useFakeTimers();
  const queue = answers.slice();
  let last = true;
  const seen: boolean[] = [];
  const stop = watchConnection(async () => {
    last = queue.shift() ?? true;
    return last;
  });
  await vi.advanceTimersByTimeAsync(0);
  seen.push(useConnectionStore.getState().online);
  while (seen.length < answers.length) {
    await vi.advanceTimersByTimeAsync(last ? HEALTH_EVERY_MS : HEALTH_RETRY_MS);
    seen.push(useConnectionStore.getState().online);
  }
  stop();
  return seen;
}

describe("the data server's reachability", () => {
  it.each([
    ["one unanswered probe", [true, false, true, true], [true, true, true, true]],
    [
      "two in a row",
      [false, false, true, false, false, true],
      [true, true, true, true, true, true],
    ],
    [
      "three in a row",
      [true, false, false, false, false, true],
      [true, true, true, false, false, true],
    ],
  ])("%s", async (_, answers, online) => {
    expect(await run(answers)).toEqual(online);
  });

  it("tells the return once, and a real stop within 5 s of the last answer", async () => {
    vi.useFakeTimers();
    const back = vi.fn();
    const stopBack = onBackOnline(back);
    let up = true;
    const stop = watchConnection(async () => up);
    await vi.advanceTimersByTimeAsync(0);
    up = false;
    await vi.advanceTimersByTimeAsync(5_000);
    expect(useConnectionStore.getState().online).toBe(false);
    up = true;
    await vi.advanceTimersByTimeAsync(HEALTH_RETRY_MS);
    expect(useConnectionStore.getState().online).toBe(true);
    stop();
    stopBack();
    expect(back).toHaveBeenCalledTimes(1);
  });

  it("tells each answer after a miss, and the first of a watch, even when the till never went offline", async () => {
    const seenOnline: boolean[] = [];
    const stop = onAnswered(() => seenOnline.push(useConnectionStore.getState().online));
    await run([true, true, false, true, true, false, false, false, true]);
    stop();
    // Told once the marker is back, so what waited can go at once.
    expect(seenOnline).toEqual([true, true, true]);
  });

  it("a save that got no answer only has the next probe go at once", async () => {
    vi.useFakeTimers();
    const probe = vi.fn(async () => true);
    const stop = watchConnection(probe);
    await vi.advanceTimersByTimeAsync(0);
    expect(probe).toHaveBeenCalledTimes(1);
    reportUnreachable();
    await vi.advanceTimersByTimeAsync(0);
    expect(probe).toHaveBeenCalledTimes(2);
    expect(useConnectionStore.getState().online).toBe(true);
    // The probe's own rhythm starts again from the extra one, not twice over.
    await vi.advanceTimersByTimeAsync(HEALTH_EVERY_MS);
    expect(probe).toHaveBeenCalledTimes(3);
    stop();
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
