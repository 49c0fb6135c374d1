// The weight dialog's field: the first key after opening replaces the shown weight.
import type { KeypadKey } from "../../ui/keypadEntry";

export interface WeightEntry {
  text: string;
  /** Set on opening: the next key starts a new number. */
  fresh: boolean;
}

export const WEIGHT_MAX_CHARS = 8;

export function pressWeightKey(entry: WeightEntry, key: KeypadKey): WeightEntry {
  if (key === "clear") return { text: "", fresh: false };
  if (key === "backspace") return { text: entry.text.slice(0, -1), fresh: false };
  const typed = key === "decimal" ? "." : key;
  if (entry.fresh) return { text: typed === "." ? "0." : typed, fresh: false };
  if (typed === "." && entry.text.includes(".")) return entry;
  if (entry.text.length >= WEIGHT_MAX_CHARS) return entry;
  return { text: entry.text + typed, fresh: false };
}

/** The weight a text stands for; 0 for anything that is not a number. */
export function weightOf(text: string): number {
  const value = Number.parseFloat(text);
  return Number.isFinite(value) ? value : 0;
}
