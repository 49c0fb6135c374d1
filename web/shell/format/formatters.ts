import { useTranslation } from "../i18n";

export { dateLocale, fmtDate } from "../dateLocale";

/** The platform's locale tag for an interface language. */
export function localeTag(language: string): string {
  return language === "en" ? "en-US" : language;
}

function tryFormat(value: unknown, run: () => string): string {
  try {
    return run();
  } catch {
    return String(value);
  }
}

function toDate(value: unknown): Date {
  const date = value instanceof Date ? value : new Date(value as string | number);
  if (Number.isNaN(date.getTime())) throw new RangeError("not a date");
  return date;
}

export function formatDateIn(
  language: string,
  value: unknown,
  options?: Intl.DateTimeFormatOptions,
) {
  return tryFormat(value, () =>
    toDate(value).toLocaleDateString(
      localeTag(language),
      options ?? { month: "short", day: "numeric", year: "numeric" },
    ),
  );
}

export function formatTimeIn(
  language: string,
  value: unknown,
  options?: Intl.DateTimeFormatOptions,
) {
  return tryFormat(value, () =>
    toDate(value).toLocaleTimeString(
      localeTag(language),
      options ?? { hour: "2-digit", minute: "2-digit" },
    ),
  );
}

export function formatNumberIn(
  language: string,
  value: unknown,
  options?: Intl.NumberFormatOptions,
) {
  return tryFormat(value, () =>
    new Intl.NumberFormat(localeTag(language), options).format(value as number),
  );
}

export function useFormatters() {
  const { language } = useTranslation();
  return {
    formatDate: (value: unknown, options?: Intl.DateTimeFormatOptions) =>
      formatDateIn(language, value, options),
    formatTime: (value: unknown, options?: Intl.DateTimeFormatOptions) =>
      formatTimeIn(language, value, options),
    formatNumber: (value: unknown, options?: Intl.NumberFormatOptions) =>
      formatNumberIn(language, value, options),
  };
}
