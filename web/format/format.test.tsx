// @vitest-environment jsdom
import { render, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { resetSettingsStore, useSettingsStore } from "../settings/useSettingsStore";
import { describeInZones } from "../shell/testing/timeZones";
import {
  dateLocale,
  formatDateIn,
  formatNumberIn,
  formatTimeIn,
  lri,
  OrderNumber,
  orderRef,
  useCurrency,
} from ".";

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

  it("gives Chinese dates and numbers for cn, a code the platform knows no locale by", () => {
    expect(dateLocale("cn").code).toBe("zh-CN");
    expect(formatNumberIn("cn", 1234.5)).toBe(new Intl.NumberFormat("zh-CN").format(1234.5));
    const day = new Date(2026, 11, 17, 9, 5);
    expect(formatDateIn("cn", day)).toBe("2026年12月17日");
    expect(formatDateIn("cn", day)).not.toBe(formatDateIn("en", day));
  });

  it("keeps a number formatter per language and options, each answer the platform's own", () => {
    const cases: [string, Intl.NumberFormatOptions | undefined][] = [
      ["fr", undefined],
      ["fr", { minimumFractionDigits: 3 }],
      ["ar", { minimumFractionDigits: 3 }],
      ["fr", undefined],
    ];
    for (const [language, options] of cases)
      expect(formatNumberIn(language, 1234.5, options)).toBe(
        new Intl.NumberFormat(language, options).format(1234.5),
      );
    // Options the platform refuses answer the value as it is, every time.
    for (let i = 0; i < 2; i++)
      expect(formatNumberIn("fr", 7, { maximumFractionDigits: -1 })).toBe("7");
  });

  it("isolates a phone number inside right-to-left text", () => {
    expect(lri("+213 555")).toBe("\u2066+213 555\u2069");
    expect(lri()).toBe("\u2066\u2069");
  });
});

// The formatters keep their Intl formatters between calls; every answer must still be the
// platform's own, in each zone in turn (a formatter keeps the zone it was built in).
describeInZones("dates and times as the platform writes them", () => {
  const at = "2026-03-29T01:30:00.000Z"; // Paris moves its clocks this night, New York has already
  const options: (Intl.DateTimeFormatOptions | undefined)[] = [
    undefined,
    { hour: "2-digit", minute: "2-digit", second: "2-digit" },
    { year: "numeric" },
    { hour: "numeric" },
    { weekday: "long" },
    { dateStyle: "medium" },
    { timeStyle: "short" },
    { hour12: false },
  ];
  const cases = ["en", "fr", "ar", "cn"].flatMap((language) =>
    options.map((option) => [language, option] as const),
  );

  it.each(cases)("in %s with %j", (language, option) => {
    const tag = { en: "en-US", cn: "zh-CN" }[language] ?? language;
    // A refused option leaves the value as it came, as the formatters do.
    const platform = (value: number | string, write: (date: Date) => string) => {
      try {
        return write(new Date(value));
      } catch {
        return String(value);
      }
    };
    for (const value of [at, new Date(at).getTime() + 3_600_000]) {
      expect(formatDateIn(language, value, option)).toBe(
        platform(value, (date) =>
          date.toLocaleDateString(
            tag,
            option ?? { month: "short", day: "numeric", year: "numeric" },
          ),
        ),
      );
      expect(formatTimeIn(language, value, option)).toBe(
        platform(value, (date) =>
          date.toLocaleTimeString(tag, option ?? { hour: "2-digit", minute: "2-digit" }),
        ),
      );
    }
  });
});

describe("order numbers on screen", () => {
  it.each([
    ["261216#0004", "261216#0004"],
    ["261216#K0012", "261216#K0012"],
    ["0042", "#0042"],
    [" a1b2 ", "#a1b2"],
    ["", ""],
    [null, ""],
  ])("%j reads %j, with a single hash", (number, shown) => {
    expect(orderRef(number)).toBe(shown);
  });

  it("isolates the number left to right, so right-to-left text does not reverse it", () => {
    const { container } = render(
      <p dir="rtl">
        الطلب: <OrderNumber value="261216#0003" />
      </p>,
    );
    const bdi = container.querySelector("bdi")!;
    expect(bdi.getAttribute("dir")).toBe("ltr");
    expect(bdi.textContent).toBe("261216#0003");
  });
});
