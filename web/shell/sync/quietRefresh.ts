export interface QuietRefresh {
  /** A change arrived: (re)start the quiet period. */
  request(): void;
  /** Drops a pending period and a remembered refresh; a running refresh ends on its own. */
  cancel(): void;
}

/**
 * Folds a burst of changes into one refresh after `quietMs` without a change. Refreshes never
 * overlap: one asked for while another runs is remembered and runs once when it ends.
 */
export function quietRefresh(
  refresh: () => Promise<void>,
  quietMs: number,
  onError: (error: unknown) => void,
): QuietRefresh {
  let timer: ReturnType<typeof setTimeout> | null = null;
  let running = false;
  let again = false;

  async function fire(): Promise<void> {
    timer = null;
    if (running) {
      again = true;
      return;
    }
    running = true;
    try {
      do {
        again = false;
        await refresh().catch(onError);
      } while (again);
    } finally {
      running = false;
    }
  }

  return {
    request() {
      if (timer) clearTimeout(timer);
      timer = setTimeout(() => void fire(), quietMs);
    },
    cancel() {
      if (timer) clearTimeout(timer);
      timer = null;
      again = false;
    },
  };
}
