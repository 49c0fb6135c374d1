import { useCallback, useEffect, useState } from "react";
import { getPrinters } from "../printing/printBlob";
import { isDesktopHost } from "../shell/bridge";

export type PrinterListEntry = string | Record<string, unknown>;

/**
 * The system printer list as an array, whatever the printer command answered: JSON text is
 * parsed first (text that does not parse gives none), one printer object becomes a list of one.
 */
export function normalizePrinterList(answer: unknown): PrinterListEntry[] {
  let value = answer;
  if (typeof value === "string") {
    try {
      value = JSON.parse(value);
    } catch {
      return [];
    }
  }
  if (Array.isArray(value)) return value as PrinterListEntry[];
  if (value !== null && typeof value === "object") return [value as Record<string, unknown>];
  return [];
}

/** A list entry's printer name: the text itself, else its `Name`, `name` or `id`. */
export function printerEntryName(entry: PrinterListEntry): string {
  if (typeof entry === "string") return entry;
  for (const key of ["Name", "name", "id"]) {
    const v = entry?.[key];
    if (typeof v === "string" && v) return v;
  }
  return "";
}

/** Distinct non-blank printer names, first occurrence kept. */
export function printerNames(list: readonly PrinterListEntry[]): string[] {
  const names = list.map((e) => printerEntryName(e).trim()).filter(Boolean);
  return [...new Set(names)];
}

/** The host's system printers by name; outside the desktop host there are none. */
export function useSystemPrinters(): {
  names: string[];
  loading: boolean;
  isDesktopHost: boolean;
  refresh: () => Promise<void>;
} {
  const [names, setNames] = useState<string[]>([]);
  const [loading, setLoading] = useState(isDesktopHost);
  const refresh = useCallback(async () => {
    if (!isDesktopHost) {
      setLoading(false);
      return;
    }
    setLoading(true);
    try {
      setNames(printerNames(normalizePrinterList(await getPrinters())));
    } catch {
      // The previous names stay: a passing spooler hiccup must not empty the choice.
    } finally {
      setLoading(false);
    }
  }, []);
  useEffect(() => {
    void refresh();
  }, [refresh]);
  return { names, loading, isDesktopHost, refresh };
}

/** Answers of the host's device discovery that only say it is not there: no message. */
export function isSilentDiscoveryError(text: string): boolean {
  const lower = text.toLowerCase();
  return lower.includes("supported on mobile") || lower.includes("not allowed by acl");
}
