import { afterNextPaint } from "../ui/afterPaint";

// Opt-in counters: page-storage "quenzo_perf" = "1", read once per page load.
let enabled: boolean | null = null;
const counts = new Map<string, number>();

function on(): boolean {
  if (enabled === null) {
    try {
      enabled = localStorage.getItem("quenzo_perf") === "1";
    } catch {
      enabled = false;
    }
  }
  return enabled;
}

export function pcount(name: string): void {
  if (on()) counts.set(name, (counts.get(name) ?? 0) + 1);
}

export function perfCounts(): ReadonlyMap<string, number> {
  return counts;
}

export function pmark(name: string): void {
  if (!on()) return;
  try {
    performance.mark(name);
  } catch {
    // The performance timeline is a diagnostic; it never breaks a sale.
  }
}

/** Measures from `startMark` to now and marks the end under `name`, so measurements chain. */
export function pmeasure(name: string, startMark: string): void {
  if (!on()) return;
  try {
    const measure = performance.measure(name, startMark);
    const duration =
      measure?.duration ?? performance.getEntriesByName(name, "measure").pop()?.duration ?? 0;
    console.log(`[perf] ${name}: ${duration.toFixed(1)}ms`);
    performance.mark(name);
  } catch {
    // A missing start mark or a refused timeline is ignored.
  }
}

export function resetPerfForTests(): void {
  enabled = null;
  counts.clear();
  startScreenMarked = false;
  startScreenDone = false;
  clearTimeout(startWaitTimer);
  startWaitTimer = undefined;
  afterStart = [];
}

/** The page-timeline mark of the first screen a person can use; the start-up bench reads it. */
export const START_SCREEN_DRAWN = "quenzo:start-screen-drawn";
/** How long work held for after the start screen waits on a page that never draws one. */
export const START_SCREEN_WAIT_MS = 5_000;
let startScreenMarked = false;
let startScreenDone = false;
let startWaitTimer: ReturnType<typeof setTimeout> | undefined;
let afterStart: (() => void)[] = [];

function runAfterStart(): void {
  startScreenDone = true;
  clearTimeout(startWaitTimer);
  const waiting = afterStart;
  afterStart = [];
  for (const fn of waiting) fn();
}

/**
 * Marks `START_SCREEN_DRAWN` once per page load, after the frame that shows what is on screen now
 * has been drawn, then runs the work held back for it. Always on: it costs one mark per start.
 */
export function markStartScreenDrawn(): void {
  if (startScreenMarked) return;
  startScreenMarked = true;
  afterNextPaint(() => {
    try {
      performance.mark(START_SCREEN_DRAWN);
    } catch {
      // The performance timeline is a diagnostic; it never stops a start.
    }
    runAfterStart();
  });
}

/**
 * Runs `fn` once the start screen is drawn, for work the first screen does not need; on a page
 * that draws none (a screen opened straight at its address), after `START_SCREEN_WAIT_MS`.
 */
export function afterStartScreenDrawn(fn: () => void): void {
  if (startScreenDone) {
    fn();
    return;
  }
  afterStart.push(fn);
  startWaitTimer ??= setTimeout(runAfterStart, START_SCREEN_WAIT_MS);
}
