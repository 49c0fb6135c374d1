import { describe, expect, it } from "vitest";
import { changeDue } from "./ticketFigures";

describe("the change a ticket prints", () => {
  it.each([
    // The tip is owed with the total: what was handed over beyond both comes back.
    ["tenders over a total and a tip", { total: 30, tip: 3, tenders: [{ amount: 35 }] }, 2],
    ["the amount paid over a total and a tip", { total: 30, tip: 3, amountPaid: 35 }, 2],
    ["the amount paid covering the tip exactly", { total: 30, tip: 3, amountPaid: 33 }, 0],
    ["a partial payment", { total: 30, tip: 0, amountPaid: 10 }, 0],
    ["no payment figure", { total: 30, tip: 3 }, 0],
  ])("%s", (_, order, change) => {
    expect(changeDue(order)).toBe(change);
  });
});
