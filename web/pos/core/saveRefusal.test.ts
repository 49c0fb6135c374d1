import { describe, expect, it } from "vitest";
import { getTranslator } from "../../i18n/translation";
import { refusalText, saveRefusalOf } from "./saveRefusal";

const answer = (status: number, message: string, data: Record<string, unknown> = {}) => ({
  status,
  response: { message, data },
});

describe("a refused save of the live order", () => {
  it.each([
    [
      "a missing till right, in the staff's language",
      answer(403, "You cannot change price.", { right: "sales.cart.price_override" }),
      "fr",
      { status: 403, right: "sales.cart.price_override" },
      "Vous ne pouvez pas modifier le prix.",
    ],
    [
      "a stale write, in the server's words",
      answer(409, "The order was changed on another terminal.", { error: "order_changed" }),
      "en",
      { status: 409, right: "" },
      "The order was changed on another terminal.",
    ],
    [
      "a refusal without words",
      answer(400, ""),
      "en",
      { status: 400, right: "" },
      "The server refused the order.",
    ],
  ])("%s", (_name, error, language, refusal, text) => {
    const found = saveRefusalOf(error);
    expect(found).toMatchObject(refusal);
    expect(refusalText(found!, getTranslator(language))).toBe(text);
  });

  it.each([
    ["a lost connection", { status: 0, isAbort: true }],
    ["a server fault", answer(500, "boom")],
    ["an order deleted meanwhile", answer(404, "The requested resource wasn't found.")],
    ["a time-out", new Error("order update timed out after 15000ms")],
  ])("is not %s", (_name, error) => {
    expect(saveRefusalOf(error)).toBeNull();
  });
});
