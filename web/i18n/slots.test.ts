import { describe, expect, it } from "vitest";
import { buildDictionary, LANGUAGES, SLOT_NAMES, slots } from "./slots";

// The menu screens' keys that only English holds: the other languages show its text.
const PRODUCTS_ENGLISH_ONLY = [
  "category_added",
  "category_updated",
  "category_kitchen_station",
  "category_station_hint",
  "delete_confirmation_msg",
  "edit",
  "failed_save_product",
  "grid_view",
  "inactive",
  "items",
  "list_view",
  "no_station",
  "order_saved",
  "uncategorized",
];
const CLOUD_SYNC = [
  "cloud_sync",
  "cloud_sync_hint",
  "cloud_synced",
  "cloud_synced_desc",
  "cloud_syncing",
];
const CLEAR_ALL = ["clear_all_confirm_title", "clear_all_type_delete", "clear_success", "clearing"];
const EMPTY_LISTS = [
  "empty_categories_desc",
  "empty_categories_title",
  "empty_products_desc",
  "empty_products_title",
];
const products = (...names: string[][]) =>
  [...PRODUCTS_ENGLISH_ONLY, ...names.flat()].map((n) => `products.${n}`);

// Keys a language lacks on purpose: there the English text shows.
const GAPS: Record<string, readonly string[]> = {
  en: [],
  fr: ["common.access_denied_desc", "common.create", ...products(CLOUD_SYNC, CLEAR_ALL)],
  ar: [
    "common.access_denied_desc",
    "common.create",
    "common.load_more",
    ...products(CLOUD_SYNC, CLEAR_ALL, EMPTY_LISTS, ["category_kitchen_printer"]),
  ],
  cn: [
    "common.access_denied_desc",
    "common.load_more",
    "kiosk.title",
    "kiosk.desc",
    ...products(CLOUD_SYNC, EMPTY_LISTS, ["category_kitchen_printer"]),
  ],
  es: [...products()],
};
// A French and Arabic text no screen asks for.
const EXTRAS: Record<string, readonly string[]> = {
  fr: ["products.clear_all_confirm_text"],
  ar: ["products.clear_all_confirm_text"],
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
      expect(extra).toEqual(EXTRAS[language] ?? []);
      const mismatched = Object.keys(dictionary)
        .filter((key) => key in english)
        .filter(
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

  it("holds the catalogue slots' sizes", () => {
    const count = (language: string, prefix: string) =>
      Object.keys(buildDictionary(slots[language as keyof typeof slots])).filter((k) =>
        k.startsWith(prefix),
      ).length;
    // The shell's slot adds one key of its own, products.no_categories_found.
    expect(["en", "fr", "ar", "es", "cn"].map((l) => count(l, "products.") - 1)).toEqual([
      136, 114, 109, 122, 112,
    ]);
    for (const language of LANGUAGES) {
      expect(count(language, "supplements.")).toBe(30);
      expect(count(language, "purchases.")).toBe(39);
      // The product editor's four and the till's weight dialog's five.
      expect(count(language, "weight.")).toBe(9);
    }
  });

  it("keeps the English texts the screens rely on", () => {
    expect(english["common.more_keep_typing"]).toBe("+{{count}} more — keep typing");
    expect(english["sync.critical_fail"]).toBe("Critical data failed to load: ");
    expect(english["rbac.copy_suffix"]).toBe("(Copy)");
    expect(english["home.connect_server_invalid"]).toBe(
      `Enter a valid address, e.g. ${english["home.connect_server_placeholder"]}`,
    );
  });
});
