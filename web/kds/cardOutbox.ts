// Kitchen cards a till could not write while the data server was away, although a printer
// already printed their lines: written, with the id they were made with, once it answers again.
// They are kept in the device's own store until the server has them.
import { deliverWhenReachable, deviceOutbox } from "../shell/deviceOutbox";
import type { DeviceStore } from "../shell/sqlStorage";
import type { DispatchLine } from "./kitchenDispatch";
import { kitchenDispatchesApi } from "./kitchenDispatchesApi";
import { useKitchenDispatchStore, type DispatchOrderInfo } from "./useKitchenDispatchStore";

export const WAITING_CARDS_KEY = "kitchen_cards_waiting";

interface WaitingCard {
  id: string;
  lines: DispatchLine[];
  info: DispatchOrderInfo;
}

const outbox = deviceOutbox<WaitingCard>(WAITING_CARDS_KEY);

export function keepCardForLater(
  id: string,
  lines: DispatchLine[],
  info: DispatchOrderInfo,
): Promise<void> {
  if (lines.length === 0) return Promise.resolve();
  return outbox.keep({ id, lines, info });
}

export const waitingCards = outbox.waiting;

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
  return outbox.deliverEach(async (card) => {
    const id = await useKitchenDispatchStore
      .getState()
      .createDispatch(card.lines, card.info, card.id);
    return id !== null || (await alreadyWritten(card));
  });
}

/**
 * Delivers the kept cards now (those of an earlier page, a reload during an outage), at each
 * sign-in and each time the data server answers again; `first` (the kept orders the cards
 * name) before them.
 */
export function installCardOutbox(first: () => Promise<void> = async () => {}): () => void {
  return deliverWhenReachable(async () => {
    await first().catch((error) => console.error("[Kitchen] Kept orders not delivered:", error));
    await deliverWaitingCards();
  });
}

/** For tests: an empty list, read again from the given device store. */
export function clearWaitingCards(store?: DeviceStore) {
  outbox.reset(store);
}
