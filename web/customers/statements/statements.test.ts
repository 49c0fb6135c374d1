import { beforeEach, describe, expect, it, vi } from "vitest";
import { useSettingsStore } from "../../settings/useSettingsStore";
import type { EscposTarget } from "../../printing/escposTransport";
import { normalizePrintConfigs, type PrintConfig } from "../../printing/printConfig";
import { decodeEscPos, printedTexts, textLines } from "../../printing/testing/escposDecoder";
import { buildTicketBytes, purchaseBalance, purchaseTicketView } from "./eventTickets";
import { buildStatementBytes, statementLineChars } from "./statementTicket";
import { buildStatementView, creditOf, debitOf, type StatementRow } from "./statementView";
import type { PrintContext } from "./ticketKit";

// Drawing needs a real canvas; the Arabic paths are not what these tables look at.
vi.mock("../../printing/raster", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../printing/raster")>()),
  rasterLine: async () => new Uint8Array([0x1d, 0x76, 0x30, 0, 1, 0, 1, 0, 0]),
  logoToEscposRaster: async () => null,
}));

const pc: PrintContext = {
  t: (key, fallback, vars) =>
    Object.entries(vars ?? {}).reduce(
      (text, [name, value]) => text.split(`{{${name}}}`).join(String(value)),
      fallback ?? key,
    ),
  fmt: (amount) => `$${Number(amount).toFixed(2)}`,
  toast: () => {},
};

const row = (
  day: number,
  type: StatementRow["type"],
  amount: number,
  balance: number,
  extra: Partial<StatementRow> = {},
): StatementRow => ({
  id: `${type}-${day}`,
  date: new Date(2026, 2, day, 12),
  type,
  description: `${type} ${day}`,
  amount,
  totalPaid: 0,
  status: "completed",
  balance,
  ...extra,
});

const target = (widthPx: number): EscposTarget => ({
  kind: "tcp",
  host: "127.0.0.1",
  port: 9100,
  widthPx,
  copies: 1,
});
const statementConfig = (fields: Partial<PrintConfig> = {}): PrintConfig => ({
  ...normalizePrintConfigs({}).statement,
  hideHeader: true,
  showFooter: false,
  ...fields,
});

beforeEach(() => {
  useSettingsStore.setState({
    restaurantInfo: { name: "Chez Nous" } as never,
    currencySymbol: "$",
  });
});

describe("statement arithmetic", () => {
  const rows = [row(1, "order", 100, 100), row(5, "payment", 40, 60), row(9, "order", 100, 160)];
  const ledger = { totalOrders: 200, totalPaid: 40, balance: 160 };

  it("carries the balance before the range and sums the rows inside it", () => {
    const view = buildStatementView(rows, ledger, {
      from: new Date(2026, 2, 5),
      to: new Date(2026, 2, 9),
    });
    expect(view.openingBalance).toBe(100);
    expect(view.rows.map((r) => r.id)).toEqual(["payment-5", "order-9"]);
    expect(view.totals).toEqual({ charges: 100, payments: 40, balance: 160 });
  });

  it("opens at 0 without earlier rows, and keeps the ledger totals without a range", () => {
    expect(buildStatementView(rows, ledger, { from: new Date(2026, 1, 1) }).openingBalance).toBe(0);
    const whole = buildStatementView(rows, ledger);
    expect(whole.openingBalance).toBeUndefined();
    expect(whole.totals).toEqual({ charges: 200, payments: 40, balance: 160 });
  });

  it.each([
    ["cancelled merged", row(1, "merged", 80, 0, { status: "cancelled", totalPaid: 30 }), 0, 0],
    ["merged 80 with 30 paid", row(1, "merged", 80, 0, { totalPaid: 30 }), 80, 30],
    ["payment", row(1, "payment", 40, 0), 0, 40],
    ["order", row(1, "order", 25, 0), 25, 0],
  ])("%s charges and pays", (_name, r, debit, credit) => {
    expect([debitOf(r), creditOf(r)]).toEqual([debit, credit]);
  });
});

describe("statement ticket", () => {
  const many = (n: number) =>
    Array.from({ length: n }, (_, i) => row(1, "order", 1, i + 1, { id: `o${i}` }));
  const lines = async (
    width: number,
    config: Partial<PrintConfig>,
    rows = [row(1, "order", 100, 100)],
  ) => {
    const view = buildStatementView(rows, {
      totalOrders: rows.length,
      totalPaid: 0,
      balance: rows.length,
    });
    const bytes = await buildStatementBytes(
      view,
      target(width),
      statementConfig(config),
      { subjectName: "Blue Door" },
      pc,
    );
    return printedTexts(decodeEscPos(bytes));
  };

  it.each([
    [576, 12, 48],
    [576, 10, 64],
    [512, 12, 42],
    [384, 12, 32],
  ])("holds %i dots at font %i as %i characters", (width, font, chars) => {
    expect(statementLineChars(width, font)).toBe(chars);
  });

  it("prints columns at 576 dots: description 15, balance 9; 31 in the small font", async () => {
    const normal = await lines(576, { baseFontSize: 12 });
    const cols = (desc: number, ...tail: string[]) =>
      "Date    " + "Description".padEnd(desc) + tail.join("");
    expect(normal).toContain(cols(15, "   Debit", "  Credit", "  Balance"));
    expect(normal).toContain(
      "01/03/26" + "order 1".padEnd(15) + "  100.00" + " ".repeat(8) + "   100.00",
    );
    const small = await lines(576, { baseFontSize: 10 });
    expect(small.find((l) => l.startsWith("01/03/26"))).toHaveLength(64);
  });

  it("stacks on a 384-dot printer and drops the balance when asked", async () => {
    const stacked = await lines(384, {}, [row(1, "merged", 80, 50, { totalPaid: 30 })]);
    expect(stacked).toContain("01/03/26 merged 1");
    expect(stacked).toContain("Dr 80.00  Cr 30.00  Bal 50.00");
    const noBalance = await lines(576, { showRunningBalance: false });
    expect(noBalance).toContain("Date    " + "Description".padEnd(24) + "   Debit  Credit");
  });

  it("prints 300 of 301 rows, says so, and counts all of them", async () => {
    const printed = await lines(576, {}, many(301));
    expect(printed.filter((l) => l.startsWith("01/03/26"))).toHaveLength(300);
    expect(printed).toContain("Showing first 300 of 301");
    expect(printed.some((l) => /^Count \.+ 301$/.test(l))).toBe(true);
  });

  it("puts rowSpacing blank lines after every row", async () => {
    const view = buildStatementView([row(1, "order", 1, 1), row(2, "order", 1, 2)], {
      totalOrders: 2,
      totalPaid: 0,
      balance: 2,
    });
    const bytes = await buildStatementBytes(
      view,
      target(576),
      statementConfig({ rowSpacing: 2 }),
      { subjectName: "X" },
      pc,
    );
    const all = textLines(decodeEscPos(bytes)).map((l) => l.text.trim());
    const first = all.findIndex((l) => l.startsWith("01/03/26"));
    expect(all.slice(first + 1, first + 4)).toEqual(["", "", all[first + 3]]);
    expect(all[first + 3]).toMatch(/^02\/03\/26/);
  });
});

describe("single-event tickets", () => {
  const receipt = (totalValue: number) => ({
    id: "rcpt00000000001",
    reference: "R-1",
    totalValue,
    items: [{ ingredientId: "i1", qty: 2, unitCost: 50 }],
  });
  const purchase = (paid: number, name = "Flour") =>
    purchaseTicketView(receipt(100), {
      ...pc,
      supplierName: "Mill",
      ingredientName: () => name,
      paid,
    });

  it.each([
    [100, 100, null],
    [100, 99.5, 0.5],
    [100, 0, 100],
  ])("a purchase of %d with %d paid owes %s", (total, paid, owed) => {
    expect(purchaseBalance(total, paid)).toBe(owed);
  });

  it("prints the Balance line only while something is owed", () => {
    expect(purchase(100).totals.map((t) => t.label)).toEqual(["Total Value", "Paid"]);
    expect(purchase(99.5).totals).toContainEqual({ label: "Balance", value: "$0.50" });
  });

  it("lays items out in 21/5/10/12 columns at 48 characters and wraps a long name 21, 21, 8", async () => {
    const long = "A".repeat(50);
    const bytes = await buildTicketBytes(purchase(0, long), target(576));
    const all = textLines(decodeEscPos(bytes)).map((l) => l.text);
    const header = all.find((l) => l.startsWith("Item"));
    expect(header).toBe(`${"Item".padEnd(21)} Qty ${"PU".padStart(10)}${"Total".padStart(12)}`);
    const at = all.findIndex((l) => l.startsWith("A"));
    expect(all.slice(at, at + 3).map((l) => /^A*/.exec(l)?.[0].length)).toEqual([21, 21, 8]);
    expect(all[at]).toBe(`${"A".repeat(21)}2.00 ${"50.00".padStart(10)}${"100.00".padStart(12)}`);
  });
});
