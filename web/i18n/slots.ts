// Every language's dictionary modules together, for the checks that compare languages; the pages
// load one language at a time through shell/i18n.ts.
import ar from "./ar/slots";
import cn from "./cn/slots";
import en from "./en/slots";
import es from "./es/slots";
import fr from "./fr/slots";
import type { Language, LanguageSlots } from "./languages";

export * from "./languages";

export const slots: Record<Language, LanguageSlots> = { en, fr, ar, cn, es };
