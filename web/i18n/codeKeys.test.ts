import { readdirSync, readFileSync } from "node:fs";
import { join, relative } from "node:path";
import { describe, expect, it } from "vitest";
import { buildDictionary, LANGUAGES, slots } from "./slots";

const WEB = join(__dirname, "..");
const SKIPPED = new Set(["node_modules", "out", "tests", "i18n", "public"]);

/** Every page source file, tests aside. */
function sources(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return SKIPPED.has(entry.name) ? [] : sources(path);
    return /\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) ? [path] : [];
  });
}

/** The keys the code looks up by a written name: `t("settings.tab_kiosk", …)`. */
function keysInCode(): Map<string, string[]> {
  const found = new Map<string, string[]>();
  for (const file of sources(WEB)) {
    for (const match of readFileSync(file, "utf8").matchAll(/\bt\(\s*"([a-zA-Z][\w.]*)"/g)) {
      const files = found.get(match[1]) ?? [];
      found.set(match[1], [...files, relative(WEB, file)]);
    }
  }
  return found;
}

/** Each call that gives its English text as a plain literal: `t("key", "English", …)`. */
function fallbacksInCode(): { key: string; fallback: string; file: string }[] {
  return sources(WEB).flatMap((file) =>
    [
      ...readFileSync(file, "utf8").matchAll(
        /\bt\(\s*"([a-zA-Z][\w.]*)"\s*,\s*("(?:[^"\\\n]|\\.)*")\s*[,)]/g,
      ),
    ].map((m) => ({ key: m[1], fallback: JSON.parse(m[2]) as string, file: relative(WEB, file) })),
  );
}

describe("keys the code looks up", () => {
  const used = keysInCode();
  const english = buildDictionary(slots.en);

  it("finds every written key in the English dictionary", () => {
    const missing = [...used.keys()].filter((key) => !(key in english)).sort();
    expect(missing).toEqual([]);
  });

  it("gives, at every call, the English dictionary's own text as the English fallback", () => {
    const differing = fallbacksInCode()
      .filter(({ key, fallback }) => key in english && english[key] !== fallback)
      .map(({ key, fallback, file }) => `${file}: ${key} "${fallback}" ≠ "${english[key]}"`);
    expect(differing).toEqual([]);
  });

  it.each(LANGUAGES.filter((l) => l !== "en"))(
    "%s holds the drawer, reports and kitchen-queue tabs' keys the code uses",
    (language) => {
      const dictionary = buildDictionary(slots[language]);
      const whole =
        /^settings\.(cash_drawer_|tab_cash_drawer$|tab_reports$|queue_|zreport_layout$|show_(financial_summary|statistics))/;
      const gaps = [...used.keys()].filter((key) => whole.test(key) && !(key in dictionary));
      expect(gaps).toEqual([]);
    },
  );
});
