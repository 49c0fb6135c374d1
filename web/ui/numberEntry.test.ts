import { describe, expect, it } from "vitest";
import {
  decimalSeparatorOf,
  formatNumberDraft,
  isNumberDraft,
  parseNumberText,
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
