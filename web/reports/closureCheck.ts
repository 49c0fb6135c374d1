// Whether the figures a manager counted against are still the day's: the figures on screen
// against those loaded at the moment of saving, and against those the closure stored. Compared
// in whole cents.
import { toMinor } from "../pos/core/minorUnits";
import type { SalesFigures } from "./reportsApi";
import type { Snapshot } from "./zreportSnapshotsApi";

export interface FigureChange {
  /** Dictionary key and English text of the figure's label. */
  labelKey: string;
  label: string;
  before: number;
  now: number;
  /** A count, not money. */
  count?: boolean;
}

type Compared = [(f: SalesFigures) => number, keyof Snapshot, string, string, boolean?];

const of = (key: keyof SalesFigures) => (f: SalesFigures) => f[key] as number;

// The closure's gross sales are the day's: the lines before discounts, without VAT.
const COMPARED: Compared[] = [
  [(f) => f.day?.grossSales ?? 0, "grossSales", "zreport.gross_sales", "Gross Sales"],
  [of("netSales"), "netSales", "reports.total_sales", "Total Sales"],
  [
    of("totalEncaissement"),
    "totalEncaissement",
    "reports.total_encaissement",
    "Total Encaissement",
  ],
  [
    of("totalDecaissement"),
    "totalDecaissement",
    "reports.total_decaissement",
    "Total Décaissement",
  ],
  [of("expectedCash"), "expectedCash", "reports.expected_cash", "Expected Cash"],
  [of("cashDifference"), "difference", "reports.cash_difference", "Cash Difference"],
  [of("totalTransactions"), "totalTransactions", "reports.total_orders", "Total Orders", true],
];

const differ = (a: number, b: number) => toMinor(a) !== toMinor(b);

/** The figures that moved between the screen's and a fresh load, in the report's order. */
export function figureChanges(before: SalesFigures, now: SalesFigures): FigureChange[] {
  return COMPARED.filter(([read]) => differ(read(before), read(now))).map(
    ([read, , labelKey, label, count]) => ({
      labelKey,
      label,
      before: read(before),
      now: read(now),
      count,
    }),
  );
}

/** The figures a stored closure holds that differ from those the manager saved against. */
export function storedChanges(shown: SalesFigures, stored: Snapshot): FigureChange[] {
  return COMPARED.filter(([read, field]) => differ(read(shown), stored[field] as number)).map(
    ([read, field, labelKey, label, count]) => ({
      labelKey,
      label,
      before: read(shown),
      now: stored[field] as number,
      count,
    }),
  );
}
