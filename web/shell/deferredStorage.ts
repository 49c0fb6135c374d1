// Page storage for a store that changes many times a second (a busy kitchen's cards): the
// latest state is written at most once per delay, when the page is next idle, and at once when
// the page is hidden or left. Writing the whole list holds the page's thread for longer than a
// card takes to arrive, so it must neither follow every change nor land between an event and
// its redraw.
import type { PersistStorage, StorageValue } from "zustand/middleware";

const WRITE_DELAY_MS = 1000;
/** The longest a due write waits for an idle moment. */
const IDLE_WAIT_MS = 2000;

export function deferredStorage<S>(label: string, delayMs = WRITE_DELAY_MS): PersistStorage<S> {
  const pending = new Map<string, StorageValue<S>>();
  let timer: ReturnType<typeof setTimeout> | undefined;
  let idle: number | undefined;

  const flush = () => {
    if (timer !== undefined) clearTimeout(timer);
    if (idle !== undefined) cancelIdleCallback(idle);
    timer = undefined;
    idle = undefined;
    for (const [name, value] of pending) {
      try {
        localStorage.setItem(name, JSON.stringify(value));
      } catch (error) {
        console.error(`${label} Failed to keep ${name} in page storage:`, error);
      }
    }
    pending.clear();
  };

  if (typeof window !== "undefined") {
    window.addEventListener("pagehide", flush);
    document.addEventListener("visibilitychange", () => {
      if (document.visibilityState === "hidden") flush();
    });
  }

  return {
    getItem(name) {
      try {
        const text = localStorage.getItem(name);
        return text === null ? null : (JSON.parse(text) as StorageValue<S>);
      } catch (error) {
        console.error(`${label} Failed to read ${name} from page storage:`, error);
        return null;
      }
    },
    setItem(name, value) {
      pending.set(name, value);
      timer ??= setTimeout(() => {
        if (typeof requestIdleCallback !== "function") return flush();
        idle = requestIdleCallback(flush, { timeout: IDLE_WAIT_MS });
      }, delayMs);
    },
    removeItem(name) {
      pending.delete(name);
      localStorage.removeItem(name);
    },
  };
}
