import { describe, expect, it } from "vitest";
import type { LoyaltySettings } from "../../pos/loyalty/loyaltySettingsApi";
import { committedNumber, matching, refilledTexts, textsOf, toggled } from "./loyaltyFields";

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

  describe("a new record's texts", () => {
    const record = (changes: Partial<LoyaltySettings> = {}) =>
      ({
        earnRate: 1,
        redeemRate: 0.5,
        minRedeemPoints: 10,
        maxRedeemPerOrder: 0,
        reservationTtlMinutes: 30,
        expirationDays: 365,
        version: 1,
        ...changes,
      }) as LoyaltySettings;
    const typing = { ...textsOf(record()), reservationTtlMinutes: "" };

    it.each([
      ["the same values again (a reload, a save's echo)", record({ version: 2 }), typing],
      [
        "another field changed elsewhere",
        record({ earnRate: 3, version: 2 }),
        { ...typing, earnRate: "3" },
      ],
      [
        "the field being typed in changed elsewhere",
        record({ reservationTtlMinutes: 5, version: 2 }),
        { ...typing, reservationTtlMinutes: "5" },
      ],
    ])("%s", (_, after, shown) => {
      expect(refilledTexts(typing, record(), after)).toEqual(shown);
    });

    it("takes every field from the first record", () => {
      expect(refilledTexts(null, null, record())).toEqual(textsOf(record()));
      expect(refilledTexts(typing, null, record())).toEqual(textsOf(record()));
    });
  });
});
