import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { flatten } from "../i18n/dictionary";
import { buildDictionary, LANGUAGES, slots } from "../i18n/slots";
import arAudit from "../i18n/ar/orderAudit";
import ar from "../i18n/ar/orderDesk";
import cnAudit from "../i18n/cn/orderAudit";
import cn from "../i18n/cn/orderDesk";
import enAudit from "../i18n/en/orderAudit";
import en from "../i18n/en/orderDesk";
import esAudit from "../i18n/es/orderAudit";
import es from "../i18n/es/orderDesk";
import frAudit from "../i18n/fr/orderAudit";
import fr from "../i18n/fr/orderDesk";

const MODULES = {
  en: [en, enAudit],
  fr: [fr, frAudit],
  ar: [ar, arAudit],
  cn: [cn, cnAudit],
  es: [es, esAudit],
};
const placeholders = (text: string) =>
  [...text.matchAll(/{{\s*(\w+)\s*}}/g)].map((m) => m[1]).sort();

// Every key the desk's screens name outright.
function usedKeys(): string[] {
  const dir = __dirname;
  const keys = new Set<string>();
  for (const file of readdirSync(dir).filter((f) => /\.tsx?$/.test(f) && !f.includes(".test."))) {
    const text = readFileSync(join(dir, file), "utf8");
    for (const m of text.matchAll(/\b(?:t|at)\(\s*"([^"]+)"/g)) keys.add(m[1]);
    for (const m of text.matchAll(/key: "([a-z_]+\.[^"]+)"/g)) keys.add(m[1]);
    // Message tables: [key, English] pairs.
    for (const m of text.matchAll(
      /\["((?:orders|audit)\.[a-z_.]+|invalid_pin|no_permission_access_payment)", "/g,
    ))
      keys.add(m[1]);
  }
  return [...keys];
}

describe("the order desk's texts", () => {
  const english = flatten(MODULES.en);

  it.each(LANGUAGES)("%s holds every English key with the same placeholders", (language) => {
    const own = flatten(MODULES[language]);
    expect(Object.keys(own).sort()).toEqual(Object.keys(english).sort());
    for (const [key, text] of Object.entries(own)) {
      expect(text.trim(), key).not.toBe("");
      expect(placeholders(text), key).toEqual(placeholders(english[key]));
    }
  });

  it.each(LANGUAGES)("%s resolves every key the desk shows", (language) => {
    const dictionary = buildDictionary(slots[language]);
    const missing = usedKeys().filter((key) => !(key in dictionary));
    expect(missing).toEqual([]);
  });
});
