import { describe, expect, it } from "vitest";
import type { DayFigures } from "../printing/dayFigures";
import { figureChanges, storedChanges } from "./closureCheck";
import type { SalesFigures } from "./reportsApi";
import { toSnapshot } from "./zreportSnapshotsApi";

// 18.50 of lines with 1.85 of VAT: the gross sales are the lines, the total sales hold the VAT.
const day = (grossSales: number) => ({ grossSales }) as DayFigures;
const shown = {
  day: day(18.5),
  totalSales: 20.35,
  netSales: 20.35,
  totalEncaissement: 20.35,
  totalDecaissement: 0,
  expectedCash: 110,
  cashDifference: 0,
  totalTransactions: 1,
} as SalesFigures;

describe("the figures a closure is counted against", () => {
  it("a sale landed since the screen loaded: each moved figure, before and now", () => {
    const now = {
      ...shown,
      day: day(24),
      totalSales: 26.35,
      netSales: 26.35,
      totalEncaissement: 26.35,
      expectedCash: 116,
      cashDifference: -6,
      totalTransactions: 2,
    };
    expect(figureChanges(shown, now).map((c) => [c.label, c.before, c.now])).toEqual([
      ["Gross Sales", 18.5, 24],
      ["Total Sales", 20.35, 26.35],
      ["Total Encaissement", 20.35, 26.35],
      ["Expected Cash", 110, 116],
      ["Cash Difference", 0, -6],
      ["Total Orders", 1, 2],
    ]);
  });

  it("nothing moved, to the cent: no question", () => {
    expect(figureChanges(shown, { ...shown, expectedCash: 110.001 })).toEqual([]);
  });

  it("the stored closure is read against the screen by its own fields", () => {
    const stored = toSnapshot({
      gross_sales: 18.5,
      net_sales: 20.35,
      total_encaissement: 20.35,
      total_decaissement: 0,
      expected_cash: 110,
      difference: 0,
      total_transactions: 1,
    });
    expect(storedChanges(shown, stored)).toEqual([]);
    expect(storedChanges(shown, { ...stored, difference: -6 })).toEqual([
      { labelKey: "reports.cash_difference", label: "Cash Difference", before: 0, now: -6 },
    ]);
  });
});
