import { describe, expect, it } from "vitest";
import { translate } from "./translation";
import { flatten } from "./dictionary";
import { LANGUAGES, slots } from "./slots";
import arPromotions from "./ar/promotions";
import cnPromotions from "./cn/promotions";
import enPromotions from "./en/promotions";
import esPromotions from "./es/promotions";
import frPromotions from "./fr/promotions";

const placeholders = (text: string) => [...text.matchAll(/\{\{(\w+)\}\}/g)].map((m) => m[1]).sort();
// The promotions editor's texts sit in the shell's slot, beside the shell's own.
const PROMOTIONS = {
  en: enPromotions,
  fr: frPromotions,
  ar: arPromotions,
  cn: cnPromotions,
  es: esPromotions,
};
const slotOf = (language: (typeof LANGUAGES)[number], name: "till" | "kiosk" | "promotions") =>
  flatten(name === "promotions" ? [PROMOTIONS[language]] : (slots[language][name] ?? []));

describe("till and kiosk dictionaries", () => {
  it.each(["till", "kiosk", "promotions"] as const)(
    "the %s slot holds the same keys in all five languages, none empty, with equal placeholders",
    (name) => {
      const english = slotOf("en", name);
      for (const language of LANGUAGES) {
        const texts = slotOf(language, name);
        expect(Object.keys(texts).sort(), language).toEqual(Object.keys(english).sort());
        const faulty = Object.entries(texts).filter(
          ([key, text]) =>
            text.trim() === "" || placeholders(text).join() !== placeholders(english[key]).join(),
        );
        expect(faulty, language).toEqual([]);
      }
    },
  );

  it("later slots win: the till's order types, the kiosk's tagline and processing text", () => {
    expect(translate("en", "dine_in")).toBe("Dine In");
    expect(translate("en", "kiosk.tagline")).toBe("Choose your language below to explore our menu");
    expect(translate("en", "kiosk.processing_desc")).toBe(
      "Please wait while we prepare your token.",
    );
    expect(translate("en", "pos.all_categories")).toBe("All");
    expect(translate("fr", "dine_in")).toBe(flatten(slots.fr.till ?? [])["dine_in"]);
  });

  it.each([
    ["en", "You can hold at most 50 orders on this device. Restore or clear a held order first."],
    ["fr", "50"],
    ["ar", "50"],
  ])("%s fills the held-orders limit", (language, words) => {
    expect(translate(language, "held_orders_limit_desc", undefined, { max: 50 })).toContain(words);
  });

  it("the till's refusals and the drawer's lock-out read in the cashier's language", () => {
    expect(translate("fr", "drawer_pin_locked", undefined, { seconds: 30 })).toBe(
      "Trop de tentatives. Réessayez dans 30 s.",
    );
    expect(translate("ar", "no_permission_open_drawer")).not.toBe(
      translate("en", "no_permission_open_drawer"),
    );
    expect(translate("cn", "pager_title")).toBe("取餐呼叫器");
  });

  it("every language names the product in the kiosk's premium line", () => {
    for (const language of LANGUAGES)
      expect(translate(language, "kiosk.premium_experience")).toContain("Quenzo");
  });
});
