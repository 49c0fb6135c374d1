// Keeps a store's copy of some collections following other terminals' writes: any change to
// one of them reloads the copy, once per burst of changes, and never two reloads at once (a
// change heard while a reload runs reloads again after it, so the last answer is the newest).
import { pb } from "../pb";
import { quietRefresh } from "./quietRefresh";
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
  let stopped = false;
  const quiet = quietRefresh(
    async () => {
      await reload();
    },
    delayMs,
    (error) => console.warn(`[${label}] Reload failed:`, error),
  );
  const changed = () => {
    if (!stopped) quiet.request();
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
    quiet.cancel();
    stops.forEach((stop) => stop());
  };
}
