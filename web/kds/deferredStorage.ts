// Page storage for a store that changes many times a second (a busy kitchen's cards): the
// latest state is written at most once a second, and at once when the page is hidden or left.
// Writing the whole list on every change held the board's thread for longer than a card takes
// to arrive.
import type { PersistStorage, StorageValue } from "zustand/middleware";

const WRITE_DELAY_MS = 1000;

export function deferredStorage<S>(label: string, delayMs = WRITE_DELAY_MS): PersistStorage<S> {
  const pending = new Map<string, StorageValue<S>>();
  let timer: ReturnType<typeof setTimeout> | undefined;

  const flush = () => {
    if (timer !== undefined) clearTimeout(timer);
    timer = undefined;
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
      timer ??= setTimeout(flush, delayMs);
    },
    removeItem(name) {
      pending.delete(name);
      localStorage.removeItem(name);
    },
  };
}
