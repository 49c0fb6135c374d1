import { useTranslation } from "../i18n/translation";

export { dateLocale, fmtDate } from "./dateLocale";

// "cn" names no locale the platform knows (it would fall back to its own default one).
const LOCALE_TAGS: Record<string, string> = { en: "en-US", cn: "zh-CN" };

/** A day with its month's short name, the year, and the hour and minute. */
export const DATE_AND_TIME: Intl.DateTimeFormatOptions = {
  year: "numeric",
  month: "short",
  day: "numeric",
  hour: "2-digit",
  minute: "2-digit",
};

/** The platform's locale tag for an interface language. */
export function localeTag(language: string): string {
  return LOCALE_TAGS[language] ?? language;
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

// A formatter costs far more to build than to use, and a list formats a value per row: one is kept
// per locale and options, a date's also per the local zone's offset at the date (a formatter keeps
// the zone it was built in, so a terminal moved to another zone gets new ones).
const dateTimeFormats = new Map<string, Intl.DateTimeFormat>();
const numberFormats = new Map<string, Intl.NumberFormat>();

function kept<T>(formats: Map<string, T>, key: string, build: () => T): T {
  let format = formats.get(key);
  if (!format) {
    format = build();
    formats.set(key, format);
  }
  return format;
}

const DATE_FIELDS = ["weekday", "year", "month", "day"] as const;
const TIME_FIELDS = ["dayPeriod", "hour", "minute", "second", "fractionalSecondDigits"] as const;

/**
 * `date` as `toLocaleDateString` ("date") or `toLocaleTimeString` ("time") writes it: options
 * naming none of the kind's fields, nor a style, get the kind's numeric defaults added.
 */
function formatDateTime(
  kind: "date" | "time",
  language: string,
  date: Date,
  options: Intl.DateTimeFormatOptions,
): string {
  const locale = localeTag(language);
  const key = `${kind}|${locale}|${date.getTimezoneOffset()}|${JSON.stringify(options)}`;
  const format = kept(dateTimeFormats, key, () => {
    // As the platform's own: a date refuses a time style, a time a date style.
    if (kind === "date" ? options.timeStyle : options.dateStyle)
      throw new TypeError(`no ${kind === "date" ? "timeStyle" : "dateStyle"} for a ${kind}`);
    const fields: readonly string[] = kind === "date" ? DATE_FIELDS : TIME_FIELDS;
    const named =
      options.dateStyle !== undefined ||
      options.timeStyle !== undefined ||
      fields.some((field) => options[field as keyof Intl.DateTimeFormatOptions] !== undefined);
    const defaults: Intl.DateTimeFormatOptions =
      kind === "date"
        ? { year: "numeric", month: "numeric", day: "numeric" }
        : { hour: "numeric", minute: "numeric", second: "numeric" };
    return new Intl.DateTimeFormat(locale, named ? options : { ...options, ...defaults });
  });
  return format.format(date);
}

export function formatDateIn(
  language: string,
  value: unknown,
  options?: Intl.DateTimeFormatOptions,
) {
  return tryFormat(value, () =>
    formatDateTime(
      "date",
      language,
      toDate(value),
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
    formatDateTime(
      "time",
      language,
      toDate(value),
      options ?? { hour: "2-digit", minute: "2-digit" },
    ),
  );
}

export function formatNumberIn(
  language: string,
  value: unknown,
  options?: Intl.NumberFormatOptions,
) {
  return tryFormat(value, () => {
    const locale = localeTag(language);
    const key = `${locale}|${JSON.stringify(options ?? {})}`;
    return kept(numberFormats, key, () => new Intl.NumberFormat(locale, options)).format(
      value as number,
    );
  });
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
