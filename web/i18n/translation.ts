import { useCallback } from "react";
import { create } from "zustand";
import { createJSONStorage, persist } from "zustand/middleware";
import type { Dictionary } from "./dictionary";
import { buildDictionary, LANGUAGES, slots, type Language } from "./slots";

export { LANGUAGES, type Language } from "./slots";

export type TranslationVars = Readonly<Record<string, string | number>>;
/** Looks a key up; `fallback` is the call site's English text for a key no dictionary holds. */
export type Translate = (key: string, fallback?: string, vars?: TranslationVars) => string;

const dictionaries: Readonly<Record<string, Dictionary>> = Object.fromEntries(
  LANGUAGES.map((language) => [language, buildDictionary(slots[language])]),
);

export function isKnownLanguage(code: string): code is Language {
  return (LANGUAGES as readonly string[]).includes(code);
}

function held(dictionary: Dictionary | undefined, key: string): string | undefined {
  if (!dictionary || !Object.prototype.hasOwnProperty.call(dictionary, key)) return undefined;
  const text = dictionary[key];
  return text === null || text === undefined ? undefined : text;
}

export function fillVars(text: string, vars?: TranslationVars): string {
  if (!vars) return text;
  let out = text;
  for (const [name, value] of Object.entries(vars))
    out = out.split(`{{${name}}}`).join(String(value));
  return out;
}

export function translate(
  language: string,
  key: string,
  fallback?: string,
  vars?: TranslationVars,
): string {
  const text = held(dictionaries[language], key) ?? held(dictionaries.en, key) ?? fallback ?? key;
  return fillVars(text, vars);
}

export function getTranslator(language: string): Translate {
  return (key, fallback, vars) => translate(language, key, fallback, vars);
}

export type LanguageState = {
  language: string;
  setLanguage: (code: string) => void;
};

// Page storage is cleared at every start of the application, so each run begins in English.
export const useLanguageStore = create<LanguageState>()(
  persist((set) => ({ language: "en", setLanguage: (language) => set({ language }) }), {
    name: "language-preference",
    storage: createJSONStorage(() => localStorage),
  }),
);

export function useTranslation(): { t: Translate; language: string } {
  const language = useLanguageStore((state) => state.language);
  const t = useCallback<Translate>(
    (key, fallback, vars) => translate(language, key, fallback, vars),
    [language],
  );
  return { t, language };
}

export function isRightToLeft(language: string): boolean {
  return language === "ar";
}
