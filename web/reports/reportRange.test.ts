import { describe, expect, it } from "vitest";
import { reportRange, trendBuckets } from "./reportRange";

describe("the report's range", () => {
  const day = new Date(2026, 2, 5);
  it.each([
    ["ends at the to time, second 0", { from: day }, "00:00", "23:59", [0, 0, 23, 59, 0]],
    ["from after to on one day stays as typed", { from: day }, "18:00", "09:00", [18, 0, 9, 0, 0]],
  ])("%s", (_, range, from, to, [h1, m1, h2, m2, s2]) => {
    const r = reportRange(range, from, to);
    expect([
      r.start.getHours(),
      r.start.getMinutes(),
      r.end.getHours(),
      r.end.getMinutes(),
      r.end.getSeconds(),
    ]).toEqual([h1, m1, h2, m2, s2]);
  });

  it("without a from day covers the whole current day, whatever the times", () => {
    const now = new Date(2026, 2, 7, 15, 30);
    const r = reportRange(undefined, "10:00", "11:00", now);
    expect(r.start).toEqual(new Date(2026, 2, 7, 0, 0, 0, 0));
    expect(r.end).toEqual(new Date(2026, 2, 7, 23, 59, 59, 999));
  });

  it("a day to 23:59 has 24 hour buckets, a longer range one per day", () => {
    const r = reportRange({ from: day }, "00:00", "23:59");
    const hours = trendBuckets(r.start, r.end);
    expect(hours).toHaveLength(24);
    expect(hours[0].name).toBe("00:00");
    const days = trendBuckets(day, new Date(2026, 2, 8, 12));
    expect(days.map((b) => b.name)).toEqual(["Mar 05", "Mar 06", "Mar 07", "Mar 08"]);
  });
});
