import { describe, expect, it } from "vitest";
import { decodeEscPos, printedTexts } from "../printing/testing/escposDecoder";
import { getTranslator } from "../i18n/translation";
import { emptyOwnerAnalytics, type OwnerAnalytics } from "./ownerAnalyticsApi";
import { buildOwnerAnalyticsCsv, buildOwnerAnalyticsTicket } from "./ownerReport";

const t = getTranslator("en");
const label = (method: string) => ({ cash: "Cash", card: "Card" })[method] ?? method;

// A day with sales but no register movement, and a top category that has no name.
function dayWithoutMovements(): OwnerAnalytics {
  const d = emptyOwnerAnalytics();
  d.profitability = { ...d.profitability, revenue: 12, grossProfit: 12, netProfit: 12 };
  d.profitability.hasData = true;
  d.sales = { ...d.sales, orders: 1, itemsSold: 2, hasData: true };
  d.cash.openingCash = 50;
  d.cash.expectedCash = 50;
  d.topPerformers.topCategory = { name: "", revenue: 12, units: 2 };
  d.topPerformers.hasData = true;
  return d;
}

describe("the owner analytics CSV", () => {
  it("quotes every cell and writes the filters' commas as semicolons", () => {
    const csv = buildOwnerAnalyticsCsv(
      dayWithoutMovements(),
      t,
      label,
      "05/03/2026 00:00 — 05/03/2026 23:59",
      "Cash Register: Front, Bar",
    );
    const rows = csv.split("\n");
    expect(rows.slice(0, 4)).toEqual([
      '"Owner Analytics",""',
      '"Period","05/03/2026 00:00 — 05/03/2026 23:59"',
      '"Data Filters","Cash Register: Front; Bar"',
      '"",""',
    ]);
    expect(rows).toContain('"Revenue","12.00"');
    expect(rows).toContain('"Opening Cash","50.00"');
    expect(rows.at(-1)).toBe('"Top Category"," — 12.00"');
  });
});

describe("the owner analytics ticket", () => {
  it("prints no data for empty cash lists, the opening cash in any case, and a nameless top", async () => {
    const bytes = await buildOwnerAnalyticsTicket({
      data: dayWithoutMovements(),
      t,
      methodLabel: label,
      fmt: (n) => `${n.toFixed(2)} $`,
      widthPx: 576,
      lineChars: 48,
      restaurant: { name: "Chez Nous" },
      rangeText: "05/03/2026 00:00 — 05/03/2026 23:59",
      filtersText: "",
      userName: "owner",
      now: new Date(2026, 2, 5, 21, 0),
    });
    const lines = printedTexts(decodeEscPos(bytes));
    const after = (title: string) => lines[lines.indexOf(title) + 2];
    expect(after("Cash by Register")).toBe("No data");
    expect(after("Payment Methods")).toBe("No data");
    expect(lines.some((l) => /^Opening Cash \.+ 50\.00 \$$/.test(l))).toBe(true);
    expect(lines.some((l) => /^Top Category \.+  - 12\.00 \$$/.test(l))).toBe(true);
    for (const performer of ["Top Selling Item", "Best Cashier", "Best Waiter"])
      expect(lines).toContainEqual(
        expect.stringMatching(new RegExp(`^${performer} \\.+ No data$`)),
      );
    expect(Array.from(bytes.subarray(0, 2))).toEqual([0x1b, 0x40]);
  });
});
