import { parseNumberText } from "../../ui";

// The amounts a cashier types into the shift dialog, read once for the page and the server alike:
// the server refuses what this refuses, and the page says so before it asks.

export type AmountReading =
  { ok: true; value: number } | { ok: false; error: "required" | "invalid" | "negative" | "zero" };

/** A typed amount: empty, unreadable or negative is refused; zero too where `positive`. */
export function readShiftAmount(entry: string, positive = false): AmountReading {
  if (entry.trim() === "") return { ok: false, error: "required" };
  const value = parseNumberText(entry);
  if (value === null || !Number.isFinite(value)) return { ok: false, error: "invalid" };
  if (value < 0) return { ok: false, error: "negative" };
  const cents = Math.round(value * 100) / 100;
  if (positive && cents === 0) return { ok: false, error: "zero" };
  return { ok: true, value: cents };
}

/** Counted minus expected, exact to the cent. */
export function shiftDifference(counted: number, expected: number): number {
  return (Math.round(counted * 100) - Math.round(expected * 100)) / 100;
}

/** A short count shows red; an exact or over count green. */
export function differenceTone(difference: number): "success" | "destructive" {
  return difference < 0 ? "destructive" : "success";
}
