import { describe, expect, it } from "vitest";
import {
  decimalSeparatorOf,
  formatNumberDraft,
  isNumberDraft,
  parseNumberText,
  readNumberEntry,
  settleNumber,
} from "./numberEntry";

describe("parseNumberText", () => {
  it.each([
    ["12,5", 12.5],
    ["12.5", 12.5],
    [" 7 ", 7],
    [",5", 0.5],
    ["12,", 12],
    ["1.234,56", 1234.56],
    ["1,234.56", 1234.56],
    ["1 234,5", 1234.5],
    ["١٢٫٥", 12.5],
    ["-3,25", -3.25],
    ["", null],
    ["-", null],
    [",", null],
    ["12a", null],
    ["1-2", null],
  ])("%j reads %j", (text, expected) => {
    expect(parseNumberText(text)).toBe(expected);
  });
});

describe("isNumberDraft", () => {
  const money = { decimals: 2, allowNegative: false };
  it.each([
    ["", money, true],
    ["12,", money, true],
    ["12,34", money, true],
    ["12.345", money, false],
    ["1,2,3", money, false],
    ["-1", money, false],
    ["-", { decimals: 2, allowNegative: true }, true],
    ["3", { decimals: 0, allowNegative: false }, true],
    ["3,", { decimals: 0, allowNegative: false }, false],
    ["٣٫٥", money, true],
  ])("%j under %j: %s", (text, rules, expected) => {
    expect(isNumberDraft(text, rules)).toBe(expected);
  });
});

describe("showing and settling", () => {
  it("follows the formatters' separator per language", () => {
    expect(["en", "fr", "es", "ar", "cn"].map(decimalSeparatorOf)).toEqual([
      ".",
      ",",
      ",",
      ".",
      ".",
    ]);
    expect(formatNumberDraft(1234.5, ",")).toBe("1234,5");
    expect(formatNumberDraft(null, ",")).toBe("");
  });

  it.each([
    [2.345, { decimals: 2 }, 2.35],
    [2.6, { decimals: 0 }, 3],
    [150, { decimals: 2, max: 100 }, 100],
    [-4, { decimals: 2, min: 0 }, 0],
    [null, { decimals: 2, min: 0 }, null],
  ])("%j with %j settles on %j", (value, bounds, expected) => {
    expect(settleNumber(value, bounds)).toBe(expected);
  });
});

describe("readNumberEntry: what a tired hand types", () => {
  const kinds = {
    price: { decimals: 2 },
    amount: { decimals: 2, positive: true },
    quantity: { decimals: 0, positive: true },
    adjustment: { decimals: 2, allowNegative: true },
  };
  it.each([
    ["price", "12,50", { ok: true, value: 12.5 }],
    ["price", "0", { ok: true, value: 0 }],
    ["price", "-8", { ok: false, error: "negative" }],
    ["price", "1o0", { ok: false, error: "invalid" }],
    ["price", "1o.3S", { ok: false, error: "invalid" }],
    ["price", "12.345", { ok: false, error: "decimals" }],
    ["price", "", { ok: false, error: "required" }],
    ["amount", "1o.3S", { ok: false, error: "invalid" }],
    ["amount", "0", { ok: false, error: "zero" }],
    ["amount", "-0,5", { ok: false, error: "negative" }],
    ["amount", "١٠٠", { ok: true, value: 100 }],
    ["quantity", "3", { ok: true, value: 3 }],
    ["quantity", "0", { ok: false, error: "zero" }],
    ["quantity", "2.5", { ok: false, error: "decimals" }],
    ["quantity", "3x", { ok: false, error: "invalid" }],
    ["adjustment", "-8", { ok: true, value: -8 }],
    ["adjustment", "-8o", { ok: false, error: "invalid" }],
  ] as const)("%s %j reads %j", (kind, text, reading) => {
    expect(readNumberEntry(text, kinds[kind])).toEqual(reading);
  });
});
