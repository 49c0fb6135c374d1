import { describe, expect, it } from "vitest";
import { csvField, csvRow } from "./csv";

describe("csvField", () => {
  it.each([
    ["plain", "Ana", '"Ana"'],
    ["quotes doubled", 'say "hi"', '"say ""hi"""'],
    ["absent as empty", undefined, '""'],
    ["a formula kept as text", "=SUM(A1)", '"\'=SUM(A1)"'],
    ["plus", "+33 1", '"\'+33 1"'],
    ["minus", "-5", '"\'-5"'],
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
