// Whether the figures a manager counted against are still the day's: the figures on screen
// against those loaded at the moment of saving, and against those the closure stored. Compared
// in whole cents.
import { toMinor } from "../pos/orders/minorUnits";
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

type Compared = [keyof SalesFigures, keyof Snapshot, string, string, boolean?];

const COMPARED: Compared[] = [
  ["totalSales", "grossSales", "zreport.gross_sales", "Gross Sales"],
  ["netSales", "netSales", "reports.total_sales", "Total Sales"],
  ["totalEncaissement", "totalEncaissement", "reports.total_encaissement", "Total Encaissement"],
  ["totalDecaissement", "totalDecaissement", "reports.total_decaissement", "Total Décaissement"],
  ["expectedCash", "expectedCash", "reports.expected_cash", "Expected Cash"],
  ["cashDifference", "difference", "reports.cash_difference", "Cash Difference"],
  ["totalTransactions", "totalTransactions", "reports.total_orders", "Total Orders", true],
];

const differ = (a: number, b: number) => toMinor(a) !== toMinor(b);

/** The figures that moved between the screen's and a fresh load, in the report's order. */
export function figureChanges(before: SalesFigures, now: SalesFigures): FigureChange[] {
  return COMPARED.filter(([key]) => differ(before[key] as number, now[key] as number)).map(
    ([key, , labelKey, label, count]) => ({
      labelKey,
      label,
      before: before[key] as number,
      now: now[key] as number,
      count,
    }),
  );
}

/** The figures a stored closure holds that differ from those the manager saved against. */
export function storedChanges(shown: SalesFigures, stored: Snapshot): FigureChange[] {
  return COMPARED.filter(([key, field]) =>
    differ(shown[key] as number, stored[field] as number),
  ).map(([key, field, labelKey, label, count]) => ({
    labelKey,
    label,
    before: shown[key] as number,
    now: stored[field] as number,
    count,
  }));
}
