// The shared stores a screen lists or takes names from. Each load here is quiet: a failure
// leaves the store as it was, and the screen shows what it has (an id in place of a name).
// The stores live on the floors above, so the app room hands their loads in
// (`registerStoreLoads`, in app/syncRegistrations.ts) before the first screen asks.

export type StoreName = "customers" | "orders" | "payments" | "registers" | "users";

export interface StoreLoad {
  load: () => Promise<unknown>;
  /** How many records the store holds now. */
  held: () => number;
}

let stores: Partial<Record<StoreName, StoreLoad>> = {};

/** Every store's load at once, so that none is forgotten. */
export function registerStoreLoads(loads: Record<StoreName, StoreLoad>): void {
  stores = { ...loads };
}

function start(name: StoreName): void {
  const store = stores[name];
  if (!store) console.debug(`[storeLoads] no load registered for "${name}"`);
  else store.load().catch(() => {});
}

/** Loads each store named again, in turn, without waiting. */
export function reloadStores(...names: StoreName[]): void {
  for (const name of names) start(name);
}

/** Loads each store named that holds nothing yet; one already loaded is kept as it is. */
export function loadMissingStores(...names: StoreName[]): void {
  for (const name of names) if (!stores[name]?.held()) start(name);
}
