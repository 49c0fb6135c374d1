import { describe, expect, it } from "vitest";
import { cardOrderNumber, offlineReference } from "./orderNumbers";

describe("a kitchen card's order number", () => {
  const ref = offlineReference("abcdefghijk3f9z");
  it("is made from the order's id", () => expect(ref).toBe("OFFLINE 3F9Z"));

  it.each([
    ["printed with the number", { orderNumber: "0041" }, undefined, "0041", ""],
    ["printed offline, order not here yet", { orderNumber: ref }, undefined, ref, ""],
    [
      "printed offline, order landed",
      { orderNumber: ref },
      { orderNumber: "0042", offlineRef: ref },
      "0042",
      ref,
    ],
    [
      "printed offline, landed order read without its reference",
      { orderNumber: ref },
      { orderNumber: "0042" },
      "0042",
      ref,
    ],
    ["an older card with no number", { orderId: "abcdefghijk3f9z" }, undefined, ref, ""],
    ["no number and no order: nothing, never the card's id", {}, undefined, "", ""],
  ])("%s", (_, card, order, number, reference) => {
    expect(cardOrderNumber(card, order)).toEqual({ number, reference });
  });
});
