import type { PrinterRecord } from "../../printing/printersApi";
import { wholeNumber } from "../numericField";

export interface PrinterTexts {
  name: string;
  ipAddress: string;
  port: string;
  copies: string;
}

export const NEW_KITCHEN_PRINTER: Partial<PrinterRecord> = {
  name: "New Kitchen Printer",
  type: "kitchen",
  connection: "",
  ipAddress: "",
  port: 9100,
  copies: 1,
  isEnabled: true,
  autoPrintOnOrder: true,
};

/**
 * The text group a card saves together: trimmed name and address; port and copies as whole
 * numbers, each keeping the record's value when its text is not one. An empty port is 9100.
 */
export function printerTextFields(
  record: PrinterRecord,
  texts: PrinterTexts,
): Pick<PrinterRecord, "name" | "ipAddress" | "port" | "copies"> {
  const port = texts.port.trim() === "" ? 9100 : (wholeNumber(texts.port) ?? record.port ?? 9100);
  const copies = wholeNumber(texts.copies);
  return {
    name: texts.name.trim(),
    ipAddress: texts.ipAddress.trim(),
    port,
    copies: copies !== null && copies >= 1 ? copies : (record.copies ?? 1),
  };
}

/** The heading's detail line of a printer card. */
export function printerDetail(record: PrinterRecord, notSelected: string): string {
  const address = record.ipAddress ?? "";
  if (record.connection === "network") return `${address}:${record.port ?? 9100}`;
  if (record.connection === "bluetooth")
    return address ? `BT: ${address.slice(0, 8)}...` : notSelected;
  return address ? `USB: ${address}` : notSelected;
}
