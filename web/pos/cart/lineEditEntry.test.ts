import { describe, expect, it } from "vitest";
import type { KeypadKey } from "../../ui/keypadEntry";
import { pressLineKey, savedLineFigures, type FieldEntry, type LineField } from "./lineEditEntry";

const typed = (field: LineField, start: FieldEntry, keys: KeypadKey[]) =>
  keys.reduce((entry, key) => pressLineKey(field, entry, key), start).text;

describe("line editor keys", () => {
  it.each([
    ["quantity", { text: "3", fresh: true }, ["5"], "5"],
    ["quantity", { text: "3", fresh: true }, ["decimal", "2"], "2"],
    ["quantity", { text: "0", fresh: false }, ["4", "2"], "42"],
    ["quantity", { text: "7", fresh: false }, ["backspace"], "0"],
    ["price", { text: "12.50", fresh: true }, ["9"], "9"],
    ["price", { text: "12.50", fresh: true }, ["decimal", "5"], "0.5"],
    ["price", { text: "0", fresh: false }, ["decimal", "5"], "0.5"],
    ["price", { text: "0", fresh: false }, ["7"], "7"],
    ["price", { text: "1.5", fresh: false }, ["decimal", "2"], "1.52"],
    ["price", { text: "12", fresh: false }, ["backspace", "backspace"], "0"],
  ] as [LineField, FieldEntry, KeypadKey[], string][])(
    "%s %j %j → %s",
    (field, start, keys, text) => {
      expect(typed(field, start, keys)).toBe(text);
    },
  );

  it.each([
    ["3", "4", { ok: true, quantity: 3, basePrice: 4 }],
    ["2", "0", { ok: true, quantity: 2, basePrice: 0 }],
    ["0", "4", { ok: false, field: "quantity", reading: { ok: false, error: "zero" } }],
    ["", "2.5", { ok: false, field: "quantity", reading: { ok: false, error: "required" } }],
    ["1o", "4", { ok: false, field: "quantity", reading: { ok: false, error: "invalid" } }],
    ["3", "abc", { ok: false, field: "price", reading: { ok: false, error: "invalid" } }],
    ["3", "1o.3S", { ok: false, field: "price", reading: { ok: false, error: "invalid" } }],
    ["3", "-8", { ok: false, field: "price", reading: { ok: false, error: "negative" } }],
  ])("saves %j and %j as %j", (quantity, price, figures) => {
    expect(savedLineFigures(quantity, price)).toEqual(figures);
  });
});
