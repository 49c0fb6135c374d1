import { describe, expect, it } from "vitest";
import { editRefusalText, refusedField } from "./editRefusal";

const t = (_key: string, english?: string) => english ?? "";
const refusal = (
  data: Record<string, unknown>,
  message = "An order's tip changes only through a payment.",
) => ({
  status: 403,
  response: { message, data: { error: "forbidden", code: "forbidden", ...data } },
});

describe("an order-page edit the server refused, in the staff's words", () => {
  it.each([
    [
      "a tip on a paid order",
      refusal({ tip: { code: "forbidden", message: "x" } }),
      "tip",
      /the tip changes only/,
    ],
    [
      "a payment field",
      refusal({ amount_paid: { code: "forbidden", message: "x" } }),
      "amount_paid",
      /changes only through a payment/,
    ],
    [
      "a till right",
      refusal({ right: "sales.cart.remove_item" }, "nope"),
      null,
      /permission to remove items/,
    ],
    [
      "another reason: the server's own",
      refusal({}, "The order is locked."),
      null,
      /^The order is locked\.$/,
    ],
    ["no answer at all", new TypeError("Failed to fetch"), null, /^Failed to update order$/],
  ])("%s", (_, error, field, text) => {
    expect(refusedField(error)).toBe(field);
    expect(editRefusalText(error, t)).toMatch(text);
  });
});
