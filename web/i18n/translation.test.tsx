// @vitest-environment jsdom
import { act, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { getTranslator, translate, useLanguageStore, useTranslation } from "./translation";

describe("t", () => {
  it.each([
    ["fr", "sync.retry", undefined, "Réessayer"],
    ["fr", "common.create", "Create", "Créer"],
    [
      "fr",
      "common.access_denied_desc",
      undefined,
      "Vous n'avez pas l'autorisation d'ouvrir cet écran.",
    ],
    ["cn", "kiosk.title", undefined, "自助点餐模式"],
    ["cn", "kiosk.desc", undefined, "自助点餐界面"],
    ["es", "products.grid_view", "Grid", "Cuadrícula"],
    ["ar", "kitchen_and_queue", "Kitchen & Queue", "Kitchen & Queue"],
    ["en", "kitchen_and_queue", undefined, "kitchen_and_queue"],
    ["fr", "home.quote_author", "Someone", ""],
    ["de", "sync.retry", undefined, "Retry"],
    ["en", "home.login", "ignored", "Login"],
  ])("in %s, %s (call site %j) answers %j", (language, key, fallback, expected) => {
    expect(translate(language, key, fallback)).toBe(expected);
  });

  it.each([
    ["rbac.permissions_count", { count: 5 }, "5 permissions"],
    ["header.pending_summary", { count: 3 }, "3 Pending ({{guests}} Guests)"],
    [
      "header.active_summary",
      { total: 4, pending: 1, assigned: 3, guests: 9, unused: "x" },
      "4 (1P / 3A) • 9 G",
    ],
  ])("fills %s with %j", (key, vars, expected) => {
    expect(getTranslator("en")(key, undefined, vars)).toBe(expected);
  });

  it("fills every occurrence of a placeholder in a call-site text", () => {
    expect(translate("en", "x.y", "{{n}} of {{n}}", { n: 2 })).toBe("2 of 2");
  });
});

function Greeting() {
  const { t, language } = useTranslation();
  return <p data-lang={language}>{t("home.signin", "Sign In")}</p>;
}

describe("useTranslation", () => {
  afterEach(() => act(() => useLanguageStore.getState().setLanguage("en")));

  it("re-renders every text when the language changes and keeps the choice in page storage", () => {
    render(<Greeting />);
    expect(screen.getByText("Sign In")).toBeTruthy();
    act(() => useLanguageStore.getState().setLanguage("es"));
    expect(screen.getByText("Iniciar sesión").dataset.lang).toBe("es");
    expect(JSON.parse(localStorage.getItem("language-preference")!).state.language).toBe("es");
  });
});

describe("languages loaded when asked", () => {
  // A fresh copy of the module: the test set-up has loaded every language into the shared one.
  async function freshI18n() {
    vi.resetModules();
    return import("./translation");
  }
  afterEach(() => localStorage.clear());

  it("holds English alone at first; a switch takes effect once the language's texts are in", async () => {
    const i18n = await freshI18n();
    expect(i18n.LANGUAGES.filter(i18n.isLanguageLoaded)).toEqual(["en"]);
    expect(i18n.translate("fr", "sync.retry")).toBe("Retry");

    i18n.useLanguageStore.getState().setLanguage("fr");
    expect(i18n.useLanguageStore.getState().language).toBe("en");
    await vi.waitFor(() => expect(i18n.useLanguageStore.getState().language).toBe("fr"));
    expect(i18n.translate("fr", "sync.retry")).toBe("Réessayer");

    // A language already in, English or an unknown code switch at once.
    for (const code of ["en", "fr", "de"]) {
      i18n.useLanguageStore.getState().setLanguage(code);
      expect(i18n.useLanguageStore.getState().language).toBe(code);
    }
  });

  it("loads each language once, however many ask at the same time", async () => {
    const i18n = await freshI18n();
    const asked = [i18n.loadLanguage("ar"), i18n.loadLanguage("ar")];
    expect(asked[0]).toBe(asked[1]);
    await Promise.all(asked);
    expect(i18n.translate("ar", "home.login")).not.toBe(i18n.translate("en", "home.login"));
    await i18n.loadAllLanguages();
    expect(i18n.LANGUAGES.every(i18n.isLanguageLoaded)).toBe(true);
  });
});
