import { describe, expect, it } from "vitest";
import { defaultBusinessProfile, mergeBusinessProfile } from "./mergeBusinessProfile";

describe("mergeBusinessProfile", () => {
  it.each([null, "text", 3, []])("gives the default profile for %j", (value) => {
    expect(mergeBusinessProfile(value)).toEqual(defaultBusinessProfile());
  });

  it("rebuilds each schedule as seven days, a day without a valid range open 08:00 to 23:00", () => {
    const day = (ranges: unknown) => ({ closed: 1, ranges });
    const profile = mergeBusinessProfile({
      hours: {
        activeSchedule: "Ramadan",
        regular: [
          day([{ open: 9, close: "x" }]),
          day([{ open: "10:00", close: "14:00" }]),
          ...Array.from({ length: 7 }, () => day([])),
        ],
      },
    });
    expect(profile.hours.activeSchedule).toBe("regular");
    expect(profile.hours.regular).toHaveLength(7);
    expect(profile.hours.regular[0]).toEqual({
      closed: true,
      is24h: false,
      ranges: [{ open: "08:00", close: "23:00" }],
    });
    expect(profile.hours.regular[1].ranges).toEqual([{ open: "10:00", close: "14:00" }]);
    expect(profile.hours.ramadan).toHaveLength(7);
  });

  it("merges service and delivery one level deep and keeps only well-formed social links", () => {
    const profile = mergeBusinessProfile({
      city: "Oran",
      service: { delivery: true },
      delivery: { deliveryFee: 150 },
      socialLinks: [
        { platform: "x", url: "https://x.test" },
        { platform: 1, url: "u" },
      ],
      cuisineIds: "pizza",
    });
    expect(profile.city).toBe("Oran");
    expect(profile.service).toEqual({
      dineIn: true,
      delivery: true,
      pickup: false,
      reservation: false,
    });
    expect(profile.delivery).toMatchObject({ deliveryFee: 150, radiusKm: null });
    expect(profile.socialLinks).toEqual([{ platform: "x", url: "https://x.test" }]);
    expect(profile.cuisineIds).toEqual([]);
  });
});
