import { describe, expect, it } from "vitest";
import type { StockReceipt } from "./inventoryRecords";
import {
  buildLedger,
  parseImport,
  priceCheck,
  reportCsv,
  reportFileName,
  statementFileName,
  supplierBalances,
} from "./stockMath";
import { stockStatus } from "./stockStatus";
import { applyToOpen, balanceOf, paymentStatusOf, toCents } from "./supplierPayments";
import { referenceOf } from "./inventoryApi";

describe("stock figures", () => {
  it.each([
    [-1, 0, "negative"],
    [0, 0, "out_of_stock"],
    [5, 5, "low_stock"],
    [5, 0, "in_stock"],
  ])("stock %d with minimum %d is %s", (stock, minStock, status) => {
    expect(stockStatus({ stock, minStock })).toBe(status);
  });

  it.each([
    [0, "RCV-0001"],
    [42, "RCV-0043"],
    [9999, "RCV-10000"],
    [10000, "RCV-10001"],
  ])("after number %d the next reference is %s", (highest, next) => {
    expect(referenceOf(highest + 1)).toBe(next);
  });

  it.each([
    [11.54, 10, true, 15, true],
    [11.5, 10, false, 15, true],
    [8.5, 10, false, 15, false],
    [8.4, 10, true, 16, false],
  ])("a unit cost of %d on a last cost of %d is flagged: %s", (cost, last, flagged, pct, above) => {
    expect(priceCheck(cost, last)).toEqual({ flagged, pct, above });
  });

  it("checks no price without a last cost", () => {
    expect(priceCheck(5, 0)).toBeNull();
  });

  it("takes typed amounts to cents as typed, not as floats round them", () => {
    expect([toCents(12.345), toCents(120.4), toCents(0.005)]).toEqual([12.35, 120.4, 0.01]);
    expect(Math.min(toCents(150), 120.4)).toBe(120.4);
  });

  it("reads an import line with blanks around its parts, and drops nameless ones", () => {
    expect(parseImport(" Flour , kg , 2 , 1.5 , 10 \n, kg, 1\nSalt")).toEqual([
      { name: "Flour", unit: "kg", minStock: 2, openingCost: 1.5, openingStock: 10 },
      { name: "Salt", unit: "", minStock: 0, openingCost: 0, openingStock: 0 },
    ]);
  });
});

describe("supplier money", () => {
  it("applies 100 to open purchases of 30 and 50 oldest first, 20 on account", () => {
    expect(
      applyToOpen(100, [
        { id: "a", open: 30 },
        { id: "b", open: 50 },
      ]),
    ).toEqual({
      applied: [
        { receiptId: "a", amount: 30 },
        { receiptId: "b", amount: 50 },
      ],
      onAccount: 20,
    });
  });

  it("gives the balance-130 supplier 130, one by one and all at once", () => {
    const receipts = [
      { status: "active", totalValue: 200 },
      { status: "cancelled", totalValue: 30 },
    ] as const;
    const payments = [
      { status: "active", amount: 120 },
      { status: "cancelled", amount: 10 },
    ] as const;
    expect(balanceOf({ openingBalance: 50 }, receipts, payments)).toBe(130);
    const all = supplierBalances(
      [{ id: "s", openingBalance: 50 }],
      [{ supplier_id: "s", total_value: 200 }],
      [
        { supplier_id: "s", amount: 120 },
        { supplier_id: "", amount: 5 },
      ],
    );
    expect(all.get("s")).toBe(130);
  });

  it.each([
    ["cancelled", { status: "cancelled", totalValue: 10, dueDate: "" }, 10, "cancelled"],
    ["nothing paid on 0", { status: "active", totalValue: 0, dueDate: "" }, 0, "unpaid"],
    ["paid", { status: "active", totalValue: 10, dueDate: "2020-01-01" }, 10, "paid"],
    [
      "partly paid and late",
      { status: "active", totalValue: 10, dueDate: "2020-01-01" },
      4,
      "overdue",
    ],
  ] as const)("a receipt %s is %s", (_name, receipt, paid, status) => {
    expect(paymentStatusOf(receipt, paid, new Date("2026-01-01"))).toBe(status);
  });

  it("keeps the running balance over the whole history, receipts before payments", () => {
    const receipt = (id: string, date: string, totalValue: number, status = "active") =>
      ({
        id,
        date,
        totalValue,
        status,
        reference: "",
        note: "",
        userId: "",
        registerId: "",
        paymentMethod: "",
        created: "",
      }) as StockReceipt;
    const ledger = buildLedger(
      10,
      [receipt("r1", "2026-01-01", 100), receipt("r2", "2026-01-02", 30, "cancelled")],
      [{ id: "p1", type: "payment", date: "2026-01-01", amount: 40, status: "active" } as never],
    );
    expect(ledger.map((e) => [e.id, e.balance])).toEqual([
      ["r1", 110],
      ["p1", 70],
      ["r2", 70],
    ]);
  });
});

describe("files", () => {
  it("writes the report CSV byte for byte", () => {
    const csv = reportCsv({
      columns: [
        { key: "name", label: "Name" },
        { key: "value", label: "Value", money: true },
      ],
      rows: [
        { name: 'Say "cheese"', value: 12.5 },
        { name: "=HYPERLINK()", value: -3 },
      ],
    });
    expect(csv).toBe('"Name","Value"\n"Say ""cheese""","12.5"\n"\'=HYPERLINK()","-3"');
    expect(new TextEncoder().encode(csv)[0]).toBe(0x22);
  });

  it.each([
    ["Ben Ali", "supplier_Ben_Ali.csv"],
    ["  ", "supplier_statement.csv"],
    ['A/B: "x"', "supplier_A_B___x_.csv"],
  ])("names the statement of %s %s", (name, file) => {
    expect(statementFileName(name)).toBe(file);
  });

  it("names a report by its id and day", () => {
    expect(reportFileName("waste", new Date(2025, 0, 31))).toBe("inventory-waste-20250131.csv");
  });
});
