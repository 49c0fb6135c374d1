import { describe, expect, it } from "vitest";
import { differenceTone, readShiftAmount, shiftDifference } from "./shiftEntry";

describe("shift amounts", () => {
  it.each([
    ["100", false, { ok: true, value: 100 }],
    ["0", false, { ok: true, value: 0 }],
    ["12,50", false, { ok: true, value: 12.5 }],
    ["١٠٠", false, { ok: true, value: 100 }],
    ["", false, { ok: false, error: "required" }],
    ["  ", true, { ok: false, error: "required" }],
    ["abc", false, { ok: false, error: "invalid" }],
    ["-5", false, { ok: false, error: "negative" }],
    ["0", true, { ok: false, error: "zero" }],
    ["0.004", true, { ok: false, error: "zero" }],
  ])("reads %j (positive %s)", (entry, positive, reading) => {
    expect(readShiftAmount(entry, positive)).toEqual(reading);
  });

  it("counts the difference to the cent and colours a short count red", () => {
    expect(shiftDifference(114, 115)).toBe(-1);
    expect(shiftDifference(133.4, 135.4)).toBe(-2);
    expect(shiftDifference(0.3, 0.1 + 0.2)).toBe(0);
    expect(differenceTone(-0.01)).toBe("destructive");
    expect(differenceTone(0)).toBe("success");
    expect(differenceTone(3)).toBe("success");
  });
});
