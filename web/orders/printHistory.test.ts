import { describe, expect, it } from "vitest";
import type { ReceiptPrint } from "../pos/payment/receiptPrintsApi";
import type { Translate } from "../i18n/translation";
import { printHistoryRow } from "./printHistory";

const t: Translate = (_key, fallback = "", vars = {}) =>
  fallback.replace(/{{(\w+)}}/g, (_, name) => String(vars[name]));

const print = (fields: Partial<ReceiptPrint>): ReceiptPrint => ({
  id: "r1",
  orderId: "o1",
  orderNumber: "0042",
  ordinal: 2,
  copies: 1,
  ok: true,
  reason: "",
  path: "escpos",
  userName: "Amina",
  terminal: "a1b2c3-d4",
  itemCount: 3,
  total: 30,
  created: new Date(),
  ...fields,
});

describe("printHistoryRow", () => {
  it.each([
    ["printed", {}, "Printed"],
    ["unconfigured", { ok: false, reason: "unconfigured" }, "No printer configured"],
    ["no text for the reason", { ok: false, reason: "no-permission" }, "no-permission"],
    ["no reason", { ok: false, reason: "" }, "Print Failed"],
  ])("result when %s", (_, fields, result) => {
    expect(printHistoryRow(print(fields), "here", t).result).toBe(result);
  });

  it.each([
    ["this terminal", "a1b2c3-d4", "This device"],
    ["another", "zz99-e5-f6", "Device zz99"],
    ["none", "", "—"],
  ])("terminal of %s", (_, terminal, label) => {
    expect(printHistoryRow(print({ terminal }), "a1b2c3-d4", t).terminal).toBe(label);
  });

  it("shows copies, and dashes for a print without lines or user", () => {
    expect(printHistoryRow(print({ copies: 3 }), "", t).copy).toBe("2×3");
    expect(printHistoryRow(print({ itemCount: 0, userName: "" }), "", t)).toMatchObject({
      who: "—",
      items: "—",
      showTotal: false,
    });
  });
});
