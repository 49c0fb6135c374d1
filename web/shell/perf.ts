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
}

/** The page-timeline mark of the first screen a person can use; the start-up bench reads it. */
export const START_SCREEN_DRAWN = "quenzo:start-screen-drawn";
let startScreenMarked = false;

/**
 * Marks `START_SCREEN_DRAWN` once per page load, after the frame that shows what is on screen now
 * has been drawn (a task after that frame's callbacks). Always on: it costs one mark per start.
 */
export function markStartScreenDrawn(): void {
  if (startScreenMarked || typeof requestAnimationFrame !== "function") return;
  startScreenMarked = true;
  requestAnimationFrame(() =>
    setTimeout(() => {
      try {
        performance.mark(START_SCREEN_DRAWN);
      } catch {
        // The performance timeline is a diagnostic; it never stops a start.
      }
    }, 0),
  );
}
