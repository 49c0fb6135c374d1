import { format, type Locale } from "date-fns";
import { arSA, enUS, es, fr, zhCN } from "date-fns/locale";

const LOCALES: Record<string, Locale> = { fr, ar: arSA, cn: zhCN, es };

/** The date utility's locale for an interface language; anything unknown is US English. */
export function dateLocale(language: string): Locale {
  return LOCALES[language] ?? enUS;
}

export function fmtDate(date: Date, pattern: string, language: string): string {
  return format(date, pattern, { locale: dateLocale(language) });
}
