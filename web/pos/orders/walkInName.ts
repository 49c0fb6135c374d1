import { LANGUAGES, translate, type Translate } from "../../i18n/translation";

// An order keeps the walk-in name in the language of the terminal that rang it up: any of those
// names reads as the walk-in guest, in the reader's own language. Looked up at each call, since
// the other languages' texts load after the start.
const isWalkInName = (name: string) =>
  LANGUAGES.some(
    (language) => translate(language, "walk_in_customer", "Walk-in Customer") === name,
  );

/** The customer name an order shows: its own, or the walk-in guest's in the reader's language. */
export function shownCustomerName(name: string | null | undefined, t: Translate): string {
  const stored = name?.trim() ?? "";
  return stored && !isWalkInName(stored) ? stored : t("walk_in_customer", "Walk-in Customer");
}
