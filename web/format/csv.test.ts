import { describe, expect, it } from "vitest";
import { csvField, csvRow } from "./csv";

describe("csvField", () => {
  it.each([
    ["plain", "Ana", '"Ana"'],
    ["quotes doubled", 'say "hi"', '"say ""hi"""'],
    ["absent as empty", undefined, '""'],
    ["a formula kept as text", "=SUM(A1)", '"\'=SUM(A1)"'],
    ["plus", "+33 1", '"\'+33 1"'],
    ["minus before text", "-x", '"\'-x"'],
    ["a negative amount", "-30", '"-30"'],
    ["a negative decimal", -5.25, '"-5.25"'],
    ["a lone minus", "-", '"-"'],
    ["a minus before a formula", "-1+cmd", '"\'-1+cmd"'],
    ["at", "@cmd", '"\'@cmd"'],
    ["tab", "\tx", '"\'\tx"'],
    ["carriage return", "\rx", '"\'\rx"'],
    ["a formula with quotes", '=HYPERLINK("x")', '"\'=HYPERLINK(""x"")"'],
    ["a number", 12, '"12"'],
  ])("%s", (_, value, expected) => {
    expect(csvField(value)).toBe(expected);
  });

  it("joins a row with commas", () => {
    expect(csvRow(["a", null, false])).toBe('"a","","false"');
  });
});
