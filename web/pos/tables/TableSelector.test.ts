import { describe, expect, it } from "vitest";
import { getTranslator } from "../../i18n/translation";
import { tableButtonLabel } from "./TableSelector";

describe("table button label", () => {
  it.each([
    ["en", null, "Select Table"],
    ["en", { id: "t1", name: "Terrace TABLE 4" }, "Terrace TABLE 4"],
    ["en", { id: "t1", name: "12" }, "Table 12"],
    ["en", { id: "t9", name: null }, "Table t9"],
    ["fr", { id: "t1", name: "12" }, "Table 12"],
    ["es", { id: "t1", name: "12" }, "Mesa 12"],
  ])("%s %j", (language, table, label) => {
    expect(tableButtonLabel(getTranslator(language), table)).toBe(label);
  });
});
