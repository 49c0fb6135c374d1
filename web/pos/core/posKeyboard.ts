// The till's on-screen keyboard: three languages, each with lower, upper and number layers.
export type KeyboardLanguage = "en" | "fr" | "ar";
export type KeyboardLayer = "lower" | "upper" | "numbers";

export const SPECIAL_KEYS: readonly string[] = [
  "SHIFT",
  "BACKSPACE",
  "SPACE",
  "ENTER",
  "LANG",
  "123",
  "ABC",
];

const letters = (row: string) => [...row];
const words = (row: string) => row.split(" ");
const latinBottom = ["LANG", "123", "SPACE", ".", "ENTER"];
const numbersRows = (digits: string, symbols: string, marks: string, comma: string) => [
  words(digits),
  words(symbols),
  [...words(marks), "/", comma, "BACKSPACE"],
  ["LANG", "ABC", "SPACE", ".", "ENTER"],
];
const latinNumbers = (currency: string) =>
  numbersRows("1 2 3 4 5 6 7 8 9 0", `@ # ${currency} % & * - + ( )`, `! ? ' " : ;`, ",");

function latin(top: string, middle: string, bottom: string, currency: string) {
  const lower = [
    letters(top),
    letters(middle),
    ["SHIFT", ...letters(bottom), "BACKSPACE"],
    latinBottom,
  ];
  const upper = lower.map((row) =>
    row.map((key) => (key.length === 1 ? key.toLocaleUpperCase("fr") : key)),
  );
  return { lower, upper, numbers: latinNumbers(currency) };
}

export const KEYBOARD_LAYOUTS: Record<KeyboardLanguage, Record<KeyboardLayer, string[][]>> = {
  en: latin("qwertyuiop", "asdfghjkl", "zxcvbnm", "$"),
  fr: latin("azertyuiop", "qsdfghjklm", "wxcvbné", "€"),
  ar: {
    lower: [
      words("ض ص ث ق ف غ ع ه خ ح"),
      words("ش س ي ب ل ا ت ن م ك"),
      ["SHIFT", ...words("ئ ء ؤ ر لا ى ة"), "BACKSPACE"],
      latinBottom,
    ],
    upper: [
      words("َ ً ُ ٌ ِ ٍ ّ ْ ذ ج"),
      words("ط ظ د ز و آ إ أ ى ك"),
      ["SHIFT", ...words("ئ ء ؤ ر لا ٰ ة"), "BACKSPACE"],
      latinBottom,
    ],
    numbers: numbersRows("١ ٢ ٣ ٤ ٥ ٦ ٧ ٨ ٩ ٠", "@ # $ ٪ & * - + ( )", "! ؟ ' \" : ؛", "،"),
  },
};

export const KEYBOARD_LANGUAGE_NAMES: Record<KeyboardLanguage, string> = {
  en: "English",
  fr: "Français",
  ar: "العربية",
};

const NEXT_LANGUAGE: Record<KeyboardLanguage, KeyboardLanguage> = { en: "fr", fr: "ar", ar: "en" };

export interface KeyboardState {
  language: KeyboardLanguage;
  shift: boolean;
  numbers: boolean;
}

export const INITIAL_KEYBOARD: KeyboardState = { language: "en", shift: false, numbers: false };

export const layerOf = (s: KeyboardState): KeyboardLayer =>
  s.numbers ? "numbers" : s.shift ? "upper" : "lower";

/** One key press: the new keyboard state, the new text, and whether Enter was pressed. */
export function pressKeyboardKey(
  state: KeyboardState,
  text: string,
  key: string,
): { state: KeyboardState; text: string; submit: boolean } {
  const same = { state, text, submit: false };
  switch (key) {
    case "SHIFT":
      return { ...same, state: { ...state, shift: !state.shift } };
    case "LANG":
      return {
        ...same,
        state: { language: NEXT_LANGUAGE[state.language], shift: false, numbers: false },
      };
    case "123":
      return { ...same, state: { ...state, numbers: true } };
    case "ABC":
      return { ...same, state: { ...state, numbers: false } };
    case "BACKSPACE":
      return { ...same, text: [...text].slice(0, -1).join("") };
    case "SPACE":
      return { ...same, text: `${text} ` };
    case "ENTER":
      return { ...same, submit: true };
    default:
      // Shift lasts for one character.
      return { state: { ...state, shift: false }, text: text + key, submit: false };
  }
}

export function keyWidth(key: string): number {
  if (key === "SPACE") return 4;
  if (key === "ENTER") return 1.6;
  if (key === "BACKSPACE" || key === "SHIFT") return 1.5;
  return 1;
}
