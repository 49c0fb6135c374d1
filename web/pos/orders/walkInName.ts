import { LANGUAGES, translate, type Translate } from "../../i18n/translation";

// An order keeps the walk-in name in the language of the terminal that rang it up: any of those
// names reads as the walk-in guest, in the reader's own language.
const WALK_IN_NAMES = new Set(
  LANGUAGES.map((language) => translate(language, "walk_in_customer", "Walk-in Customer")),
);

/** The customer name an order shows: its own, or the walk-in guest's in the reader's language. */
export function shownCustomerName(name: string | null | undefined, t: Translate): string {
  const stored = name?.trim() ?? "";
  return stored && !WALK_IN_NAMES.has(stored) ? stored : t("walk_in_customer", "Walk-in Customer");
}
