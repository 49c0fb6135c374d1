// Where the stores of the other areas plug into the sync orchestrator. Each store registers
// itself in its own module when it lands, for instance in the orders store:
//   registerSyncLoad("orders", () => useOrdersStore.getState().syncOrders());
//   registerSubscription("orders", () => useOrdersStore.getState().subscribeToOrders(),
//     "[PocketBaseInit] Orders subscription failed:");
// A data set with no registered load stays idle; nothing here is a placeholder.
import type { SyncKey } from "./syncStatus";

export type Unsubscribe = () => void;

/** The data sets loaded after settings and users, on every terminal. */
export type Tier2Key = Exclude<SyncKey, "settings" | "users">;

export interface SubscriptionEntry {
  name: string;
  open: () => Promise<Unsubscribe>;
  warning: string;
}

/** Online-ordering pieces wired on the server terminal with the link enabled and keyed. */
export interface CloudParticipant {
  name: string;
  /** Awaited before the others are opened (the till's first load of cloud orders). */
  load?: () => Promise<unknown>;
  open?: () => Promise<Unsubscribe>;
  warning: string;
}

export interface CataloguePush {
  pushCatalog: (entity?: string) => Promise<unknown>;
  schedulePush: (entity: string, delayMs?: number) => void;
  /** Schedules a push of each list (products, categories, …) whose cached value changed. */
  watchLists?: (schedulePush: (entity: string) => void) => Unsubscribe;
}

/** Installs a page-wide listener for the life of the orchestrator; answers its removal. */
export type PageListener = () => Unsubscribe;

const tier2 = new Map<Tier2Key, () => Promise<unknown>>();
const subscriptions = new Map<string, SubscriptionEntry>();
const cloud = new Map<string, CloudParticipant>();
const pageListeners = new Map<string, PageListener>();
let cataloguePush: CataloguePush | null = null;

export function registerSyncLoad(key: Tier2Key, load: () => Promise<unknown>): void {
  tier2.set(key, load);
}

export function registerSubscription(
  name: string,
  open: () => Promise<Unsubscribe>,
  warning: string,
): void {
  subscriptions.set(name, { name, open, warning });
}

export function registerCloudParticipant(participant: CloudParticipant): void {
  cloud.set(participant.name, participant);
}

export function registerCataloguePush(push: CataloguePush): void {
  cataloguePush = push;
}

/** Such as the till's save of its live order on focus, or the cash store's recovery. */
export function registerPageListener(name: string, install: PageListener): void {
  pageListeners.set(name, install);
}

export const syncRegistry = {
  tier2: () => [...tier2.entries()],
  subscriptions: () => [...subscriptions.values()],
  cloud: () => [...cloud.values()],
  cataloguePush: () => cataloguePush,
  pageListeners: () => [...pageListeners.values()],
};

/** Empties the registry; for tests. */
export function clearSyncRegistry(): void {
  tier2.clear();
  subscriptions.clear();
  cloud.clear();
  pageListeners.clear();
  cataloguePush = null;
}
