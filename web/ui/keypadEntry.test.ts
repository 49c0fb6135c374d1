import { describe, expect, it } from "vitest";
import { keypadKeyOf, pressKey, type KeypadKey, type KeypadMode } from "./keypadEntry";

/** Presses the keys in order from an empty entry. */
function type(keys: KeypadKey[], mode: KeypadMode, from = "") {
  return keys.reduce((entry, key) => pressKey(entry, key, mode), from);
}

const amount: KeypadMode = { kind: "amount" };
const pin: KeypadMode = { kind: "pin" };

describe("pressKey", () => {
  it.each<[string, KeypadKey[], KeypadMode, string]>([
    ["no leading zeros", ["0", "0", "7"], amount, "7"],
    ["a lone zero stays", ["0", "0"], amount, "0"],
    ["a separator first gives 0.", ["decimal", "5"], amount, "0.5"],
    ["one separator only", ["1", "decimal", "2", "decimal", "3"], amount, "1.23"],
    ["at most two decimals", ["9", "decimal", "9", "9", "9"], amount, "9.99"],
    ["zero before the separator is kept", ["0", "decimal", "0", "5"], amount, "0.05"],
    [
      "whole amounts refuse the separator",
      ["4", "decimal", "2"],
      { kind: "amount", decimals: 0 },
      "42",
    ],
    [
      "backspace past the separator",
      ["1", "decimal", "5", "backspace", "backspace", "2"],
      amount,
      "12",
    ],
    ["clear empties", ["5", "5", "clear"], amount, ""],
    ["pin keeps leading zeros", ["0", "0", "1"], pin, "001"],
    ["pin ignores the separator", ["1", "decimal", "2"], pin, "12"],
    ["pin stops at 8 digits", ["1", "2", "3", "4", "5", "6", "7", "8", "9"], pin, "12345678"],
    ["pin with its own limit", ["1", "2", "3", "4", "5"], { kind: "pin", maxLength: 4 }, "1234"],
    ["backspace on empty", ["backspace"], pin, ""],
  ])("%s", (_name, keys, mode, expected) => {
    expect(type(keys, mode)).toBe(expected);
  });
});

describe("keypadKeyOf", () => {
  it.each([
    ["7", "7"],
    [",", "decimal"],
    [".", "decimal"],
    ["Backspace", "backspace"],
    ["Escape", "clear"],
    ["a", null],
    ["F1", null],
  ])("%j is %j", (key, expected) => {
    expect(keypadKeyOf(key)).toBe(expected);
  });
});
