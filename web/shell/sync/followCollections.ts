// Keeps a store's copy of some collections following other terminals' writes: any change to
// one of them reloads the copy, once per burst of changes, and never two reloads at once (a
// change heard while a reload runs reloads again after it, so the last answer is the newest).
import { pb } from "../pb";
import { safeUnsubscribe } from "./safeUnsubscribe";

/** Opens a realtime subscription to every change of one collection. */
export type SubscribeAll = (collection: string, onChange: () => void) => Promise<() => unknown>;

const subscribeAll: SubscribeAll = (collection, onChange) =>
  pb.collection(collection).subscribe("*", onChange);

export interface FollowOptions {
  /** How long the changes must stop before the reload runs. */
  delayMs: number;
  /** Names the follower in the console's warnings. */
  label: string;
  subscribe?: SubscribeAll;
}

export async function followCollections(
  collections: readonly string[],
  reload: () => Promise<unknown>,
  { delayMs, label, subscribe = subscribeAll }: FollowOptions,
): Promise<() => void> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  let running = false;
  let again = false;
  let stopped = false;

  const run = async () => {
    if (running) {
      again = true;
      return;
    }
    running = true;
    try {
      do {
        again = false;
        await reload().catch((error) => console.warn(`[${label}] Reload failed:`, error));
      } while (again && !stopped);
    } finally {
      running = false;
    }
  };
  const changed = () => {
    if (stopped) return;
    clearTimeout(timer);
    timer = setTimeout(() => void run(), delayMs);
  };
  const stops = await Promise.all(
    collections.map((name) =>
      subscribe(name, changed)
        .then((stop) => safeUnsubscribe(stop))
        .catch((error) => {
          console.warn(`[${label}] Live ${name} changes unavailable:`, error);
          return () => {};
        }),
    ),
  );
  return () => {
    stopped = true;
    clearTimeout(timer);
    stops.forEach((stop) => stop());
  };
}
