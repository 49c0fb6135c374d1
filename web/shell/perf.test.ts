import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  afterStartScreenDrawn,
  markStartScreenDrawn,
  resetPerfForTests,
  START_SCREEN_DRAWN,
  START_SCREEN_WAIT_MS,
} from "./perf";

describe("markStartScreenDrawn", () => {
  let frames: FrameRequestCallback[];
  const marks = () => performance.getEntriesByName(START_SCREEN_DRAWN).length;

  beforeEach(() => {
    resetPerfForTests();
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    frames = [];
    vi.stubGlobal("document", { visibilityState: "visible" });
    vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) =>
      frames.push(callback),
    );
  });

  afterEach(() => {
    vi.unstubAllGlobals();
    vi.useRealTimers();
    performance.clearMarks();
  });

  it("marks once per page load, in the task after the next frame", () => {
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

  it("holds work for after the mark, and runs work asked later at once", () => {
    const ran: string[] = [];
    afterStartScreenDrawn(() => ran.push("first"));
    afterStartScreenDrawn(() => ran.push("second"));
    markStartScreenDrawn();
    frames[0](0);
    expect(ran).toEqual([]);
    vi.advanceTimersByTime(0);
    expect(marks()).toBe(1);
    expect(ran).toEqual(["first", "second"]);
    afterStartScreenDrawn(() => ran.push("later"));
    expect(ran).toEqual(["first", "second", "later"]);
    // The page's own wait was cancelled: nothing runs twice.
    vi.advanceTimersByTime(START_SCREEN_WAIT_MS);
    expect(ran).toHaveLength(3);
  });

  it("runs the held work after its wait on a page that draws no start screen", () => {
    const ran: string[] = [];
    afterStartScreenDrawn(() => ran.push("held"));
    vi.advanceTimersByTime(START_SCREEN_WAIT_MS - 1);
    expect(ran).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(ran).toEqual(["held"]);
    expect(marks()).toBe(0);
  });
});
