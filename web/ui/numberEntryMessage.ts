import { useTranslation } from "../i18n/translation";
import type { NumberReading } from "./numberEntry";

/** The words of a refused number entry, in the user's language; undefined for a good one. */
export function useNumberEntryMessage() {
  const { t } = useTranslation();
  return (reading: NumberReading | null, decimals = 2): string | undefined => {
    if (!reading || reading.ok) return undefined;
    switch (reading.error) {
      case "required":
        return t("number_entry.required", "Enter a number.");
      case "invalid":
        return t("number_entry.invalid", "Enter digits only, such as 12.50.");
      case "negative":
        return t("number_entry.negative", "This cannot be negative.");
      case "zero":
        return t("number_entry.zero", "Enter a number above 0.");
      case "decimals":
        return decimals === 0
          ? t("number_entry.whole", "Enter a whole number.")
          : t("number_entry.decimals", "Use at most {{count}} digits after the separator.", {
              count: decimals,
            });
    }
  };
}
