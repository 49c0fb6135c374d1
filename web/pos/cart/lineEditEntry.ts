// The line editor's two fields on the pad: a whole quantity and a price.
import type { KeypadKey } from "../../ui/keypadEntry";
import { readNumberEntry, type NumberReading } from "../../ui/numberEntry";

export type LineField = "quantity" | "price";

export interface FieldEntry {
  text: string;
  /** Set when the field is chosen: the next key starts a new number. */
  fresh: boolean;
}

export function pressLineKey(field: LineField, entry: FieldEntry, key: KeypadKey): FieldEntry {
  if (key === "backspace" || key === "clear") {
    const text = key === "backspace" && entry.text.length > 1 ? entry.text.slice(0, -1) : "0";
    return { text, fresh: false };
  }
  const typed = key === "decimal" ? "." : key;
  if (field === "quantity") {
    if (typed === ".") return entry;
    if (entry.fresh || entry.text === "0") return { text: typed, fresh: false };
    return { text: entry.text + typed, fresh: false };
  }
  if (entry.fresh) return { text: typed === "." ? "0." : typed, fresh: false };
  if (entry.text === "0" && typed !== ".") return { text: typed, fresh: false };
  if (typed === "." && entry.text.includes(".")) return { ...entry, fresh: false };
  return { text: entry.text + typed, fresh: false };
}

export type LineFigures =
  | { ok: true; quantity: number; basePrice: number }
  | { ok: false; field: LineField; reading: Extract<NumberReading, { ok: false }> };

/**
 * What a save writes: a whole quantity above 0 and a price of 0 or more. A quantity of 0 or a
 * price that is no number is refused with its field rather than saved as 1 or 0: taking a line
 * off is the remove button's job.
 */
export function savedLineFigures(quantityText: string, priceText: string): LineFigures {
  const quantity = readNumberEntry(quantityText, { decimals: 0, positive: true });
  if (!quantity.ok) return { ok: false, field: "quantity", reading: quantity };
  const price = readNumberEntry(priceText, { decimals: 2 });
  if (!price.ok) return { ok: false, field: "price", reading: price };
  return { ok: true, quantity: quantity.value, basePrice: price.value };
}
