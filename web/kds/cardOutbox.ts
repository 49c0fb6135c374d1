// Kitchen cards a till could not write while the data server was away, although a printer
// already printed their lines: written, with the id they were made with, once it answers again.
import type { DispatchLine } from "./kitchenDispatch";
import { useKitchenDispatchStore, type DispatchOrderInfo } from "./useKitchenDispatchStore";

interface WaitingCard {
  id: string;
  lines: DispatchLine[];
  info: DispatchOrderInfo;
}

let waiting: WaitingCard[] = [];
let delivering: Promise<void> | null = null;

export function keepCardForLater(id: string, lines: DispatchLine[], info: DispatchOrderInfo) {
  if (lines.length > 0 && !waiting.some((c) => c.id === id)) waiting.push({ id, lines, info });
}

export function waitingCards(): readonly WaitingCard[] {
  return waiting;
}

/** Writes every waiting card once; one that fails again waits for the next call. */
export function deliverWaitingCards(): Promise<void> {
  if (delivering) return delivering;
  const run = (async () => {
    for (const card of waiting.slice()) {
      const id = await useKitchenDispatchStore
        .getState()
        .createDispatch(card.lines, card.info, card.id);
      if (id !== null) waiting = waiting.filter((c) => c.id !== card.id);
    }
  })().finally(() => {
    delivering = null;
  });
  delivering = run;
  return run;
}

/** For tests. */
export function clearWaitingCards() {
  waiting = [];
}
