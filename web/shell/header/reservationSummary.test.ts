import { describe, expect, it } from "vitest";
import { localDay, reservationSummary } from "./reservationSummary";

const today = "2026-03-05";

describe("reservationSummary", () => {
  it("counts today's pending and assigned reservations and their guests", () => {
    expect(
      reservationSummary(
        [
          { status: "pending", date: today, partySize: 4 },
          { status: "assigned", date: today, partySize: 2 },
          { status: "Pending", date: today, partySize: 1 },
          { status: "seated", date: today, partySize: 6 },
          { status: "pending", date: "2026-03-06", partySize: 3 },
          { status: "assigned", date: today },
        ],
        today,
      ),
    ).toEqual({ total: 4, pending: 1, assigned: 2, guests: 7 });
  });

  it("no open reservation today gives a zero total (no badge)", () => {
    expect(reservationSummary([{ status: "completed", date: today }], today).total).toBe(0);
  });

  it("today is the local calendar day", () => {
    expect(localDay(new Date(2026, 0, 9, 23, 59))).toBe("2026-01-09");
  });
});
