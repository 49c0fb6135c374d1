import { describe, expect, it } from "vitest";
import { flatten } from "./dictionary";
import { LANGUAGES, slots } from "./slots";

const printTexts = (language: (typeof LANGUAGES)[number]) =>
  flatten(slots[language].printing ?? []);

describe("print texts", () => {
  it.each(LANGUAGES)("%s holds the same 52 keys as English", (language) => {
    const keys = Object.keys(printTexts(language)).sort();
    expect(keys).toHaveLength(52);
    expect(keys).toEqual(Object.keys(printTexts("en")).sort());
  });

  it.each([
    ["en", "DUPLICATE ({{n}})"],
    ["fr", "DUPLICATA ({{n}})"],
    ["es", "DUPLICADO ({{n}})"],
    ["ar", "نسخة مكررة \u2066({{n}})\u2069"],
  ] as const)("%s labels a reprint %j", (language, label) => {
    expect(printTexts(language)["print.receipt.duplicate"]).toBe(label);
  });

  it.each(LANGUAGES)("%s heads the print view with the till's own words", (language) => {
    const till = flatten(slots[language].till ?? []);
    expect(printTexts(language)["print.generating_layout"]).toBe(till["generating_print_layout"]);
  });
});
