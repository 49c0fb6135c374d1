import { describe, expect, it } from "vitest";
import { MODULES, PERMISSIONS } from "../shell/access/catalogue";
import { translate } from "./translation";
import { flatten } from "./dictionary";
import {
  buildDictionary,
  LANGUAGES,
  SLOT_NAMES,
  slots,
  type Language,
  type SlotName,
} from "./slots";
import arCustomerForm from "./ar/customerForm";
import cnCustomerForm from "./cn/customerForm";
import enCustomerForm from "./en/customerForm";
import esCustomerForm from "./es/customerForm";
import frCustomerForm from "./fr/customerForm";

// The customer form's texts sit in the settings slot in every language, over the settings page's.
const CUSTOMER_FORM = {
  en: enCustomerForm,
  fr: frCustomerForm,
  ar: arCustomerForm,
  cn: cnCustomerForm,
  es: esCustomerForm,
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
    "%s holds every English key and no other, with the same placeholders",
    (language) => {
      const dictionary = buildDictionary(slots[language]);
      expect(Object.keys(english).filter((key) => !(key in dictionary))).toEqual([]);
      expect(Object.keys(dictionary).filter((key) => !(key in english))).toEqual([]);
      const mismatched = Object.keys(dictionary).filter(
        (key) => placeholders(dictionary[key]).join() !== placeholders(english[key]).join(),
      );
      expect(mismatched).toEqual([]);
    },
  );

  it.each(LANGUAGES)(
    "%s leaves home.quote_author and settings.currency empty and no other text",
    (language) => {
      const dictionary = buildDictionary(slots[language]);
      const empty = Object.keys(dictionary).filter((key) => dictionary[key].trim() === "");
      expect(empty.sort()).toEqual(["home.quote_author", "settings.currency"]);
    },
  );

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
    // The shell's slot adds one key of its own, products.no_categories_found; the menu order's
    // undo and leave prompt add two in every language.
    for (const language of LANGUAGES) {
      expect(count(language, "products.") - 1).toBe(139);
      expect(count(language, "supplements.")).toBe(30);
      expect(count(language, "purchases.")).toBe(39);
      // The product editor's four and the till's weight dialog's five.
      expect(count(language, "weight.")).toBe(9);
    }
  });

  it("holds the settings, profile and setup slots' sizes", () => {
    const inSlot = (language: Language, slot: "settings" | "profile" | "home") =>
      Object.keys(
        buildDictionary({
          [slot]: slots[language][slot]?.filter((module) => module !== CUSTOMER_FORM[language]),
        }),
      );
    // Each language's settings slot, the customer form with it, holds the English slot's keys.
    const settingsSlot = (language: Language) =>
      Object.keys(buildDictionary({ settings: slots[language].settings })).sort();
    for (const language of LANGUAGES) {
      expect(settingsSlot(language)).toEqual(settingsSlot("en"));
      expect(inSlot(language, "profile")).toHaveLength(41);
      expect(inSlot(language, "home").filter((k) => k.startsWith("setup."))).toHaveLength(93);
    }
  });

  it("labels every permission and module of the catalogue but the retail ones, in every language", () => {
    // The retail (ERP) module and its 13 permissions keep the catalogue's English everywhere.
    const labelled = [
      ...PERMISSIONS.filter((p) => p.module !== "erp").map((p) => [`perm.${p.id}`, p.label]),
      ...MODULES.filter((m) => m.id !== "erp").map((m) => [`module.${m.id}`, m.label]),
    ];
    expect(labelled).toHaveLength(160);
    expect(Object.fromEntries(labelled)).toEqual(
      Object.fromEntries(
        Object.entries(english).filter(([k]) => k.startsWith("perm.") || k.startsWith("module.")),
      ),
    );
    for (const language of LANGUAGES.filter((l) => l !== "en")) {
      const dictionary = buildDictionary(slots[language]);
      const untranslated = labelled.filter(([key, label]) => dictionary[key] === label);
      // Names that read the same in French (and in Spanish, none).
      expect([language, untranslated.map(([key]) => key)]).toEqual([
        language,
        language === "fr" ? ["module.tables", "module.promotions"] : [],
      ]);
      // The sync banner's loyalty entry names the module in the same words.
      expect(dictionary["sync.labels.loyalty"]).toBe(dictionary["module.loyalty"]);
    }
  });

  it("fills the setup progress and answers each language's own text, an empty one included", () => {
    expect(translate("en", "setup.progress", undefined, { current: 2, total: 5 })).toBe(
      "Setup 2/5",
    );
    expect(translate("fr", "settings.tab_business")).toBe("Établissement");
    expect(translate("cn", "settings.tab_kiosk")).toBe("自助点餐模式");
    expect(translate("ar", "settings.days_unit")).toBe("أيام");
    expect(translate("es", "settings.currency", "fallback")).toBe("");
  });

  it("keeps the English texts the screens rely on", () => {
    expect(english["common.more_keep_typing"]).toBe("+{{count}} more — keep typing");
    expect(english["sync.critical_fail"]).toBe("Critical data failed to load: ");
    expect(english["rbac.copy_suffix"]).toBe("(Copy)");
    // The drawer and loyalty tabs name their controls as their screens do.
    expect(english["settings.cash_drawer_conn_usb"]).toBe("USB (future)");
    expect(english["settings.cash_drawer_hardware"]).toBe("Hardware Connection");
    expect(english["settings.loyalty_ttl"]).toBe("Reservation Hold (TTL)");
    expect(english["settings.loyalty_max_redeem_desc"]).toBe(
      "Most points redeemable on one order (0 = no cap).",
    );
    expect(english["settings.loyalty_payments_hint"]).toBe("Empty = all methods eligible.");
    expect(english["home.connect_server_invalid"]).toBe(
      `Enter a valid address, e.g. ${english["home.connect_server_placeholder"]}`,
    );
  });

  describe("the money slots", () => {
    // Each namespace's slot and size; bare keys (no namespace) sit in the customers slot.
    const SIZES: [slot: SlotName, prefix: string, size: number][] = [
      ["dashboard", "dashboard.", 32], // with the loading line and the one-item word
      ["finance", "cash.", 71],
      ["finance", "expenses.", 121],
      ["finance", "financial.", 82],
      ["customers", "customers.", 16],
      ["customers", "", 12],
      ["reports", "reports.", 131],
      ["reports", "zreport.", 37],
      ["reports", "analytics.", 48],
    ];
    const slotKeys = (language: Language, slot: SlotName) =>
      Object.keys(flatten(slots[language][slot] ?? []));

    it.each(LANGUAGES)("%s holds every key of the four slots, each non-empty", (language) => {
      for (const [slot, prefix, size] of SIZES) {
        const keys = slotKeys(language, slot).filter((k) =>
          prefix ? k.startsWith(prefix) : !k.includes("."),
        );
        expect([slot, prefix, keys.length]).toEqual([slot, prefix, size]);
        const texts = flatten(slots[language][slot] ?? []);
        expect(keys.filter((k) => !texts[k].trim())).toEqual([]);
      }
    });

    it.each(LANGUAGES)(
      "%s keeps the keys of the four slots out of every other slot",
      (language) => {
        const money: SlotName[] = ["dashboard", "finance", "customers", "reports"];
        const owned = new Set(money.flatMap((slot) => slotKeys(language, slot)));
        // The Z ticket's stock summary is named by the stock area's dictionary too.
        const shared = (key: string) => key.startsWith("inventory.zsummary.");
        const elsewhere = SLOT_NAMES.filter((slot) => !money.includes(slot)).flatMap((slot) =>
          slotKeys(language, slot).filter((key) => owned.has(key) && !shared(key)),
        );
        expect(elsewhere).toEqual([]);
      },
    );
  });
});
