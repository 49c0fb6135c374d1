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
