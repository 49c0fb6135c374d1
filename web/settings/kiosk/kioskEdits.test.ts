import { describe, expect, it } from "vitest";
import { mergeKiosk } from "../settingsLoad";
import { defaultKioskSettings } from "../settingsDefaults";
import {
  attractWith,
  kioskNumber,
  orderTypeLabel,
  taglineCodes,
  toggleCode,
  printerChange,
} from "./kioskEdits";

describe("kiosk number fields", () => {
  it.each([
    ["emptied idle timer", "", 60, 60],
    ["idle below the arrows' range", "5", 60, 5],
    ["grid spacing 0", "0", 24, 24],
    ["one item a row", "1", 3, 1],
    ["leading number of mixed text", "12px", 24, 12],
    ["negative kept", "-4", 10, -4],
    ["no number", "abc", 10, 10],
  ])("%s", (_, text, fallback, stored) => {
    expect(kioskNumber(text, fallback)).toBe(stored);
  });
});

describe("kiosk edits", () => {
  it("appends a checked code and removes an unchecked one", () => {
    expect(toggleCode(["takeaway"], "dine-in", true)).toEqual(["takeaway", "dine-in"]);
    expect(toggleCode(["takeaway", "dine-in"], "takeaway", false)).toEqual(["dine-in"]);
    expect(toggleCode(undefined, "fr", true)).toEqual(["fr"]);
    expect(orderTypeLabel("dine-in")).toBe("Dine In");
  });

  it("writes a whole slideshow even when none is stored", () => {
    expect(attractWith(undefined, { showLogo: false })).toEqual({
      showLogo: false,
      interval: 10,
      slides: [],
    });
    expect(taglineCodes(undefined)).toHaveLength(5);
    expect(taglineCodes([])).toEqual([]);
  });

  it("drops the printer name for the system default from what is stored", () => {
    const kiosk = { ...defaultKioskSettings(), printerName: "Epson" };
    const stored = JSON.parse(JSON.stringify({ ...kiosk, ...printerChange(null) }));
    expect("printerName" in stored).toBe(false);
    expect(printerChange("Star")).toEqual({ printerName: "Star" });
  });

  it("lets the record win member by member, a slideshow without slides replacing the local one", () => {
    const merged = mergeKiosk(
      { theme: "light", itemsPerRow: 4 },
      { theme: "dark", attractMode: { showLogo: false, interval: 5 } },
    );
    expect(merged).toMatchObject({ theme: "dark", itemsPerRow: 4, gridGap: 24 });
    expect(merged.attractMode).toEqual({ showLogo: false, interval: 5 });
  });
});
