// @vitest-environment jsdom
import { renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { resetSettingsStore, useSettingsStore } from "../../settings/useSettingsStore";
import { dateLocale, formatDateIn, formatNumberIn, lri, useCurrency } from ".";

afterEach(() => resetSettingsStore());

describe("useCurrency", () => {
  it("shows amounts with the terminal defaults", () => {
    const { result } = renderHook(() => useCurrency());
    expect(result.current.fmt(98.5)).toBe("98.50 DA");
    expect(result.current.formatCurrency(-3)).toBe("-3.00 DA");
  });

  it.each([["12.5"], [null], [NaN], [Infinity]])("writes %j as zero", (amount) => {
    const { result } = renderHook(() => useCurrency());
    expect(result.current.fmt(amount)).toBe("0.00 DA");
  });

  it.each([
    [{ currencySymbol: "$", currencyPosition: "before", currencySpace: false }, "$98.50"],
    [{ currencySymbol: "", currencyPosition: "after", currencySpace: true }, "98.50 $"],
    [{ currencySymbol: "€", currencyPosition: "left", currencySpace: true }, "€ 98.50"],
  ])("follows the store's format %j", (state, text) => {
    useSettingsStore.setState(state);
    const { result } = renderHook(() => useCurrency());
    expect(result.current.fmt(98.5)).toBe(text);
  });

  it("follows the platform's fixed-point rounding with 0 decimals", () => {
    const { result } = renderHook(() => useCurrency());
    expect(result.current.fmt(2.5, 0)).toBe((2.5).toFixed(0) + " DA");
  });
});

describe("dates, numbers and direction marks", () => {
  it("answers a text that is no date unchanged", () => {
    expect(formatDateIn("fr", "not a date")).toBe("not a date");
  });

  it("gives Chinese dates for cn though the platform knows no cn locale", () => {
    expect(dateLocale("cn").code).toBe("zh-CN");
    expect(formatNumberIn("cn", 1234.5)).toBe(new Intl.NumberFormat().format(1234.5));
  });

  it("isolates a phone number inside right-to-left text", () => {
    expect(lri("+213 555")).toBe("\u2066+213 555\u2069");
    expect(lri()).toBe("\u2066\u2069");
  });
});
