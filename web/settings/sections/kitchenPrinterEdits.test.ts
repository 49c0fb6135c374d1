import { describe, expect, it } from "vitest";
import type { PrinterRecord } from "../../printing/printersApi";
import { printerTextFields } from "./kitchenPrinterEdits";

const record: PrinterRecord = { id: "p1", name: "Grill", port: 9101, copies: 2 };
const texts = { name: " Grill ", ipAddress: " 10.0.0.5 ", port: "9100", copies: "1" };

describe("kitchen printer text group", () => {
  it.each([
    [{ copies: "0" }, { copies: 2 }],
    [{ copies: "25" }, { copies: 25 }],
    [{ copies: "abc" }, { copies: 2 }],
    [{ port: "" }, { port: 9100 }],
    [{ port: "x" }, { port: 9101 }],
    [{}, { name: "Grill", ipAddress: "10.0.0.5", port: 9100, copies: 1 }],
  ])("%j saves %j", (change, expected) => {
    expect(printerTextFields(record, { ...texts, ...change })).toMatchObject(expected);
  });
});
