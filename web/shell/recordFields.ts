// How the API modules read record fields and write filter values, one way for all.

/** Quotes and backslashes never reach a filter text. */
export function filterValue(value: unknown): string {
  return String(value ?? "").replace(/["'\\]/g, "");
}

/** An instant as a record's `created` is compared: UTC ISO text with a blank for the "T". */
export function createdBound(date: Date): string {
  return date.toISOString().replace("T", " ");
}

/** A stored date text ("2026-03-05 10:00:00.000Z" or ISO) as a date, or nothing. */
export function recordDate(value: unknown): Date | undefined {
  if (value instanceof Date) return Number.isNaN(value.getTime()) ? undefined : value;
  if (typeof value !== "string" || value.trim() === "") return undefined;
  const text = value.trim();
  const date = new Date(text.includes("T") ? text : text.replace(" ", "T"));
  return Number.isNaN(date.getTime()) ? undefined : date;
}

/** A record field as text: empty for a missing value. */
export function recordText(value: unknown): string {
  return value === null || value === undefined ? "" : String(value);
}

/** A JSON list field, also when an older writer stored it as text; anything else is empty. */
export function jsonList<T>(value: unknown): T[] {
  if (typeof value === "string") {
    try {
      value = JSON.parse(value);
    } catch {
      return [];
    }
  }
  return Array.isArray(value) ? (value as T[]) : [];
}
