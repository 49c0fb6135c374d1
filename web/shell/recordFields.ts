// Reading data-server values the way every record of every area does.

/** A number stays, a numeric text is converted, anything else reads 0. */
export function num(value: unknown): number {
  if (typeof value === "number") return Number.isFinite(value) ? value : 0;
  if (typeof value === "string" && value.trim() !== "") {
    const n = Number(value);
    return Number.isFinite(n) ? n : 0;
  }
  return 0;
}

export function text(value: unknown): string {
  return typeof value === "string" ? value : "";
}

export function list<T = unknown>(value: unknown): T[] {
  if (Array.isArray(value)) return value as T[];
  if (typeof value === "string" && value.trim().startsWith("[")) {
    try {
      const parsed: unknown = JSON.parse(value);
      return Array.isArray(parsed) ? (parsed as T[]) : [];
    } catch {
      return [];
    }
  }
  return [];
}

export function statusOf(error: unknown): number {
  const status = (error as { status?: unknown })?.status;
  return typeof status === "number" ? status : 0;
}

/** Values placed in filter texts lose quotes and backslashes first. */
export function filterSafe(value: string): string {
  return value.replace(/["'\\]/g, "");
}

/** A stored date text ("2026-03-05 10:00:00.000Z" or ISO) as a date, or nothing. */
export function recordDate(value: unknown): Date | undefined {
  if (value instanceof Date) return Number.isNaN(value.getTime()) ? undefined : value;
  if (typeof value !== "string" || value.trim() === "") return undefined;
  const trimmed = value.trim();
  const date = new Date(trimmed.includes("T") ? trimmed : trimmed.replace(" ", "T"));
  return Number.isNaN(date.getTime()) ? undefined : date;
}

/** An instant as a record's `created` is compared: UTC ISO text with a blank for the "T". */
export function createdBound(date: Date): string {
  return date.toISOString().replace("T", " ");
}

/** A JSON object field, also when stored as text; anything else (unreadable text too) is empty. */
export function jsonObject(value: unknown): Record<string, unknown> {
  if (typeof value === "string") {
    try {
      value = JSON.parse(value);
    } catch {
      return {};
    }
  }
  return value && typeof value === "object" && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : {};
}
