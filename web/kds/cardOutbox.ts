// Kitchen cards a till could not write while the data server was away, although a printer
// already printed their lines: written, with the id they were made with, once it answers again.
// They are kept in the device's own store (which outlives a reload and a restart, as page
// storage does not) until the server has them.
import { useUserStore } from "../shell/access/userStore";
import { sqlStorageService, type DeviceStore } from "../shell/sqlStorage";
import { onBackOnline, useConnectionStore } from "../shell/sync/connection";
import type { DispatchLine } from "./kitchenDispatch";
import { kitchenDispatchesApi } from "./kitchenDispatchesApi";
import { useKitchenDispatchStore, type DispatchOrderInfo } from "./useKitchenDispatchStore";

export const WAITING_CARDS_KEY = "kitchen_cards_waiting";

interface WaitingCard {
  id: string;
  lines: DispatchLine[];
  info: DispatchOrderInfo;
}

let waiting: WaitingCard[] = [];
let delivering: Promise<void> | null = null;
let device: DeviceStore = sqlStorageService;
let loading: Promise<void> | null = null;
/** Writes of the kept list, one after the other, so an older list never lands last. */
let saving: Promise<void> = Promise.resolve();

function save(): Promise<void> {
  const list = waiting.slice();
  saving = saving.then(() =>
    list.length > 0
      ? device.setItem(WAITING_CARDS_KEY, list)
      : device.removeItem(WAITING_CARDS_KEY),
  );
  return saving;
}

/** The cards kept before this page loaded, added to those kept since. */
function load(): Promise<void> {
  loading ??= (async () => {
    const kept = await device.getItem<WaitingCard[]>(WAITING_CARDS_KEY);
    if (!Array.isArray(kept)) return;
    const known = new Set(waiting.map((c) => c.id));
    waiting = [
      ...kept.filter((c) => c && typeof c.id === "string" && !known.has(c.id)),
      ...waiting,
    ];
  })();
  return loading;
}

export function keepCardForLater(
  id: string,
  lines: DispatchLine[],
  info: DispatchOrderInfo,
): Promise<void> {
  if (lines.length === 0 || waiting.some((c) => c.id === id)) return saving;
  waiting.push({ id, lines, info });
  return load().then(save);
}

export function waitingCards(): readonly WaitingCard[] {
  return waiting;
}

/** Whether the server already holds the card (its create landed, its answer did not). */
async function alreadyWritten(card: WaitingCard): Promise<boolean> {
  if (!card.info.orderId) return false;
  try {
    const cards = await kitchenDispatchesApi.getByOrderId(card.info.orderId);
    return cards.some((c) => c.id === card.id);
  } catch {
    return false;
  }
}

/** Writes every waiting card once; one that fails again waits for the next call. */
export function deliverWaitingCards(): Promise<void> {
  if (delivering) return delivering;
  const run = (async () => {
    await load();
    for (const card of waiting.slice()) {
      const id = await useKitchenDispatchStore
        .getState()
        .createDispatch(card.lines, card.info, card.id);
      if (id !== null || (await alreadyWritten(card)))
        waiting = waiting.filter((c) => c.id !== card.id);
    }
    await save();
  })().finally(() => {
    delivering = null;
  });
  delivering = run;
  return run;
}

/**
 * Delivers the kept cards now (those of an earlier page, a reload during an outage), at each
 * sign-in and each time the data server answers again.
 */
export function installCardOutbox(): () => void {
  const deliver = () => {
    if (useConnectionStore.getState().online && useUserStore.getState().currentUser)
      void deliverWaitingCards();
  };
  deliver();
  const stopBack = onBackOnline(deliver);
  const stopUser = useUserStore.subscribe((now, before) => {
    if (now.currentUser && !before.currentUser) deliver();
  });
  return () => {
    stopBack();
    stopUser();
  };
}

/** For tests: an empty list, read again from the given device store. */
export function clearWaitingCards(store: DeviceStore = sqlStorageService) {
  waiting = [];
  device = store;
  loading = null;
  saving = Promise.resolve();
}
