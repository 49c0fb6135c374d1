// What a terminal made while the data server was away and must still write there: kept in the
// device's own store (which outlives a reload and a restart, as page storage does not) until
// the server has it, and delivered now, at each sign-in and each time the server answers again.
import { useUserStore } from "./access/userStore";
import { sqlStorageService, type DeviceStore } from "./sqlStorage";
import { onAnswered, useConnectionStore } from "./sync/connection";

export interface DeviceOutbox<T extends { id: string }> {
  /** Kept until delivered; `replace` puts a newer copy in the place of one kept by its id. */
  keep(entry: T, options?: { replace?: boolean }): Promise<void>;
  drop(id: string): Promise<void>;
  waiting(): readonly T[];
  /**
   * Offers each entry once, in the order kept; `deliver` answers whether it is done with
   * (written, or given up on). One run at a time: a call during a run has one more follow it.
   */
  deliverEach(deliver: (entry: T) => Promise<boolean>): Promise<void>;
  /** For tests: an empty list, read again from the given device store. */
  reset(store?: DeviceStore): void;
}

export function deviceOutbox<T extends { id: string }>(key: string): DeviceOutbox<T> {
  let waiting: T[] = [];
  let device: DeviceStore = sqlStorageService;
  let loading: Promise<void> | null = null;
  let delivering: Promise<void> | null = null;
  let again = false;
  /** Writes of the kept list, one after the other, so an older list never lands last. */
  let saving: Promise<void> = Promise.resolve();

  function save(): Promise<void> {
    const list = waiting.slice();
    const store = device;
    saving = saving.then(() =>
      list.length > 0 ? store.setItem(key, list) : store.removeItem(key),
    );
    return saving;
  }

  /** What was kept before this page loaded, added to what was kept since. */
  function load(): Promise<void> {
    loading ??= (async () => {
      const kept = await device.getItem<T[]>(key);
      if (!Array.isArray(kept)) return;
      const known = new Set(waiting.map((e) => e.id));
      waiting = [
        ...kept.filter((e) => e && typeof e.id === "string" && !known.has(e.id)),
        ...waiting,
      ];
    })();
    return loading;
  }

  return {
    async keep(entry, { replace = false } = {}) {
      await load();
      const at = waiting.findIndex((e) => e.id === entry.id);
      if (at >= 0 && !replace) return saving;
      if (at >= 0) waiting[at] = entry;
      else waiting.push(entry);
      return save();
    },
    async drop(id) {
      await load();
      if (!waiting.some((e) => e.id === id)) return;
      waiting = waiting.filter((e) => e.id !== id);
      return save();
    },
    waiting: () => waiting,
    deliverEach(deliver) {
      // Asked again while a run goes (it may have started before the server answered): one
      // more run follows it.
      if (delivering) {
        again = true;
        return delivering;
      }
      const run = (async () => {
        await load();
        do {
          again = false;
          for (const entry of waiting.slice())
            if (await deliver(entry)) waiting = waiting.filter((e) => e.id !== entry.id);
          await save();
        } while (again && waiting.length > 0);
      })().finally(() => {
        delivering = null;
      });
      delivering = run;
      return run;
    },
    reset(store = sqlStorageService) {
      waiting = [];
      device = store;
      loading = null;
      delivering = null;
      again = false;
      saving = Promise.resolve();
    },
  };
}

/**
 * Runs `deliver` now, at each sign-in and each time the data server answers again (after a
 * probe that went unanswered, or the first of a session).
 */
export function deliverWhenReachable(deliver: () => unknown): () => void {
  const maybe = () => {
    if (useConnectionStore.getState().online && useUserStore.getState().currentUser) void deliver();
  };
  maybe();
  const stopBack = onAnswered(maybe);
  const stopUser = useUserStore.subscribe((now, before) => {
    if (now.currentUser && !before.currentUser) maybe();
  });
  return () => {
    stopBack();
    stopUser();
  };
}
