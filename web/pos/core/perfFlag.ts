const STORAGE_KEY = "quenzo_perf_flags";

let flags: Record<string, unknown> | null = null;

function readFlags(): Record<string, unknown> {
  try {
    const text = globalThis.localStorage?.getItem(STORAGE_KEY);
    const parsed: unknown = text ? JSON.parse(text) : {};
    return parsed && typeof parsed === "object" && !Array.isArray(parsed)
      ? (parsed as Record<string, unknown>)
      : {};
  } catch {
    return {};
  }
}

/**
 * A performance switch (`debouncePersist`, `deferPromoSync`, `backgroundPrint`).
 * The stored flags are read once per page load, so a switch set in page
 * storage lasts one run.
 */
export function perfFlag(name: string, fallback = true): boolean {
  flags ??= readFlags();
  return Object.hasOwn(flags, name) ? Boolean(flags[name]) : fallback;
}
