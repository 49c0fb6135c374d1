import { isSameDay } from "date-fns";

// The day and time windows with which the till filters its kiosk and online lists.

export interface DayWindow {
  start: string;
  end: string;
}

function hoursMinutes(time: string | undefined): [number, number] | null {
  if (!time) return null;
  const [h, m] = time.split(":");
  return [Number(h) || 0, Number(m) || 0];
}

/** The local day of `date`, or the part of it between two HH:MM times (minutes included). */
export function dayWindow(date: Date, from?: string, to?: string): DayWindow {
  const start = new Date(date.getFullYear(), date.getMonth(), date.getDate());
  const end = new Date(start);
  const a = hoursMinutes(from);
  const b = hoursMinutes(to);
  start.setHours(a ? a[0] : 0, a ? a[1] : 0, 0, 0);
  end.setHours(b ? b[0] : 23, b ? b[1] : 59, 59, 999);
  return { start: start.toISOString(), end: end.toISOString() };
}

export function todayWindow(): DayWindow {
  return dayWindow(new Date());
}

export function inWindow(date: Date | string | null | undefined, window: DayWindow): boolean {
  if (!date) return false;
  const t = new Date(date).getTime();
  if (Number.isNaN(t)) return false;
  return t >= Date.parse(window.start) && t <= Date.parse(window.end);
}

export function isSameLocalDay(a: Date, b: Date): boolean {
  return isSameDay(a, b);
}

const two = (n: number) => String(n).padStart(2, "0");

/** The 48 half-hour times of a day. */
export const TIME_OPTIONS: readonly { value: string; label: string }[] = Array.from(
  { length: 48 },
  (_, i) => {
    const time = `${two(Math.floor(i / 2))}:${i % 2 ? "30" : "00"}`;
    return { value: time, label: time };
  },
);
