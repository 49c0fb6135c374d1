import { describe, expect, it } from "vitest";
import { previewHeight } from "./printPreview";

describe("previewHeight", () => {
  it.each<[string, unknown, number]>([
    ["no lines", [], 350],
    ["not a list", null, 350],
    ["two plain lines", [{}, { selectedAddons: [] }], 400],
    [
      "a line with two add-ons and a variant",
      [{ selectedAddons: [{}, {}], selectedVariant: { id: "l" } }],
      411,
    ],
    // 350 + 75 + 24 + 12 = 461, capped.
    [
      "three lines, two add-ons, one variant",
      [{ selectedAddons: [{}, {}] }, { selectedVariant: {} }, {}],
      450,
    ],
  ])("%s", (_name, items, expected) => {
    expect(previewHeight(items)).toBe(expected);
  });
});
