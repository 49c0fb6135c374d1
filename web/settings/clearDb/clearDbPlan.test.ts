import { describe, expect, it } from "vitest";
import {
  ALL_CATEGORY_KEYS,
  choosePreset,
  clearErrorText,
  executeBody,
  isReady,
  isSensitive,
  pinText,
  selectedTotal,
  toggleCategory,
  type ClearSelection,
} from "./clearDbPlan";

const t = (_key: string, fallback?: string) => fallback ?? _key;
const refused = (error: string, detail?: string) => ({
  message: "request failed",
  response: { error, ...(detail ? { detail } : {}) },
});

describe("clear database plan", () => {
  it("unticking a preset's category leaves the preset", () => {
    const sales = toggleCategory(choosePreset("clear_sales"), "cash");
    expect(executeBody(sales, true, "")).toEqual({
      categories: ["orders", "reports"],
      backup: true,
      confirm: "CLEAR",
    });
  });

  it("asks for the PIN for a factory reset and for sensitive categories", () => {
    const reset = choosePreset("factory_reset");
    expect(isSensitive(reset)).toBe(true);
    expect(executeBody(reset, false, " 1234 ")).toMatchObject({
      preset: "factory_reset",
      pin: "1234",
      backup: false,
    });
    let byHand: ClearSelection = { categories: [], preset: null };
    for (const key of ALL_CATEGORY_KEYS) byHand = toggleCategory(byHand, key);
    expect(isSensitive(byHand)).toBe(true);
    expect(executeBody(byHand, true, "1234")).not.toHaveProperty("preset");
    expect(isSensitive(choosePreset("clear_operational"))).toBe(false);
  });

  it.each([
    ["CLEAR", "", "orders", true],
    ["clear", "", "orders", false],
    ["CLEAR", "123", "customers", false],
    ["CLEAR", "1234", "customers", true],
  ])("confirm %s, PIN %s, %s: ready %s", (confirm, pin, key, ready) => {
    const selection = toggleCategory({ categories: [], preset: null }, key as "orders");
    expect(isReady(selection, confirm, pin, "idle")).toBe(ready);
    expect(isReady(selection, confirm, pin, "error")).toBe(false);
  });

  it("keeps digits only, eight at most, and counts a missing count as 0", () => {
    expect(pinText("12a3-456789")).toBe("12345678");
    expect(selectedTotal({ orders: 1200, cash: 3 }, ["orders", "cash", "reports"])).toBe(1203);
  });

  it.each([
    [refused("invalid_pin"), "Incorrect security PIN."],
    [refused("backup_failed", "disk full"), "Backup failed — nothing was deleted. (disk full)"],
    [refused("backup_failed"), "Backup failed — nothing was deleted."],
    [refused("admin_only"), "Administrators only."],
    [refused("clear_failed", "locked"), "The operation failed. Nothing was deleted. (locked)"],
    [new Error("offline"), "offline"],
    [{}, "The operation failed. Nothing was deleted."],
  ])("error %j reads %s", (error, text) => {
    expect(clearErrorText(error, t)).toBe(text);
  });
});
