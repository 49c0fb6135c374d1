// The retail till resolves scans against an index of the whole catalogue read once; it follows
// the back office's writes, so a price changed or a product added on another terminal sells at
// once instead of answering "No match" or being refused until the app is reloaded. Each change
// heard is applied to the index from the record the event carries: a sale on another till,
// which only moves a variant's stock, costs its event and no request. The whole index is read
// again only when changes may have gone unheard (the stream dropped and came back) or when a
// burst is too large to apply one by one (an import).
import type { RecordSubscription } from "pocketbase";
import { pb } from "../../shell/pb";
import { onRealtimeReconnect } from "../../shell/sync/realtimeReconnect";
import { quietRefresh } from "../../shell/sync/quietRefresh";
import { safeUnsubscribe } from "../../shell/sync/safeUnsubscribe";
import {
  CATALOG_COLLECTIONS,
  type CatalogChange,
  type CatalogCollection,
} from "../catalogIndexChanges";
import { useCatalogStore } from "../useCatalogStore";

/** A burst of changes is applied at once, after this long without another. */
export const RETAIL_CATALOG_DELAY_MS = 300;
/** How long the till waits for the streams to open before it loads the catalogue anyway. */
export const RETAIL_CATALOG_FOLLOW_WAIT_MS = 2000;
/** A burst larger than this is an import: one reload costs less than applying each change. */
export const RETAIL_CATALOG_IMPORT_CHANGES = 500;

type ChangeEvent = Pick<RecordSubscription<Record<string, unknown>>, "action" | "record">;

/** Opens a realtime subscription to every change of one collection. */
export type SubscribeChanges = (
  collection: CatalogCollection,
  onChange: (event: ChangeEvent) => void,
) => Promise<() => unknown>;

const subscribeChanges: SubscribeChanges = (collection, onChange) =>
  pb.collection(collection).subscribe("*", onChange);

export async function followRetailCatalog(
  subscribe: SubscribeChanges = subscribeChanges,
): Promise<() => void> {
  let stopped = false;
  let heard: CatalogChange[] = [];
  let reload = false;
  const quiet = quietRefresh(
    async () => {
      const changes = heard;
      heard = [];
      const store = useCatalogStore.getState();
      // A reload asked for now holds every change heard so far.
      if (reload || changes.length > RETAIL_CATALOG_IMPORT_CHANGES) {
        reload = false;
        await store.refreshIndex();
      } else store.applyIndexChanges(changes);
    },
    RETAIL_CATALOG_DELAY_MS,
    (error) => console.warn("[Retail till] Catalogue update failed:", error),
  );
  const stopReconnect = onRealtimeReconnect(() => {
    if (stopped) return;
    reload = true;
    quiet.request();
  });
  let allOpen = true;
  const stops = await Promise.all(
    CATALOG_COLLECTIONS.map((collection) =>
      subscribe(collection, ({ action, record }) => {
        if (stopped) return;
        heard.push({ collection, action, record });
        quiet.request();
      })
        .then((stop) => safeUnsubscribe(stop))
        .catch((error) => {
          console.warn(`[Retail till] Live ${collection} changes unavailable:`, error);
          allOpen = false;
          return () => {};
        }),
    ),
  );
  // Without every stream the index cannot be said to hear every change.
  const unfollow = allOpen ? useCatalogStore.getState().followIndex() : () => {};
  return () => {
    stopped = true;
    quiet.cancel();
    stopReconnect();
    unfollow();
    stops.forEach((stop) => stop());
  };
}

/**
 * The till's catalogue: followed first, then loaded, so the index is asked for once its changes
 * are heard and none made meanwhile is missed; streams slow to open do not hold the till back
 * (the index is loaded again once they are open). Answers what ends the following.
 */
export function openRetailCatalog(subscribe?: SubscribeChanges): () => void {
  let stopFollowing: (() => void) | null = null;
  let left = false;
  const following = followRetailCatalog(subscribe).then((stop) =>
    left ? stop() : (stopFollowing = stop),
  );
  const waited = new Promise((resolve) => setTimeout(resolve, RETAIL_CATALOG_FOLLOW_WAIT_MS));
  void Promise.race([following, waited]).then(async () => {
    if (left) return;
    const catalog = useCatalogStore.getState();
    await catalog.load();
    if (useCatalogStore.getState().indexStale) await useCatalogStore.getState().refreshIndex();
  });
  return () => {
    left = true;
    stopFollowing?.();
  };
}
