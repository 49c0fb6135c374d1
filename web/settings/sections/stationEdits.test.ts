import { describe, expect, it } from "vitest";
import { kdsQueueColumns, NEW_STATION, stationCode, stationWrite } from "./stationEdits";

describe("station editor rules", () => {
  it.each([
    [" gr ill ", "GR ILL"],
    ["bar ", "BAR"],
  ])("code %j is kept as %j", (typed, kept) => expect(stationCode(typed)).toBe(kept));

  it("refuses a blank name or code and keeps the name as typed", () => {
    expect(stationWrite({ ...NEW_STATION, name: "  ", code: "G" })).toBeNull();
    expect(stationWrite({ ...NEW_STATION, name: "Grill", code: " " })).toBeNull();
    expect(stationWrite({ ...NEW_STATION, name: " Grill ", code: "g" })).toMatchObject({
      name: " Grill ",
      code: "G",
      printerId: "",
    });
  });

  it.each([
    ["9", 6],
    ["x", 1],
    ["0", 1],
    ["4", 4],
  ])("queue columns %j store %d", (text, n) => expect(kdsQueueColumns(text)).toBe(n));
});
