import { pb } from "../shell/pb";

/** A `settings_printers` record as stored (the pages use the record without mapping). */
export interface PrinterRecord {
  id: string;
  name: string;
  type?: string;
  connection?: string;
  ipAddress?: string;
  port?: number;
  protocol?: string;
  paperWidth?: string;
  orientation?: string;
  copies?: number;
  header?: string;
  footer?: string;
  autoPrintOnOrder?: boolean;
  isEnabled?: boolean;
  [field: string]: unknown;
}

export type PrinterWrite = Partial<Omit<PrinterRecord, "id">>;

export const KITCHEN_PRINTER_TYPES: readonly string[] = ["kitchen", "thermal", "dotmatrix"];

export function isKitchenPrinter(printer: { type?: unknown }): boolean {
  return typeof printer.type === "string" && KITCHEN_PRINTER_TYPES.includes(printer.type);
}

const printers = () => pb.collection("settings_printers");

export const printersApi = {
  async getAll(): Promise<PrinterRecord[]> {
    // No sort: creation order decides which enabled printer is the default one.
    return printers().getFullList<PrinterRecord>({ requestKey: null });
  },
  async create(data: PrinterWrite): Promise<PrinterRecord> {
    return printers().create<PrinterRecord>(data);
  },
  async update(id: string, data: PrinterWrite): Promise<PrinterRecord> {
    return printers().update<PrinterRecord>(id, data);
  },
  async delete(id: string): Promise<true> {
    await printers().delete(id);
    return true;
  },
};
