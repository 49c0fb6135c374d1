import { describe, expect, it } from "vitest";
import { committedNumber, matching, toggled } from "./loyaltyFields";

describe("loyalty fields", () => {
  it.each([
    ["", 0, 0],
    ["  ", 1, 1],
    ["-5", 0, 0],
    ["5000", 0, 5000],
    ["2.5", 0, 2.5],
    ["0", 1, 1],
    ["abc", 0, null],
  ])("%j with lowest %d saves %j", (text, min, saved) => {
    expect(committedNumber(text, min)).toBe(saved);
  });

  it("toggles ids and filters options by name", () => {
    expect(toggled(["cash"], "cash")).toEqual([]);
    expect(toggled(["cash"], "card")).toEqual(["cash", "card"]);
    const options = [{ name: "USB Burger" }, { name: "Soup" }, {}];
    expect(matching(options, "  usb ")).toEqual([{ name: "USB Burger" }]);
    expect(matching(options, "")).toHaveLength(3);
  });
});
