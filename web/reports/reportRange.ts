// The instants the sales report covers, and the buckets of its sales trend.
import { addDays, addHours, endOfDay, format, isSameDay, startOfDay, startOfHour } from "date-fns";
import type { DateRange } from "../format/dateRanges";
import type { TrendBucket } from "./reportsApi";

/** "HH:mm" on the day, seconds 0; null when the text is no time. */
function atTime(day: Date, time: string): Date | null {
  const m = /^(\d{1,2}):(\d{2})$/.exec(time);
  if (!m || Number(m[1]) > 23 || Number(m[2]) > 59) return null;
  const d = new Date(day);
  d.setHours(Number(m[1]), Number(m[2]), 0, 0);
  return d;
}

/** The range of the filters; without a from day (or with a bad time) the whole current day. */
export function reportRange(
  range: DateRange | undefined,
  fromTime: string,
  toTime: string,
  now: Date = new Date(),
): { start: Date; end: Date } {
  if (range?.from) {
    const start = atTime(range.from, fromTime || "00:00");
    const end = atTime(range.to ?? range.from, toTime || "23:59");
    if (start && end) return { start, end };
  }
  return { start: startOfDay(now), end: endOfDay(now) };
}

/** One bucket per local hour on a single day, else one per local day, each as its instants. */
export function trendBuckets(start: Date, end: Date): TrendBucket[] {
  const [a, b] = start <= end ? [start, end] : [end, start];
  const out: TrendBucket[] = [];
  if (isSameDay(a, b)) {
    for (let h = startOfHour(a); h <= b; h = addHours(h, 1))
      out.push({
        name: format(h, "HH:mm"),
        start: h.toISOString(),
        end: new Date(addHours(h, 1).getTime() - 1).toISOString(),
      });
  } else {
    for (let d = startOfDay(a); d <= b; d = addDays(d, 1))
      out.push({
        name: format(d, "MMM dd"),
        start: d.toISOString(),
        end: endOfDay(d).toISOString(),
      });
  }
  return out;
}
