import { flatten, type Dictionary, type Namespaces } from "./dictionary";
import arHome from "./ar/home";
import arShell from "./ar/shell";
import cnHome from "./cn/home";
import cnShell from "./cn/shell";
import enHome from "./en/home";
import enShell from "./en/shell";
import esHome from "./es/home";
import esShell from "./es/shell";
import frHome from "./fr/home";
import frShell from "./fr/shell";

export const LANGUAGES = ["en", "fr", "ar", "cn", "es"] as const;
export type Language = (typeof LANGUAGES)[number];

/**
 * The 22 slots of every language's dictionary, in merge order: when two slots hold the same
 * key, the later one wins. Each area adds its dictionary modules to its own slot.
 */
export const SLOT_NAMES = [
  "shell",
  "dashboard",
  "orders",
  "livreurs",
  "finance",
  "inventory",
  "customers",
  "home",
  "till",
  "products",
  "staff",
  "tables",
  "waiters",
  "printing",
  "profile",
  "purchases",
  "reports",
  "settings",
  "supplements",
  "erp",
  "kiosk",
  "audit",
] as const;
export type SlotName = (typeof SLOT_NAMES)[number];

export type LanguageSlots = Partial<Record<SlotName, readonly Namespaces[]>>;

export const slots: Record<Language, LanguageSlots> = {
  en: { shell: [enShell], home: [enHome] },
  fr: { shell: [frShell], home: [frHome] },
  ar: { shell: [arShell], home: [arHome] },
  cn: { shell: [cnShell], home: [cnHome] },
  es: { shell: [esShell], home: [esHome] },
};

export function buildDictionary(languageSlots: LanguageSlots): Dictionary {
  return flatten(SLOT_NAMES.flatMap((name) => languageSlots[name] ?? []));
}
