import {
  endOfDay,
  endOfMonth,
  isSameDay,
  startOfDay,
  startOfMonth,
  startOfWeek,
  subDays,
  subMonths,
} from "date-fns";

export { subMonths } from "date-fns";

export type DateRange = { from?: Date; to?: Date };

export type PresetKey =
  | "today"
  | "yesterday"
  | "last_7_days"
  | "last_30_days"
  | "this_week"
  | "this_month"
  | "last_month";

export const PRESET_LABELS: Record<PresetKey, string> = {
  today: "Today",
  yesterday: "Yesterday",
  last_7_days: "Last 7 Days",
  last_30_days: "Last 30 Days",
  this_week: "This Week",
  this_month: "This Month",
  last_month: "Last Month",
};

/** The seven presets in their order, computed at `now`; weeks start on Monday. */
export function datePresets(
  now: Date = new Date(),
): { key: PresetKey; range: Required<DateRange> }[] {
  const previousMonth = subMonths(now, 1);
  return [
    { key: "today", range: { from: startOfDay(now), to: endOfDay(now) } },
    {
      key: "yesterday",
      range: { from: startOfDay(subDays(now, 1)), to: endOfDay(subDays(now, 1)) },
    },
    { key: "last_7_days", range: { from: startOfDay(subDays(now, 6)), to: endOfDay(now) } },
    { key: "last_30_days", range: { from: startOfDay(subDays(now, 29)), to: endOfDay(now) } },
    { key: "this_week", range: { from: startOfWeek(now, { weekStartsOn: 1 }), to: endOfDay(now) } },
    { key: "this_month", range: { from: startOfMonth(now), to: endOfDay(now) } },
    {
      key: "last_month",
      range: { from: startOfMonth(previousMonth), to: endOfMonth(previousMonth) },
    },
  ];
}

export function defaultDateRange(now: Date = new Date()): Required<DateRange> {
  return { from: startOfDay(subDays(now, 29)), to: endOfDay(now) };
}

export function todayRange(now: Date = new Date()): Required<DateRange> {
  return { from: startOfDay(now), to: endOfDay(now) };
}

/** The first preset whose days match both ends of the range, compared by calendar day. */
export function activePreset(
  range: DateRange | undefined,
  now: Date = new Date(),
): PresetKey | null {
  if (!range?.from || !range.to) return null;
  const { from, to } = range;
  const hit = datePresets(now).find(
    (p) => isSameDay(p.range.from, from) && isSameDay(p.range.to, to),
  );
  return hit ? hit.key : null;
}
