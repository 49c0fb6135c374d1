export type KeypadKey =
  "0" | "1" | "2" | "3" | "4" | "5" | "6" | "7" | "8" | "9" | "decimal" | "backspace" | "clear";

export type KeypadMode =
  /** Digits only, at most `maxLength` of them (8 by default). */
  | { kind: "pin"; maxLength?: number }
  /** A positive amount: one separator, at most `decimals` digits after it, no leading zeros. */
  | { kind: "amount"; decimals?: number };

export const PIN_MAX_LENGTH = 8;

/**
 * The entry after one key. Amounts are kept with a point whatever separator the pad shows;
 * a key that would break the rules leaves the entry as it was.
 */
export function pressKey(entry: string, key: KeypadKey, mode: KeypadMode): string {
  if (key === "clear") return "";
  if (key === "backspace") return entry.slice(0, -1);
  if (mode.kind === "pin") {
    if (key === "decimal") return entry;
    return entry.length < (mode.maxLength ?? PIN_MAX_LENGTH) ? entry + key : entry;
  }
  const decimals = mode.decimals ?? 2;
  const point = entry.indexOf(".");
  if (key === "decimal") {
    if (decimals === 0 || point >= 0) return entry;
    return (entry === "" ? "0" : entry) + ".";
  }
  if (point >= 0) return entry.length - point - 1 < decimals ? entry + key : entry;
  return entry === "0" ? key : entry + key;
}

const KEYBOARD: Record<string, KeypadKey> = {
  Backspace: "backspace",
  Delete: "clear",
  Escape: "clear",
  ".": "decimal",
  ",": "decimal",
};

/** The pad key a physical key press stands for, or null. */
export function keypadKeyOf(key: string): KeypadKey | null {
  if (/^[0-9]$/.test(key)) return key as KeypadKey;
  return KEYBOARD[key] ?? null;
}
