// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { useLanguageStore } from "../../i18n/translation";
import { freshSettings } from "../testing/settingsServer";
import { useSettingsStore } from "../useSettingsStore";
import LayoutSection from "./LayoutSection";

beforeEach(() => {
  freshSettings();
  useLanguageStore.setState({ language: "en" });
  const invoice = useSettingsStore.getState().invoiceSettings;
  useSettingsStore.setState({
    invoiceSettings: { ...invoice, showLogo: true, showTax: false, showCashierName: true },
  });
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

it("shows each document switch with its state and description, and a press writes only its own member", async () => {
  render(<LayoutSection />);
  const logo = screen.getByRole("switch", { name: "Show Logo" });
  const tax = screen.getByRole("switch", { name: "Show Tax" });
  expect(logo.getAttribute("aria-checked")).toBe("true");
  expect(tax.getAttribute("aria-checked")).toBe("false");
  expect(screen.getByText("Print the tax lines on documents.")).toBeTruthy();

  fireEvent.click(tax);
  await waitFor(() => expect(useSettingsStore.getState().invoiceSettings.showTax).toBe(true));
  expect(useSettingsStore.getState().invoiceSettings).toMatchObject({
    showLogo: true,
    showCashierName: true,
  });
  await waitFor(() => expect(tax.getAttribute("aria-checked")).toBe("true"));
});
