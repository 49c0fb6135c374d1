import { flatten, type Dictionary, type Namespaces } from "./dictionary";
import arBackup from "./ar/backup";
import arHome from "./ar/home";
import arKitchenRouting from "./ar/kitchenRouting";
import arPrinting from "./ar/printing";
import arShell from "./ar/shell";
import arStaff from "./ar/staff";
import arTill from "./ar/till";
import cnBackup from "./cn/backup";
import cnHome from "./cn/home";
import cnKitchenRouting from "./cn/kitchenRouting";
import cnPrinting from "./cn/printing";
import cnShell from "./cn/shell";
import cnStaff from "./cn/staff";
import cnTill from "./cn/till";
import enBackup from "./en/backup";
import enHome from "./en/home";
import enKitchenRouting from "./en/kitchenRouting";
import enPrinting from "./en/printing";
import enShell from "./en/shell";
import enStaff from "./en/staff";
import enTill from "./en/till";
import esBackup from "./es/backup";
import esHome from "./es/home";
import esKitchenRouting from "./es/kitchenRouting";
import esPrinting from "./es/printing";
import esShell from "./es/shell";
import esStaff from "./es/staff";
import esTill from "./es/till";
import frBackup from "./fr/backup";
import frHome from "./fr/home";
import frKitchenRouting from "./fr/kitchenRouting";
import frPrinting from "./fr/printing";
import frShell from "./fr/shell";
import frStaff from "./fr/staff";
import frTill from "./fr/till";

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
  en: {
    shell: [enShell],
    home: [enHome],
    orders: [enKitchenRouting],
    settings: [enBackup],
    staff: [enStaff],
    till: [enTill],
    printing: [enPrinting],
  },
  fr: {
    shell: [frShell],
    home: [frHome],
    orders: [frKitchenRouting],
    settings: [frBackup],
    staff: [frStaff],
    till: [frTill],
    printing: [frPrinting],
  },
  ar: {
    shell: [arShell],
    home: [arHome],
    orders: [arKitchenRouting],
    settings: [arBackup],
    staff: [arStaff],
    till: [arTill],
    printing: [arPrinting],
  },
  cn: {
    shell: [cnShell],
    home: [cnHome],
    orders: [cnKitchenRouting],
    settings: [cnBackup],
    staff: [cnStaff],
    till: [cnTill],
    printing: [cnPrinting],
  },
  es: {
    shell: [esShell],
    home: [esHome],
    orders: [esKitchenRouting],
    settings: [esBackup],
    staff: [esStaff],
    till: [esTill],
    printing: [esPrinting],
  },
};

export function buildDictionary(languageSlots: LanguageSlots): Dictionary {
  return flatten(SLOT_NAMES.flatMap((name) => languageSlots[name] ?? []));
}
