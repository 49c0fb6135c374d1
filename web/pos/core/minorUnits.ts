// Money arithmetic in integer minor units (cents). Every figure of an order
// goes through these so that the cart, the saved order and the receipt agree.

import { num } from "../../shell/recordFields";

/** An amount as callers hand it over: possibly missing or not a number. */
export type MoneyInput = number | string | null | undefined;

export const DEFAULT_DECIMALS = 2;

/**
 * Nearest integer, halves towards positive infinity, after cutting the value to
 * 15 significant digits so binary noise (100.49999… for 1.005 × 100) does not
 * decide the rounding.
 */
export function roundHalfUp(value: number): number {
  if (!Number.isFinite(value)) return 0;
  return Math.round(Number(value.toPrecision(15)));
}

/** A finite number, or 0 for anything that is not one: the record reader's `num`. */
export const numberOrZero = num;

export function toMinor(value: unknown, decimals: number = DEFAULT_DECIMALS): number {
  return roundHalfUp(numberOrZero(value) * 10 ** decimals);
}

export function toMajor(minor: number, decimals: number = DEFAULT_DECIMALS): number {
  return minor / 10 ** decimals;
}

/** `rate` percent of a minor amount, rounded half up; a zero or unusable rate gives 0. */
export function percentOfMinor(minor: number, rate: unknown): number {
  const r = numberOrZero(rate);
  if (r === 0) return 0;
  return roundHalfUp((minor * r) / 100);
}

/** A major amount rounded to whole minor units, still in major units (2.345 → 2.35). */
export function roundMajor(value: number, decimals: number = DEFAULT_DECIMALS): number {
  return toMajor(toMinor(value, decimals), decimals);
}
