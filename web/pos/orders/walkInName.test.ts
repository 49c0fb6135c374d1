import { describe, expect, it } from "vitest";
import { getTranslator } from "../../i18n/translation";
import { shownCustomerName } from "./walkInName";

describe("shownCustomerName", () => {
  it.each([
    ["fr", "Walk-in Customer", "Client de passage"],
    ["ar", "Client de passage", "عميل عابر"],
    ["en", "散客", "Walk-in Customer"],
    ["fr", "", "Client de passage"],
    ["fr", null, "Client de passage"],
    ["fr", "Amina", "Amina"],
  ])("in %s, %j reads %j", (language, stored, shown) => {
    expect(shownCustomerName(stored, getTranslator(language))).toBe(shown);
  });
});
