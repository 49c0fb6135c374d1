import { afterEach, describe, expect, it } from "vitest";
import { rangeBounds } from "./pageParts";
import { dayInstant, dayOf } from "./receiveForm";

const zone = process.env.TZ;
afterEach(() => {
  if (zone === undefined) delete process.env.TZ;
  else process.env.TZ = zone;
});

describe.each([
  ["America/New_York", "2026-03-08T05:00:00.000Z"],
  ["Asia/Tokyo", "2026-03-07T15:00:00.000Z"],
  ["UTC", "2026-03-08T00:00:00.000Z"],
])("a receipt's day in %s", (tz, midnight) => {
  it("is stored at the local midnight the filters begin that day with, and reads back as it", () => {
    process.env.TZ = tz;
    const stored = dayInstant("2026-03-08");
    expect(stored).toBe(midnight);
    const bounds = rangeBounds({ from: new Date(2026, 2, 8), to: new Date(2026, 2, 8) })!;
    expect(stored >= bounds.from && stored <= bounds.to).toBe(true);
    expect(stored).toBe(bounds.from);
    expect(dayOf(stored)).toBe("2026-03-08");
  });

  it("reads a receipt stored at midnight UTC as its UTC day", () => {
    process.env.TZ = tz;
    expect(dayOf("2026-03-08T00:00:00.000Z")).toBe("2026-03-08");
    expect(dayOf("2026-03-08 00:00:00.000Z")).toBe("2026-03-08");
    expect(dayOf("")).toBe("");
  });
});
