import { describe, expect, it } from "vitest";
import { paymentStatusOf, viewStatusLook } from "./orderView";

describe("paymentStatusOf", () => {
  it.each([
    // status, total, tip, paid, term, label, remaining
    ["served", 37, 1, 38, false, "Paid", null],
    ["served", 37, 1, 37, false, "Partial", 1],
    ["served", 37, 1, 0, false, "Unpaid", 38],
    ["served", 37, 1, 0, true, "On account", 38],
    ["refunded", 37, 1, 38, false, "Refunded", null],
    ["served", 0, 0, 0, false, "Unpaid", 0],
  ] as const)(
    "%s %s+%s paid %s term %s: %s",
    (status, total, tip, amountPaid, term, label, rest) => {
      const look = paymentStatusOf({ status, total, tip, amountPaid, isTermPayment: term });
      expect([look.fallback, look.remaining]).toEqual([label, rest]);
    },
  );
});

describe("viewStatusLook", () => {
  it("shows an order without status as completed and an unknown one as it is", () => {
    expect(viewStatusLook("").fallback).toBe("Completed");
    expect(viewStatusLook("on_hold")).toMatchObject({ fallback: "on_hold" });
  });
});
