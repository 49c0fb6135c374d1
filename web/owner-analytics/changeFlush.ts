// Realtime bursts folded into one reload: 600 ms after the last change, and never later than the
// first change after 3 s of continuous changes.
export const QUIET_MS = 600;
export const MAX_WAIT_MS = 3000;

export interface ChangeFlush {
  change(): void;
  cancel(): void;
}

export function changeFlush(flush: () => void, now: () => number = Date.now): ChangeFlush {
  let timer: ReturnType<typeof setTimeout> | null = null;
  let firstAt: number | null = null;
  const run = () => {
    timer = null;
    firstAt = null;
    flush();
  };
  return {
    change() {
      if (firstAt === null) firstAt = now();
      if (timer !== null && now() - firstAt >= MAX_WAIT_MS) {
        clearTimeout(timer);
        run();
        return;
      }
      if (timer !== null) clearTimeout(timer);
      timer = setTimeout(run, QUIET_MS);
    },
    cancel() {
      if (timer !== null) clearTimeout(timer);
      timer = null;
      firstAt = null;
    },
  };
}
