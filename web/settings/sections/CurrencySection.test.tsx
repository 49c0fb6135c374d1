// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { installFakeFetch, listPage } from "../../shell/access/testing/fakeFetch";
import { useLanguageStore } from "../../i18n/translation";
import type { DeviceStore } from "../../shell/sqlStorage";
import { resetSettingsStore, setSettingsDeviceStore, useSettingsStore } from "../useSettingsStore";
import CurrencySection from "./CurrencySection";

const RECORD = { id: "settings1", collectionName: "settings", currencySymbol: "€" };

function server(refuse: boolean) {
  const fetch = installFakeFetch();
  fetch.answerWith((req) => {
    if (req.method === "GET") return { status: 200, body: listPage([RECORD]) };
    if (refuse)
      return {
        status: 403,
        body: {
          status: 403,
          message: "You are not allowed to change these settings.",
          data: {
            currencySymbol: { message: "Changing this setting needs the right settings.manage." },
          },
        },
      };
    return { status: 200, body: { ...RECORD, ...(req.body as object) } };
  });
}

beforeEach(() => {
  resetSettingsStore();
  const items = new Map<string, unknown>();
  const store: DeviceStore = {
    getItem: async <T,>(key: string) => (items.get(key) ?? null) as T | null,
    setItem: async (key, value) => void items.set(key, value),
    removeItem: async (key) => void items.delete(key),
  };
  setSettingsDeviceStore(store);
  useLanguageStore.setState({ language: "en" });
  useSettingsStore.setState({ currencySymbol: "€", currencyPosition: "after" });
  vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

it.each([
  [false, "✓ Saved", "$"],
  [true, "Save", "€"],
])("a save the server refuses (%s) shows %j and the field %j", async (refuse, label, shown) => {
  server(refuse);
  render(<CurrencySection />);
  fireEvent.change(screen.getByTestId("currency-symbol"), { target: { value: "$" } });
  fireEvent.click(screen.getByTestId("currency-save"));
  await waitFor(() => expect(useSettingsStore.getState().currencySymbol).toBe(shown));
  await waitFor(() => expect(screen.getByTestId("currency-save").textContent).toBe(label));
  expect((screen.getByTestId("currency-symbol") as HTMLInputElement).value).toBe(shown);
});
