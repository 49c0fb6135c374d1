import { describe, expect, it } from "vitest";
import { buildDictionary, slots } from "../i18n/slots";
import { EVENING } from "../tests/eveningFigures";
import { DAY_SECTIONS, dayFigureLines, dayFigureRows, readDayFigures } from "./dayFigures";

const day = readDayFigures(EVENING)!;

describe("the day's figures", () => {
  it("are listed once each, a method that took nothing left out", () => {
    const rows = dayFigureRows(day);
    const keys = rows.map((r) => r.key);
    expect(new Set(keys).size).toBe(keys.length);
    expect(keys).toContain("method_cash");
    expect(keys).not.toContain("method_ewallet");
    expect(rows.find((r) => r.key === "vat")?.value).toBe(7.97);
  });

  it("each label is the English dictionary's text", () => {
    const english = buildDictionary(slots.en);
    for (const r of dayFigureRows(day)) expect(english[`figures.${r.key}`]).toBe(r.label);
    for (const s of DAY_SECTIONS) expect(english[`figures.${s.key}`]).toBe(s.label);
  });

  it("print with a minus what is taken off, and a section masked without its right", () => {
    const lines = dayFigureLines(
      day,
      (_k, text) => text,
      (r) => r.section !== "drawer",
    );
    const byName = Object.fromEntries(lines.map((l) => [l.name.trim(), l]));
    expect(byName["Discounts"].totalPrice).toBe(-3);
    expect(byName["Refunds"].totalPrice).toBe(-8.8);
    expect(byName["Total Sales"].totalPrice).toBe(87.67);
    expect(byName["Expected Cash"].totalPrice).toBeNull();
    expect(lines[0].name).toBe("--- Sales ---");
  });

  it("reads a missing or loose answer as zeros, none as null", () => {
    expect(readDayFigures(null)).toBeNull();
    expect(readDayFigures({ vat: "x", received: { cash: 3 } })).toMatchObject({
      vat: 0,
      received: { cash: 3 },
    });
  });
});
