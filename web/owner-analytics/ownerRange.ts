// The owner analytics page's range: days from a calendar, quarter-hour start times and the same
// end times plus "23:59"; the end takes its whole last minute.
import { isSameDay } from "date-fns";
import { fmtDate } from "../format/dateLocale";
import { datePresets, type DateRange, type PresetKey } from "../format/dateRanges";
import type { Translate } from "../i18n/translation";

export const DEFAULT_START = "00:00";
export const DEFAULT_END = "23:59";

export const START_TIMES: readonly string[] = Array.from({ length: 96 }, (_, i) => {
  const h = String(Math.floor(i / 4)).padStart(2, "0");
  return `${h}:${String((i % 4) * 15).padStart(2, "0")}`;
});
export const END_TIMES: readonly string[] = [...START_TIMES, DEFAULT_END];

/** The five presets of the page, in their order. */
export const OWNER_PRESETS: readonly PresetKey[] = [
  "today",
  "yesterday",
  "last_7_days",
  "this_week",
  "this_month",
];

const PRESET_FALLBACK: Record<string, string> = {
  today: "Today",
  yesterday: "Yesterday",
  last_7_days: "Last 7 Days",
  this_week: "This Week",
  this_month: "This Month",
};

export const presetLabel = (key: PresetKey, t: Translate) =>
  t(`inventory.range.${key}`, PRESET_FALLBACK[key]);

export function ownerPresets(now: Date = new Date()) {
  return datePresets(now).filter((p) => OWNER_PRESETS.includes(p.key));
}

function at(day: Date, time: string, endOfMinute: boolean): Date {
  const [h, m] = time.split(":").map(Number);
  const d = new Date(day);
  d.setHours(h, m, endOfMinute ? 59 : 0, endOfMinute ? 999 : 0);
  return d;
}

/** The range in use, or null when the start lies after the end. */
export function ownerRange(
  days: DateRange | undefined,
  startTime: string,
  endTime: string,
  now: Date = new Date(),
): { start: Date; end: Date } | null {
  const first = days?.from ?? now;
  const last = days?.to ?? days?.from ?? now;
  const start = at(first, startTime || DEFAULT_START, false);
  const end = at(last, endTime || DEFAULT_END, true);
  return start > end ? null : { start, end };
}

/** The date button's text: a preset's label, else the days and, when changed, the times. */
export function rangeButtonLabel(
  days: DateRange | undefined,
  startTime: string,
  endTime: string,
  t: Translate,
  language: string,
  now: Date = new Date(),
): string {
  if (!days?.from) return t("reports.all_dates", "All dates");
  const to = days.to ?? days.from;
  const defaults = startTime === DEFAULT_START && endTime === DEFAULT_END;
  if (defaults) {
    const hit = ownerPresets(now).find(
      (p) => isSameDay(p.range.from, days.from!) && isSameDay(p.range.to, to),
    );
    if (hit) return presetLabel(hit.key, t);
  }
  let label = fmtDate(days.from, "d MMM", language);
  if (!isSameDay(days.from, to)) label += ` – ${fmtDate(to, "d MMM", language)}`;
  if (!defaults) label += ` · ${startTime}–${endTime}`;
  return label;
}
