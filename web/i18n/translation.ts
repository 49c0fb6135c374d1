import { useCallback } from "react";
import { create } from "zustand";
import { createJSONStorage, persist } from "zustand/middleware";
import type { Dictionary } from "./dictionary";
import enSlots from "./en/slots";
import { buildDictionary, LANGUAGES, type Language, type LanguageSlots } from "./languages";

export { LANGUAGES, type Language } from "./languages";

export type TranslationVars = Readonly<Record<string, string | number>>;
/** Looks a key up; `fallback` is the call site's English text for a key no dictionary holds. */
export type Translate = (key: string, fallback?: string, vars?: TranslationVars) => string;

// English is every lookup's fallback, so it is always here; each other language is a chunk of
// its own, loaded when the terminal starts in it or switches to it.
const dictionaries: Record<string, Dictionary> = { en: buildDictionary(enSlots) };

const languageModules: Record<
  Exclude<Language, "en">,
  () => Promise<{ default: LanguageSlots }>
> = {
  fr: () => import("./fr/slots"),
  ar: () => import("./ar/slots"),
  cn: () => import("./cn/slots"),
  es: () => import("./es/slots"),
};
const loading = new Map<string, Promise<void>>();

export function isLanguageLoaded(code: string): boolean {
  return code in dictionaries;
}

/** Loads a language's texts once; English, an unknown code or a language already in answer at once. */
export function loadLanguage(code: string): Promise<void> {
  if (isLanguageLoaded(code) || !isKnownLanguage(code)) return Promise.resolve();
  let pending = loading.get(code);
  if (!pending) {
    pending = languageModules[code as Exclude<Language, "en">]().then(
      (module) => {
        dictionaries[code] = buildDictionary(module.default);
      },
      (error: unknown) => {
        // A later switch tries again; until then its lookups fall back to English.
        loading.delete(code);
        throw error;
      },
    );
    loading.set(code, pending);
  }
  return pending;
}

/** Every language's texts, for work that writes in a language other than the screen's (tickets). */
export function loadAllLanguages(): Promise<void> {
  return Promise.all(LANGUAGES.map(loadLanguage)).then(() => undefined);
}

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
// A switch takes effect once the language's texts are in, so no screen shows them half in English.
export const useLanguageStore = create<LanguageState>()(
  persist(
    (set) => ({
      language: "en",
      setLanguage: (language) => {
        if (isLanguageLoaded(language) || !isKnownLanguage(language)) {
          set({ language });
          return;
        }
        void loadLanguage(language).then(
          () => set({ language }),
          (error: unknown) => {
            console.error("Could not load the language's texts:", error);
            set({ language });
          },
        );
      },
    }),
    { name: "language-preference", storage: createJSONStorage(() => localStorage) },
  ),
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
