import { describe, expect, it } from "vitest";
import type { KeypadKey } from "../../ui/keypadEntry";
import { pressWeightKey, weightOf, type WeightEntry } from "./weightEntry";

const typed = (start: WeightEntry, keys: KeypadKey[]) =>
  keys.reduce((entry, key) => pressWeightKey(entry, key), start).text;

describe("weight keypad", () => {
  it.each([
    [{ text: "1.5", fresh: true }, ["decimal"], "0."],
    [{ text: "1.5", fresh: true }, ["2"], "2"],
    [{ text: "", fresh: true }, ["1", "decimal", "2", "decimal", "5"], "1.25"],
    [{ text: "1.5", fresh: true }, ["backspace", "2"], "1.2"],
    [{ text: "", fresh: false }, ["1", "2", "3", "4", "5", "6", "7", "8", "9"], "12345678"],
    [{ text: "0.5", fresh: false }, ["clear"], ""],
  ] as [WeightEntry, KeypadKey[], string][])("%j then %j gives %s", (start, keys, text) => {
    expect(typed(start, keys)).toBe(text);
  });

  it.each([
    ["0.", 0],
    ["", 0],
    ["1.25", 1.25],
  ])("%j weighs %d", (text, weight) => {
    expect(weightOf(text)).toBe(weight);
  });
});
