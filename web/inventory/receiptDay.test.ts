import { afterEach, describe, expect, it } from "vitest";
import { rangeBounds } from "./pageParts";
import { dayInstant, dayOf, remembered } from "./receiveForm";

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

describe("the remembered supplier", () => {
  const suppliers = [
    { id: "s1", paymentDueDays: 30 },
    { id: "s2", paymentDueDays: 0 },
  ];
  it.each([
    ["proposes its due date as a picked one does", "s1", "", "2026-04-07"],
    ["keeps a due date the form has", "s1", "2026-03-20", null],
    ["proposes none for a supplier without terms", "s2", "", null],
    ["proposes none for an unknown supplier", "s9", "", null],
    ["proposes none without a supplier", "", "", null],
  ])("%s", (_name, supplierId, dueDate, expected) => {
    expect(remembered({ supplierId, date: "2026-03-08", dueDate }, suppliers)).toBe(expected);
  });
});
