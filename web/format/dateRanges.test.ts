import { describe, expect, it } from "vitest";
import { activePreset, datePresets, defaultDateRange } from "./dateRanges";

// Wednesday 15 May 2024, mid-morning local time.
const now = new Date(2024, 4, 15, 10, 30);
const day = (d: Date) =>
  `${d.getFullYear()}-${d.getMonth() + 1}-${d.getDate()} ${d.getHours()}:${d.getMinutes()}`;

describe("date-range presets", () => {
  it("computes the seven presets in order, weeks from Monday", () => {
    expect(datePresets(now).map((p) => [p.key, day(p.range.from), day(p.range.to)])).toEqual([
      ["today", "2024-5-15 0:0", "2024-5-15 23:59"],
      ["yesterday", "2024-5-14 0:0", "2024-5-14 23:59"],
      ["last_7_days", "2024-5-9 0:0", "2024-5-15 23:59"],
      ["last_30_days", "2024-4-16 0:0", "2024-5-15 23:59"],
      ["this_week", "2024-5-13 0:0", "2024-5-15 23:59"],
      ["this_month", "2024-5-1 0:0", "2024-5-15 23:59"],
      ["last_month", "2024-4-1 0:0", "2024-4-30 23:59"],
    ]);
    expect(day(defaultDateRange(now).from)).toBe("2024-4-16 0:0");
  });

  it.each([
    [{ from: new Date(2024, 4, 15), to: new Date(2024, 4, 15, 12) }, "today"],
    [{ from: new Date(2024, 4, 9, 8), to: new Date(2024, 4, 15, 1) }, "last_7_days"],
    [{ from: new Date(2024, 4, 10), to: new Date(2024, 4, 10) }, null],
    [{ from: new Date(2024, 4, 15) }, null],
  ])("%j is preset %s", (range, expected) => {
    expect(activePreset(range, now)).toBe(expected);
  });

  it("on a Monday, this week starts today", () => {
    const monday = new Date(2024, 4, 13, 9);
    expect(day(datePresets(monday)[4].range.from)).toBe("2024-5-13 0:0");
  });
});
