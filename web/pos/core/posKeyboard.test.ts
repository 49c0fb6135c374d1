import { describe, expect, it } from "vitest";
import {
  INITIAL_KEYBOARD,
  KEYBOARD_LAYOUTS,
  layerOf,
  pressKeyboardKey,
  type KeyboardState,
} from "./posKeyboard";

function typeKeys(keys: string[], start: KeyboardState = INITIAL_KEYBOARD, text = "") {
  let state = start;
  let submitted = false;
  for (const key of keys) {
    const next = pressKeyboardKey(state, text, key);
    [state, text] = [next.state, next.text];
    submitted ||= next.submit;
  }
  return { state, text, submitted };
}

describe("till keyboard", () => {
  it("shifts one character only", () => {
    expect(typeKeys(["SHIFT", "A", "b"]).text).toBe("Ab");
  });

  it("leaves the numbers layer and shift when the language changes", () => {
    const { state } = typeKeys(["123", "SHIFT", "LANG"]);
    expect(state).toEqual({ language: "fr", shift: false, numbers: false });
    expect(typeKeys(["LANG", "LANG", "LANG"]).state.language).toBe("en");
  });

  it("types the two letters of لا with one key and removes one letter at a time", () => {
    const { text } = typeKeys(["لا", "SPACE", "ب"]);
    expect(text).toBe("لا ب");
    expect(typeKeys(["BACKSPACE", "BACKSPACE"], INITIAL_KEYBOARD, "لا ب").text).toBe("لا");
  });

  it("submits on Enter without typing", () => {
    expect(typeKeys(["a", "ENTER"])).toMatchObject({ text: "a", submitted: true });
  });

  it.each([
    ["en", "lower", 0, "qwertyuiop"],
    ["fr", "upper", 2, "SHIFTWXCVBNÉBACKSPACE"],
    ["fr", "numbers", 1, "@#€%&*-+()"],
    ["ar", "lower", 2, "SHIFTئءؤرلاىةBACKSPACE"],
    ["ar", "numbers", 0, "١٢٣٤٥٦٧٨٩٠"],
    ["en", "numbers", 2, `!?'":;/,BACKSPACE`],
    ["fr", "numbers", 2, `!?'":;/,BACKSPACE`],
    ["ar", "numbers", 2, `!؟'":؛/،BACKSPACE`],
  ] as const)("%s %s row %d", (language, layer, row, keys) => {
    expect(KEYBOARD_LAYOUTS[language][layer][row].join("")).toBe(keys);
    expect(KEYBOARD_LAYOUTS[language][layer]).toHaveLength(4);
  });

  it("draws the layer the state names", () => {
    expect(layerOf({ language: "en", shift: true, numbers: true })).toBe("numbers");
    expect(layerOf({ language: "en", shift: true, numbers: false })).toBe("upper");
  });
});
