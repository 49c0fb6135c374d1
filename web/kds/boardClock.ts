// One one-second clock for a whole board. A card reads from it only what it shows
// (its elapsed text, its colour, whether a line still fades), so a tick redraws only those
// and not every card of the board.
import { useRef, useSyncExternalStore } from "react";

const TICK_MS = 1000;

const listeners = new Set<() => void>();
let timer: ReturnType<typeof setInterval> | undefined;
let now = Date.now();

function tick() {
  now = Date.now();
  for (const listener of listeners) listener();
}

/** Calls `listener` at every tick until the answered function is called. */
export function subscribeClock(listener: () => void): () => void {
  listeners.add(listener);
  if (timer === undefined) {
    now = Date.now();
    timer = setInterval(tick, TICK_MS);
  }
  return () => {
    listeners.delete(listener);
    if (listeners.size > 0 || timer === undefined) return;
    clearInterval(timer);
    timer = undefined;
  };
}

/** The clock's time; read afresh while nothing listens, so a board opening starts on time. */
export function clockNow(): number {
  if (timer === undefined) now = Date.now();
  return now;
}

const stayStill = () => () => {};

/**
 * `select(now)`, drawn again only when it changes (by `equal`, identity unless told): a value
 * that stays the same from one tick to the next costs its component nothing. While `live` is
 * false the value is read at each draw but the tick does not ask for it.
 */
export function useClock<T>(
  select: (now: number) => T,
  equal: (a: T, b: T) => boolean = Object.is,
  live = true,
) {
  const last = useRef<{ value: T } | null>(null);
  const snapshot = () => {
    const value = select(clockNow());
    if (last.current && equal(last.current.value, value)) return last.current.value;
    last.current = { value };
    return value;
  };
  return useSyncExternalStore(live ? subscribeClock : stayStill, snapshot);
}
