import { describe, expect, it } from "vitest";
import type { Reservation } from "./reservationRecords";
import {
  listed,
  statusForTable,
  summary,
  timeWithMarker,
  whatsappLink,
  whatsappMessage,
} from "./reservationsPage";
import { testReservation } from "./testing/reservation";

const r = (id: string, fields: Partial<Reservation>): Reservation =>
  testReservation({ id, customerPhone: "06 12 34 56 78", ...fields });

describe("reservations page", () => {
  it("two days mix by time of day; cancelled ones count in neither summary figure", () => {
    const all = [
      r("a", { date: "2026-03-03", time: "09:30" }),
      r("b", { time: "19:00", partySize: 4 }),
      r("c", { time: "12:00", status: "cancelled", partySize: 9 }),
      r("b", { time: "19:00" }),
    ];
    expect(listed(all, []).map((x) => x.id)).toEqual(["a", "c", "b"]);
    expect(listed(all, ["pending"]).map((x) => x.id)).toEqual(["a", "b"]);
    expect(summary(listed(all, []))).toEqual({ persons: 6, bookings: 2 });
  });

  it("a reminder to '06 12 34 56 78' goes to its digits and ends with the template without an address", () => {
    const message = whatsappMessage("reminder", "es", r("a", {}), "");
    expect(message.endsWith("See you soon!")).toBe(true);
    expect(whatsappLink("06 12 34 56 78", message)).toBe(
      `https://wa.me/0612345678?text=${encodeURIComponent(message)}`,
    );
    expect(
      whatsappMessage("confirmed", "en", r("a", {}), "").endsWith("We look forward to seeing you!"),
    ).toBe(true);
    expect(whatsappMessage("confirmed", "fr", r("a", {}), "12 rue X")).toMatch(/\n\n12 rue X$/);
  });

  it.each([
    ["t1", "completed", "assigned"],
    ["", "assigned", "pending"],
    ["", "completed", "completed"],
    ["", undefined, "pending"],
  ])("table %s on a %s booking gives %s", (table, current, next) => {
    expect(statusForTable(table, current)).toBe(next);
  });

  it("times carry their marker only when they are times of day", () => {
    expect(timeWithMarker("19:30")).toEqual({ time: "7:30", marker: "PM" });
    expect(timeWithMarker("00:15")).toEqual({ time: "12:15", marker: "AM" });
    expect(timeWithMarker("")).toEqual({ time: "", marker: "" });
  });
});
