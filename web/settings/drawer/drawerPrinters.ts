import type { PrinterRecord } from "../../printing/printersApi";
import type { BluetoothDevice, UsbDevice } from "../deviceDiscovery";
import type { PrinterListEntry } from "../printerList";

export type DrawerPrinterSource = "network" | "system" | "bluetooth" | "usb";

/** One printer the drawer may be wired to, whichever way the terminal sees it. */
export interface DrawerPrinter {
  id: string;
  name: string;
  source: DrawerPrinterSource;
  address: string;
  port: number;
  /** Network printers: the record's switch. */
  enabled?: boolean;
  /** Windows printers: the spooler name, and the port name shown when there is no address. */
  printerName?: string;
  portName?: string;
}

export const SOURCE_BADGES: Record<DrawerPrinterSource, string> = {
  network: "Network",
  system: "System",
  bluetooth: "Bluetooth",
  usb: "USB",
};

const DEFAULT_PORT = 9100;

/**
 * The address and port a spooler port name carries: "IP_10.0.0.5_9101", "10.0.0.5:9101" and a
 * CUPS device URI "socket://10.0.0.5:9101" all give 10.0.0.5 and 9101; no digits after the
 * address give 9100; "USB001" gives no address.
 */
export function parsePortName(portName: string): { address: string; port: number } {
  const match = /(\d{1,3}(?:\.\d{1,3}){3})(?:[_:](\d{2,5})(?!\d))?/.exec(portName);
  if (!match) return { address: "", port: DEFAULT_PORT };
  return { address: match[1], port: match[2] ? Number(match[2]) : DEFAULT_PORT };
}

const textOf = (v: unknown) => (typeof v === "string" ? v : "");

export function networkPrinters(records: readonly PrinterRecord[]): DrawerPrinter[] {
  return records.map((p) => ({
    id: `net:${p.id}`,
    name: p.name,
    source: "network",
    address: p.ipAddress ?? "",
    port: p.port || DEFAULT_PORT,
    enabled: p.isEnabled !== false,
  }));
}

export function systemPrinters(list: readonly PrinterListEntry[]): DrawerPrinter[] {
  return list.map((entry, i) => {
    const e = typeof entry === "string" ? { Name: entry } : entry;
    const name = textOf(e.Name) || textOf(e.id) || `Printer ${i + 1}`;
    const portName = textOf(e.PortName);
    const { address, port } = parsePortName(portName);
    return {
      id: `sys:${name}`,
      name,
      source: "system",
      address,
      port,
      printerName: name,
      portName,
    };
  });
}

export function bluetoothPrinters(devices: readonly BluetoothDevice[]): DrawerPrinter[] {
  return devices.map((d) => ({
    id: `bt:${d.address}`,
    name: d.name || d.address,
    source: "bluetooth",
    address: d.address,
    port: DEFAULT_PORT,
  }));
}

export function usbPrinters(devices: readonly UsbDevice[]): DrawerPrinter[] {
  return devices.map((d) => ({
    id: `usb:${d.id}`,
    name: d.name || d.id,
    source: "usb",
    address: d.id,
    port: DEFAULT_PORT,
  }));
}

/** Entries whose name, address or badge label holds the trimmed search text, any case. */
export function searchPrinters(list: readonly DrawerPrinter[], search: string): DrawerPrinter[] {
  const q = search.trim().toLowerCase();
  if (!q) return [...list];
  return list.filter((p) =>
    [p.name, p.address, SOURCE_BADGES[p.source]].some((v) => v.toLowerCase().includes(q)),
  );
}

/** What choosing an entry saves: its id, its address (or none) and its port. */
export function choiceFields(p: DrawerPrinter) {
  return {
    cashDrawerAssociatedPrinterId: p.id,
    cashDrawerPrinterHost: p.address || "",
    cashDrawerPrinterPort: p.port || DEFAULT_PORT,
  };
}

/** An entry has its own test when it has an address, or is a Windows printer with a name. */
export const canTestEntry = (p: DrawerPrinter) =>
  Boolean(p.address) || (p.source === "system" && Boolean(p.printerName));
