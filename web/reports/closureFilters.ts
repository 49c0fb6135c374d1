// The saved closures' filters, applied to the loaded list without a reload.
import { endOfDay, startOfDay } from "date-fns";
import type { DateRange } from "../format/dateRanges";
import type { Snapshot } from "./zreportSnapshotsApi";

export type DifferenceFilter = "all" | "zero" | "negative" | "positive";

export interface ClosureFilters {
  registerName: string;
  userName: string;
  covered: DateRange | undefined;
  difference: DifferenceFilter;
  min: string;
  max: string;
}

export const NO_CLOSURE_FILTERS: ClosureFilters = {
  registerName: "",
  userName: "",
  covered: undefined,
  difference: "all",
  min: "",
  max: "",
};

const bound = (text: string): number | null => {
  if (text.trim() === "") return null;
  const n = Number(text.replace(",", "."));
  return Number.isFinite(n) ? n : null;
};

export function filterClosures(list: readonly Snapshot[], f: ClosureFilters): Snapshot[] {
  const min = bound(f.min);
  const max = bound(f.max);
  return list.filter((s) => {
    if (f.registerName && s.registerName !== f.registerName) return false;
    if (f.userName && s.userName !== f.userName) return false;
    if (f.covered?.from) {
      const at = new Date(s.reportFrom).getTime();
      const first = startOfDay(f.covered.from).getTime();
      const last = endOfDay(f.covered.to ?? f.covered.from).getTime();
      if (!Number.isFinite(at) || at < first || at > last) return false;
    }
    const d = s.difference;
    if (f.difference === "zero" && d !== 0) return false;
    if (f.difference === "negative" && !(d < 0)) return false;
    if (f.difference === "positive" && !(d > 0)) return false;
    if (min !== null && d < min) return false;
    if (max !== null && d > max) return false;
    return true;
  });
}

/** The distinct non-empty values of a field, sorted. */
export function distinct(list: readonly Snapshot[], pick: (s: Snapshot) => string): string[] {
  return [...new Set(list.map(pick).filter(Boolean))].sort();
}
