import { describe, expect, it } from "vitest";
import { loyaltyView, redeemRefusal } from "./tillLoyalty";

describe("loyalty on the cart", () => {
  it("available points leave out the redeemed ones; earn is floored on the discounted base", () => {
    expect(
      loyaltyView({ points: 120, redeemPoints: 20, base: 10.9, earnRate: 1, minRedeemPoints: 50 }),
    ).toEqual({ available: 100, earn: 10, canRedeem: true });
    expect(
      loyaltyView({ points: 40, redeemPoints: 0, base: -5, earnRate: 2, minRedeemPoints: 50 }),
    ).toEqual({ available: 40, earn: 0, canRedeem: false });
  });

  it.each([
    [undefined, "o1", "10", "no_order"],
    ["c1", null, "10", "no_order"],
    ["c1", "o1", "0", "invalid_points"],
    ["c1", "o1", "abc", "invalid_points"],
    ["c1", "o1", "0.5", "invalid_points"],
    ["c1", "o1", "12.7", null],
  ] as const)("customer %j, order %j, typed %j → %j", (customerId, orderId, typed, refusal) => {
    expect(redeemRefusal(customerId, orderId, typed)).toBe(refusal);
  });
});
