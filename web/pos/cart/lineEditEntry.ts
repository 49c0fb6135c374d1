// The line editor's two fields on the pad: a whole quantity and a price.
import type { KeypadKey } from "../../ui/keypadEntry";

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

/** What a save writes: a whole quantity of at least 1, a price of 0 when not a number. */
export function savedLineFigures(quantityText: string, priceText: string) {
  const quantity = Number.parseInt(quantityText, 10);
  const price = Number.parseFloat(priceText);
  return {
    quantity: Number.isFinite(quantity) && quantity > 0 ? quantity : 1,
    basePrice: Number.isFinite(price) ? price : 0,
  };
}
