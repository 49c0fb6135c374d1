import { localeTag } from "../format";

export type DecimalSeparator = "." | ",";

/** The decimal separator the number formatters write for a language: a comma or a point. */
export function decimalSeparatorOf(language: string): DecimalSeparator {
  const parts = new Intl.NumberFormat(localeTag(language)).formatToParts(1.5);
  return parts.find((p) => p.type === "decimal")?.value === "," ? "," : ".";
}

export type NumberRules = {
  /** Digits allowed after the separator; 0 makes the entry a whole number. */
  decimals: number;
  allowNegative?: boolean;
};

// Arabic-Indic and Persian digits, as an Arabic keyboard types them.
const EASTERN_DIGITS = /[\u0660-\u0669\u06F0-\u06F9]/g;
const easternToLatin = (text: string) =>
  text.replace(EASTERN_DIGITS, (d) => String(d.charCodeAt(0) & 0xf));

/** The text with Latin digits, the Arabic decimal mark as a point and no spaces. */
function normalise(text: string): string {
  return easternToLatin(text)
    .replace(/\u066B/g, ".")
    .replace(/\u066C/g, ",")
    .replace(/[\s\u00A0\u202F]/g, "");
}

/**
 * Whether a text is an entry still being typed: digits, at most one separator (comma or point)
 * with at most `decimals` digits after it, and a leading minus when negatives are allowed.
 * "", "-", "12," and ",5" are drafts; "1,2,3" and "1.234" with two decimals are not.
 */
export function isNumberDraft(text: string, rules: NumberRules): boolean {
  const sign = rules.allowNegative ? "-?" : "";
  const fraction = rules.decimals > 0 ? `([.,]\\d{0,${rules.decimals}})?` : "";
  return new RegExp(`^${sign}\\d*${fraction}$`).test(normalise(text));
}

/**
 * The number a typed or pasted text means, or null for an empty or unreadable one. A comma and a
 * point both read as the decimal separator; when both appear, the last one is the separator and
 * the others group thousands ("1.234,5" and "1,234.5" are 1234.5).
 */
export function parseNumberText(text: string): number | null {
  let t = normalise(text);
  if (t === "" || t === "-") return null;
  const last = Math.max(t.lastIndexOf(","), t.lastIndexOf("."));
  if (last >= 0) {
    const whole = t.slice(0, last).replace(/[.,]/g, "");
    t = `${whole}.${t.slice(last + 1)}`;
  }
  if (!/^-?(\d+\.?\d*|\.\d+)$/.test(t)) return null;
  const value = Number(t);
  return Number.isFinite(value) ? value : null;
}

export type NumberEntryError = "required" | "invalid" | "negative" | "decimals" | "zero";
export type NumberReading = { ok: true; value: number } | { ok: false; error: NumberEntryError };

/**
 * A finished entry read strictly, the one reading every amount, price and quantity field shares:
 * a text with letters or stray signs ("1o0", "1o.3S") is not a number, a minus where the field
 * takes none is refused, and more digits after the separator than the field keeps are refused
 * rather than rounded away, so what is stored is what was typed.
 */
export function readNumberEntry(
  text: string,
  { decimals, allowNegative = false, positive = false }: NumberRules & { positive?: boolean },
): NumberReading {
  const t = normalise(text);
  if (t === "") return { ok: false, error: "required" };
  if (t.startsWith("-") && !allowNegative) return { ok: false, error: "negative" };
  const value = parseNumberText(text);
  if (value === null) return { ok: false, error: "invalid" };
  if (value < 0 && !allowNegative) return { ok: false, error: "negative" };
  const factor = 10 ** decimals;
  if (Math.round(value * factor) / factor !== value) return { ok: false, error: "decimals" };
  if (positive && value <= 0) return { ok: false, error: "zero" };
  return { ok: true, value };
}

/** Why a typed text is refused, for the message under its field; null when empty or readable. */
export function entryProblem(
  text: string,
  rules: NumberRules & { positive?: boolean },
): Extract<NumberReading, { ok: false }> | null {
  if (normalise(text) === "") return null;
  const reading = readNumberEntry(text, rules);
  return reading.ok ? null : reading;
}

/** A number as the field shows it: the language's separator, no trailing zeros. */
export function formatNumberDraft(value: number | null, separator: DecimalSeparator): string {
  if (value === null || !Number.isFinite(value)) return "";
  return String(value).replace(".", separator);
}

/** The value a finished entry settles on: rounded to the decimals and kept within the bounds. */
export function settleNumber(
  value: number | null,
  { decimals, min, max }: { decimals: number; min?: number; max?: number },
): number | null {
  if (value === null) return null;
  const factor = 10 ** decimals;
  let out = Math.round(value * factor) / factor;
  if (min !== undefined) out = Math.max(min, out);
  if (max !== undefined) out = Math.min(max, out);
  return out;
}
