import { describe, expect, it } from "vitest";
import {
  SAMPLE_NOTIFICATIONS,
  menuIdentity,
  straightenDegrees,
  unreadCount,
} from "./sampleContent";

describe("account sample content", () => {
  it("names a user without name or role User and Staff", () => {
    expect(menuIdentity({})).toEqual({ name: "User", initials: "US", role: "Staff" });
    expect(menuIdentity({ name: "amina", role: "admin" })).toEqual({
      name: "amina",
      initials: "AM",
      role: "admin",
    });
  });

  it("turns the photo by the straighten slider and counts unread entries", () => {
    expect([0, 50, 100].map(straightenDegrees)).toEqual([-180, 0, 180]);
    expect(unreadCount(SAMPLE_NOTIFICATIONS)).toBe(2);
    expect(unreadCount(SAMPLE_NOTIFICATIONS.map((n) => ({ ...n, unread: false })))).toBe(0);
  });
});
