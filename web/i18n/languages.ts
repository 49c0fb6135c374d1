import { flatten, type Dictionary, type Namespaces } from "./dictionary";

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

export function buildDictionary(languageSlots: LanguageSlots): Dictionary {
  return flatten(SLOT_NAMES.flatMap((name) => languageSlots[name] ?? []));
}
