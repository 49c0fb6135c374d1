// Which cards wear the new-ticket highlight. Held outside the board's React state so that a
// card lighting up or going dark redraws that card alone, and not every card on the board.
import { createStore, useStore, type StoreApi } from "zustand";

export type Highlights = StoreApi<{ ids: ReadonlySet<string> }>;

export const createHighlights = (): Highlights => createStore(() => ({ ids: new Set<string>() }));

export function highlight(store: Highlights, id: string): void {
  store.setState((s) => ({ ids: new Set(s.ids).add(id) }));
}

export function unhighlight(store: Highlights, id: string): void {
  const { ids } = store.getState();
  if (!ids.has(id)) return;
  const next = new Set(ids);
  next.delete(id);
  store.setState({ ids: next });
}

export const useHighlighted = (store: Highlights, id: string): boolean =>
  useStore(store, (s) => s.ids.has(id));
