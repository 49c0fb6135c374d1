import { afterEach, describe, expect, it, vi } from "vitest";
import { markStartScreenDrawn, START_SCREEN_DRAWN } from "./perf";

describe("markStartScreenDrawn", () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.useRealTimers();
    performance.clearMarks();
  });

  it("marks once per page load, in the task after the next frame", () => {
    vi.useFakeTimers({ toFake: ["setTimeout"] });
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) =>
      frames.push(callback),
    );
    const marks = () => performance.getEntriesByName(START_SCREEN_DRAWN).length;

    markStartScreenDrawn();
    markStartScreenDrawn();
    expect(frames).toHaveLength(1);
    vi.runAllTimers();
    expect(marks()).toBe(0);
    frames[0](0);
    expect(marks()).toBe(0);
    vi.runAllTimers();
    expect(marks()).toBe(1);

    // A second sign-in form on the same page (after a sign-out) marks nothing more.
    markStartScreenDrawn();
    expect(frames).toHaveLength(1);
  });
});
