import { describe, expect, it } from "vitest";
import { flatten, type Namespaces } from "../i18n/dictionary";
import { buildDictionary, LANGUAGES, slots } from "../i18n/slots";
import enLivreurs from "../i18n/en/livreurs";
import en from "../i18n/en/waiters";

// Every text of the service floor's screens exists in each language, and none is left blank.
function expectComplete(english: Namespaces, required: readonly string[] = []) {
  const keys = [...Object.keys(flatten([english])), ...required];
  for (const language of LANGUAGES) {
    const dictionary = buildDictionary(slots[language]);
    const missing = keys.filter((key) => !dictionary[key]?.trim());
    expect(missing, language).toEqual([]);
  }
}

describe("service floor texts", () => {
  it("hold every key in the five languages, with the shared labels the pages use", () => {
    expectComplete(en, ["common.cancel", "common.delete", "common.active", "table"]);
  });

  it("the delivery board's texts exist in the five languages", () => {
    expectComplete(enLivreurs, ["common.unknown", "common.access_denied", "dashboard.goBack"]);
  });
});
