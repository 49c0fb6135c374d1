import { createStore, useStore, type StoreApi } from "zustand";

/**
 * The till's chosen category, held in a store of its own rather than passed down as a prop: a
 * switch then redraws the chip it leaves, the chip it picks and the grid, not every chip of a bar
 * that may hold hundreds.
 */
export type CategoryChoice = StoreApi<{ chosen: string }>;

export const createCategoryChoice = (initial: string): CategoryChoice =>
  createStore(() => ({ chosen: initial }));

export const useChosenCategory = (choice: CategoryChoice): string =>
  useStore(choice, (s) => s.chosen);

/** Whether `id` is the chosen category; a chip wakes only when this answer changes. */
export const useIsChosen = (choice: CategoryChoice, id: string): boolean =>
  useStore(choice, (s) => s.chosen === id);

/** Whether `id` is the chosen category now, read once, for a chip that follows it by itself. */
export const isChosenNow = (choice: CategoryChoice, id: string): boolean =>
  choice.getState().chosen === id;

type Follower = (chosen: boolean) => void;

// Per store, the followers of each category: a switch tells the two categories it concerns,
// not every chip of the bar.
const followersOf = new WeakMap<CategoryChoice, Map<string, Set<Follower>>>();

function followers(choice: CategoryChoice): Map<string, Set<Follower>> {
  let byId = followersOf.get(choice);
  if (!byId) {
    const made = new Map<string, Set<Follower>>();
    choice.subscribe((now, before) => {
      if (now.chosen === before.chosen) return;
      made.get(before.chosen)?.forEach((follow) => follow(false));
      made.get(now.chosen)?.forEach((follow) => follow(true));
    });
    followersOf.set(choice, made);
    byId = made;
  }
  return byId;
}

/**
 * Calls `follow` each time `id` becomes or stops being the chosen category; answers how to stop.
 * The call comes from the switch itself, so what it changes is drawn in the same frame.
 */
export function followChosen(choice: CategoryChoice, id: string, follow: Follower): () => void {
  const byId = followers(choice);
  const own = byId.get(id) ?? new Set<Follower>();
  byId.set(id, own);
  own.add(follow);
  return () => {
    own.delete(follow);
    if (own.size === 0 && byId.get(id) === own) byId.delete(id);
  };
}
