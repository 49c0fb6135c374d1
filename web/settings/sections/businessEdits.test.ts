import { describe, expect, it } from "vitest";
import { mergeBusinessProfile } from "../mergeBusinessProfile";
import { applyMondayToAll, withDay, withOtherPlatform, withSocialLink } from "./businessEdits";

describe("business profile edits", () => {
  const links = [
    { platform: "facebook", url: "https://facebook.com/a" },
    { platform: "instagram", url: "https://instagram.com/a" },
  ];

  it.each([
    ["an edit moves to the end", "facebook", " https://facebook.com/b ", ["instagram", "facebook"]],
    ["an emptied link goes", "facebook", "  ", ["instagram"]],
  ])("%s", (_, platform, url, order) => {
    expect(withSocialLink(links, platform, url).map((l) => l.platform)).toEqual(order);
  });

  it("adds another platform lower-cased with a link to complete", () => {
    expect(withOtherPlatform([], " Pinterest")).toEqual([
      { platform: "pinterest", url: "https://" },
    ]);
  });

  it("copies a closed Monday over the active week only", () => {
    const hours = mergeBusinessProfile({
      hours: { activeSchedule: "ramadan", ramadan: [{}, { closed: true }] },
    }).hours;
    const ramadan = applyMondayToAll(hours.ramadan);
    expect(ramadan.every((d) => d.closed)).toBe(true);
    const edited = withDay(hours, 2, { closed: false, is24h: true, ranges: [] });
    expect(edited.ramadan[2].is24h).toBe(true);
    expect(edited.regular).toBe(hours.regular);
  });
});
