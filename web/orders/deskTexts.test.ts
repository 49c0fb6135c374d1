import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { flatten } from "../i18n/dictionary";
import { buildDictionary, LANGUAGES, slots } from "../i18n/slots";
import ar from "../i18n/ar/orderDesk";
import cn from "../i18n/cn/orderDesk";
import en from "../i18n/en/orderDesk";
import es from "../i18n/es/orderDesk";
import fr from "../i18n/fr/orderDesk";

const MODULES = { en, fr, ar, cn, es };
const placeholders = (text: string) =>
  [...text.matchAll(/{{\s*(\w+)\s*}}/g)].map((m) => m[1]).sort();

// Every key the desk's screens name outright.
function usedKeys(): string[] {
  const dir = __dirname;
  const keys = new Set<string>();
  for (const file of readdirSync(dir).filter((f) => /\.tsx?$/.test(f) && !f.includes(".test."))) {
    const text = readFileSync(join(dir, file), "utf8");
    for (const m of text.matchAll(/\bt\(\s*"([^"]+)"/g)) keys.add(m[1]);
    for (const m of text.matchAll(/key: "([a-z_]+\.[^"]+)"/g)) keys.add(m[1]);
    for (const m of text.matchAll(/\["(orders\.modal\.[^"]+)"/g)) keys.add(m[1]);
  }
  return [...keys];
}

describe("the order desk's texts", () => {
  const english = flatten([en]);

  it.each(LANGUAGES)("%s holds every English key with the same placeholders", (language) => {
    const own = flatten([MODULES[language]]);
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
