// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { rangeLabel, TimePicker } from "./DatePickers";
import { getTranslator } from "../i18n/translation";

afterEach(cleanup);

describe("rangeLabel", () => {
  const now = new Date(2024, 4, 15, 10);
  const t = getTranslator("en");
  it.each([
    [{ from: new Date(2024, 4, 15), to: new Date(2024, 4, 15, 12) }, "en", "Today"],
    [{ from: new Date(2024, 4, 10), to: new Date(2024, 4, 10, 18) }, "en", "May 10"],
    [{ from: new Date(2024, 4, 2), to: new Date(2024, 4, 10) }, "en", "May 2 – May 10"],
    [{ from: new Date(2024, 4, 2) }, "fr", "mai 2"],
    [undefined, "en", "Pick dates"],
  ])("%j in %s reads %j", (range, language, expected) => {
    expect(rangeLabel(range, language, t, undefined, now)).toBe(expected);
  });
});

describe("TimePicker", () => {
  it("shows 00:00 without a value and keeps the minutes when an hour is picked", () => {
    const change = vi.fn();
    render(<TimePicker onChange={change} />);
    fireEvent.click(screen.getByRole("button", { name: "00:00" }));
    const hours = screen.getByRole("listbox", { name: "Hours" });
    fireEvent.click(hours.querySelectorAll("button")[9]);
    expect(change).toHaveBeenCalledWith("09:00");
  });
});
