import { describe, expect, it } from "vitest";
import { MODULES, PERMISSIONS } from "../shell/access/catalogue";
import { translate } from "../shell/i18n";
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
import enSettingsDevices from "./en/settingsDevices";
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
// A settings-page gap that another area's dictionary fills (the customer form, the till's bare
// keys) is no gap in that language.
const filledOutsideSettingsPage = (language: Language) =>
  buildDictionary({
    ...slots[language],
    settings: slots[language].settings?.filter((module) => module === CUSTOMER_FORM[language]),
  });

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
// The stock texts the Arabic and Chinese slots lack: the English text shows there.
const INVENTORY_GAPS = [
  "disabled_desc",
  "disabled_title",
  "go_to_settings",
  "range.last_30_days",
  "range.last_month",
  "recipe.add_ingredient",
  "recipe.no_ingredients_desc",
  "recipe.no_ingredients_title",
  "recipe.save_first",
].map((n) => `inventory.${n}`);
const products = (...names: string[][]) =>
  [...PRODUCTS_ENGLISH_ONLY, ...names.flat()].map((n) => `products.${n}`);

const englishKeys = Object.keys(buildDictionary(slots.en));
// The device tabs' texts are whole in every language: never a gap.
const deviceKeys = new Set(Object.keys(flatten([enSettingsDevices])));
const keysWhere = (test: (key: string) => boolean) =>
  englishKeys.filter((k) => !deviceKeys.has(k) && test(k));
const settings = (...names: string[]) => names.map((n) => `settings.${n}`);

// The settings screens' English-only texts, in every other language too.
const SETTINGS_ENGLISH_ONLY = [
  ...settings("loading_printers", "select_printer", "offline", "days_unit", "currency"),
  ...["en", "fr", "ar", "cn", "es"].map((l) => `settings.kiosk_tagline_placeholder_${l}`),
  "common.hide",
  "common.show",
];
// What French, Arabic and Chinese all lack of the settings texts: the cloud link's.
const SETTINGS_COMMON_GAPS = keysWhere((k) => /^settings\.cloud_(?!customer_creation_)/.test(k));
const ARABIC_CLEAR_KEPT = settings(
  ..."btn_submit btn_submitting confirm_password_label confirm_text_label desc full_reset invalid_confirm no_selection opt_cached_data opt_categories opt_expenses opt_items opt_local_storage opt_orders opt_printers opt_registers opt_settings select_items success title warning"
    .split(" ")
    .map((n) => `clear_db_${n}`),
);
// What the clear-database tab's categories and presets say they delete, and why no backup file
// was written: whole in every language.
const clearDbNamed = (k: string) =>
  /^settings\.clear_db_(cat_|preset_|preserved$|backup_(not_written|no_folder|only_desktop)$)/.test(
    k,
  );
// The shell's pager, held-orders and inventory switches, which Arabic and Chinese lack.
const SHELL_SETTINGS_GAPS = settings(
  "enable_pager",
  "enable_pager_desc",
  "max_held_orders",
  "max_held_orders_desc",
  "track_inventory",
  "track_inventory_desc",
);
const SETTINGS_GAPS: Record<string, readonly string[]> = {
  fr: [
    ...SETTINGS_COMMON_GAPS,
    ...settings(
      "email",
      "remove_logo",
      "restaurant_name",
      "shortcuts_open_expenses",
      "show_logo_header_desc",
      "show_logo_on_receipts",
      "tab_business",
      "upload_logo",
    ),
  ],
  ar: [
    ...SETTINGS_COMMON_GAPS,
    ...keysWhere(
      (k) => k.startsWith("settings.clear_") && !ARABIC_CLEAR_KEPT.includes(k) && !clearDbNamed(k),
    ),
    ...settings("kiosk_allowed_languages", "kiosk_allowed_languages_desc"),
    ...SHELL_SETTINGS_GAPS,
  ],
  cn: [
    ...SETTINGS_COMMON_GAPS,
    ...keysWhere((k) => /^settings\.(kiosk|clear|customer)_/.test(k) && !clearDbNamed(k)),
    ...keysWhere((k) => k.startsWith("customer.")),
    ...keysWhere((k) => !k.includes(".") && k !== "send_whatsapp"),
    ...settings("tab_clear_db", "tab_customer_display", "tab_kiosk"),
    ...SHELL_SETTINGS_GAPS,
  ],
  es: [],
};

// Keys a language lacks on purpose: there the English text shows.
const GAPS: Record<string, readonly string[]> = {
  en: [],
  fr: [
    "common.access_denied_desc",
    "common.create",
    ...products(CLOUD_SYNC, CLEAR_ALL),
    ...SETTINGS_ENGLISH_ONLY,
    ...SETTINGS_GAPS.fr,
  ],
  ar: [
    "common.access_denied_desc",
    "common.create",
    "common.load_more",
    ...products(CLOUD_SYNC, CLEAR_ALL, EMPTY_LISTS, ["category_kitchen_printer"]),
    ...SETTINGS_ENGLISH_ONLY,
    ...SETTINGS_GAPS.ar,
    ...INVENTORY_GAPS,
  ],
  cn: [
    "common.access_denied_desc",
    "common.load_more",
    "kiosk.title",
    "kiosk.desc",
    ...products(CLOUD_SYNC, EMPTY_LISTS, ["category_kitchen_printer"]),
    ...SETTINGS_ENGLISH_ONLY,
    ...SETTINGS_GAPS.cn.filter((key) => !(key in filledOutsideSettingsPage("cn"))),
    ...INVENTORY_GAPS,
  ],
  es: [...products(), ...SETTINGS_ENGLISH_ONLY],
};
// Texts no screen asks for.
const EXTRAS: Record<string, readonly string[]> = {
  fr: [
    "products.clear_all_confirm_text",
    "settings.business_name",
    "settings.shortcuts_open_more_expenses",
  ],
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
      // The till's and the kiosk's slots hold every one of their keys in every language.
      const tillSlots = buildDictionary({
        till: slots[language].till,
        kiosk: slots[language].kiosk,
      });
      const gaps = [...new Set(GAPS[language])].filter((key) => !(key in tillSlots));
      expect(missing.sort()).toEqual(gaps.sort());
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

  it.each(LANGUAGES)(
    "%s leaves home.quote_author (and English settings.currency) empty and no other text",
    (language) => {
      const dictionary = buildDictionary(slots[language]);
      const empty = Object.keys(dictionary).filter((key) => dictionary[key].trim() === "");
      expect(empty).toEqual(
        language === "en" ? ["home.quote_author", "settings.currency"] : ["home.quote_author"],
      );
    },
  );

  it.each(LANGUAGES.filter((l) => l !== "en"))(
    "%s translates its texts rather than copying them",
    (language) => {
      const dictionary = buildDictionary(slots[language]);
      const same = Object.keys(dictionary).filter(
        (key) => dictionary[key] === english[key] && english[key].length > 12,
      );
      // Addresses, codes and the phone number read the same in every language; so do the French
      // accounting words the English texts use.
      expect(
        same.filter(
          (key) =>
            !/placeholder|phone|active_summary|^header.notifications$|^cash\.filters\.dir_/.test(
              key,
            ),
        ),
      ).toEqual([]);
    },
  );

  it("holds the catalogue slots' sizes", () => {
    const count = (language: string, prefix: string) =>
      Object.keys(buildDictionary(slots[language as keyof typeof slots])).filter((k) =>
        k.startsWith(prefix),
      ).length;
    // The shell's slot adds one key of its own, products.no_categories_found; the menu order's
    // undo and leave prompt add two in every language, a save over another terminal's change one.
    expect(["en", "fr", "ar", "es", "cn"].map((l) => count(l, "products.") - 1)).toEqual([
      139, 117, 112, 125, 115,
    ]);
    for (const language of LANGUAGES) {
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
    const settingsCount = (language: Language) =>
      inSlot(language, "settings").filter((k) => !SETTINGS_ENGLISH_ONLY.includes(k)).length;
    // With the drawer printer list's three test and spooler texts, the backup's three room texts,
    // what each clearing category deletes, the review that could not open, the exit backup kept
    // aside by a restore, the dashboard's backup notices (in place of the start's two toasts), a
    // refused automatic-backup change and the clearing's three texts for no backup file.
    expect(LANGUAGES.map(settingsCount)).toEqual([1117, 1080, 1056, 879, 1117]);
    for (const language of LANGUAGES) {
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

  it("fills the setup progress and falls back to English where a language has no text", () => {
    expect(translate("en", "setup.progress", undefined, { current: 2, total: 5 })).toBe(
      "Setup 2/5",
    );
    expect(translate("fr", "settings.tab_business")).toBe("Business");
    expect(translate("cn", "settings.tab_kiosk")).toBe("Kiosk Mode");
    expect(translate("ar", "settings.days_unit")).toBe("days");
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
      ["dashboard", "dashboard.", 31], // with the loading line, dashboard.loading
      ["finance", "cash.", 58], // with the drawer's cash in, cash out and the money beside it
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
