import { describe, expect, it } from "vitest";
import { buildDictionary, LANGUAGES, SLOT_NAMES, slots } from "./slots";

// Keys a language lacks on purpose: there the English text shows.
const GAPS: Record<string, readonly string[]> = {
  en: [],
  fr: ["common.access_denied_desc", "common.create"],
  ar: ["common.access_denied_desc", "common.create", "common.load_more"],
  cn: ["common.access_denied_desc", "common.load_more", "kiosk.title", "kiosk.desc"],
  es: [],
};

const placeholders = (text: string) => [...text.matchAll(/\{\{(\w+)\}\}/g)].map((m) => m[1]).sort();

const english = buildDictionary(slots.en);

describe("shell dictionaries", () => {
  it("has 22 slots in merge order, the shell first and home eighth", () => {
    expect(SLOT_NAMES).toHaveLength(22);
    expect(SLOT_NAMES.indexOf("shell")).toBe(0);
    expect(SLOT_NAMES.indexOf("home")).toBe(7);
  });

  it.each(LANGUAGES.filter((l) => l !== "en"))(
    "%s holds every English key except its listed gaps, with the same placeholders",
    (language) => {
      const dictionary = buildDictionary(slots[language]);
      const missing = Object.keys(english).filter((key) => !(key in dictionary));
      expect(missing.sort()).toEqual([...GAPS[language]].sort());
      const extra = Object.keys(dictionary).filter((key) => !(key in english));
      expect(extra).toEqual([]);
      const mismatched = Object.keys(dictionary).filter(
        (key) => placeholders(dictionary[key]).join() !== placeholders(english[key]).join(),
      );
      expect(mismatched).toEqual([]);
    },
  );

  it.each(LANGUAGES)("%s leaves home.quote_author empty and no other text empty", (language) => {
    const dictionary = buildDictionary(slots[language]);
    const empty = Object.keys(dictionary).filter((key) => dictionary[key].trim() === "");
    expect(empty).toEqual(["home.quote_author"]);
  });

  it.each(LANGUAGES.filter((l) => l !== "en"))(
    "%s translates its texts rather than copying them",
    (language) => {
      const dictionary = buildDictionary(slots[language]);
      const same = Object.keys(dictionary).filter(
        (key) => dictionary[key] === english[key] && english[key].length > 12,
      );
      // Addresses, codes and the phone number read the same in every language.
      expect(
        same.filter((key) => !/placeholder|phone|active_summary|^header.notifications$/.test(key)),
      ).toEqual([]);
    },
  );

  it("keeps the English texts the screens rely on", () => {
    expect(english["common.more_keep_typing"]).toBe("+{{count}} more — keep typing");
    expect(english["sync.critical_fail"]).toBe("Critical data failed to load: ");
    expect(english["rbac.copy_suffix"]).toBe("(Copy)");
    expect(english["home.connect_server_invalid"]).toBe(
      `Enter a valid address, e.g. ${english["home.connect_server_placeholder"]}`,
    );
  });
});
