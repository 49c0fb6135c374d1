import { describe, expect, it } from "vitest";
import { END_TIMES, ownerRange, rangeButtonLabel, START_TIMES } from "./ownerRange";

const t = (_k: string, fallback?: string) => fallback ?? "";
const now = new Date(2026, 2, 11, 15, 0); // a Wednesday

describe("the owner analytics range", () => {
  it("offers 96 quarter hours, and 23:59 as the last end", () => {
    expect(START_TIMES).toHaveLength(96);
    expect(START_TIMES.at(-1)).toBe("23:45");
    expect(END_TIMES.at(-1)).toBe("23:59");
  });

  it("an end of 23:59 takes the whole minute; 00:00 ends at 00:00:59.999", () => {
    const day = { from: new Date(2026, 2, 5) };
    expect(ownerRange(day, "00:00", "23:59")!.end).toEqual(new Date(2026, 2, 5, 23, 59, 59, 999));
    expect(ownerRange(day, "00:00", "00:00")!.end).toEqual(new Date(2026, 2, 5, 0, 0, 59, 999));
    expect(ownerRange(day, "10:00", "09:45")).toBeNull();
  });

  it.each([
    [
      "today",
      { from: new Date(2026, 2, 11), to: new Date(2026, 2, 11) },
      "00:00",
      "23:59",
      "Today",
    ],
    [
      "last 7 days",
      { from: new Date(2026, 2, 5), to: new Date(2026, 2, 11) },
      "00:00",
      "23:59",
      "Last 7 Days",
    ],
    [
      "this week",
      { from: new Date(2026, 2, 9), to: new Date(2026, 2, 11) },
      "00:00",
      "23:59",
      "This Week",
    ],
    ["today with times", { from: new Date(2026, 2, 11) }, "08:00", "12:00", "11 Mar · 08:00–12:00"],
    [
      "two days",
      { from: new Date(2026, 2, 2), to: new Date(2026, 2, 3) },
      "00:00",
      "23:59",
      "2 Mar – 3 Mar",
    ],
    ["no day", undefined, "00:00", "23:59", "All dates"],
  ])("the label of %s", (_, days, s, e, label) => {
    expect(rangeButtonLabel(days, s, e, t, "en", now)).toBe(label);
  });
});
