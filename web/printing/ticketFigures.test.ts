import { describe, expect, it } from "vitest";
import { changeDue, moneyText, receiptTotals } from "./ticketFigures";

describe("the change a ticket prints", () => {
  it.each([
    // The tip is owed with the total: what was handed over beyond both comes back.
    ["tenders over a total and a tip", { total: 30, tip: 3, tenders: [{ amount: 35 }] }, 2],
    ["the amount paid over a total and a tip", { total: 30, tip: 3, amountPaid: 35 }, 2],
    ["the amount paid covering the tip exactly", { total: 30, tip: 3, amountPaid: 33 }, 0],
    ["a partial payment", { total: 30, tip: 0, amountPaid: 10 }, 0],
    ["no payment figure", { total: 30, tip: 3 }, 0],
  ])("%s", (_, order, change) => {
    expect(changeDue(order)).toBe(change);
  });
});

describe("receiptTotals", () => {
  it.each([
    [
      "a tipped card sale: the TOTAL is what was charged",
      {
        subtotal: 6.2,
        tax: 0.62,
        total: 6.82,
        tip: 2,
        tenders: [{ method: "card", amount: 8.82 }],
      },
      { total: 8.82, tip: 2, payments: [{ method: "card", amount: 8.82 }], change: 0 },
    ],
    [
      "the till's cash tender as handed over: the bill's part, the cash and its change",
      { subtotal: 11, total: 11, tenders: [{ method: "cash", amount: 20 }] },
      { total: 11, payments: [{ method: "cash", amount: 11 }], cashTendered: 20, change: 9 },
    ],
    [
      "the till's cash tender as handed over beside the change the server stored",
      {
        subtotal: 10,
        tax: 1,
        total: 11,
        cashTendered: 20,
        changeGiven: 9,
        tenders: [{ method: "cash", amount: 20 }],
      },
      { total: 11, payments: [{ method: "cash", amount: 11 }], cashTendered: 20, change: 9 },
    ],
    [
      "a split at the till: the change comes off the cash, the card stays",
      {
        total: 20.35,
        changeGiven: 9.65,
        tenders: [
          { method: "card", amount: 10 },
          { method: "cash", amount: 20 },
        ],
      },
      {
        payments: [
          { method: "card", amount: 10 },
          { method: "cash", amount: 10.35 },
        ],
        cashTendered: 20,
        change: 9.65,
      },
    ],
    [
      "the stored movements and the cash and change the server kept",
      {
        total: 20.35,
        cashTendered: 20,
        changeGiven: 9.65,
        tenders: [
          { method: "cash", amount: 10.35 },
          { method: "card", amount: 10 },
        ],
      },
      {
        payments: [
          { method: "cash", amount: 10.35 },
          { method: "card", amount: 10 },
        ],
        cashTendered: 20,
        change: 9.65,
      },
    ],
  ])("%s", (_case, order, expected) => {
    expect(receiptTotals(order)).toMatchObject(expected);
  });

  it.each([
    [{ currencySymbol: "€", currencyPosition: "before" }, "€12.50"],
    [{ currencySymbol: "€", currencyPosition: "before", currencySpace: true }, "€ 12.50"],
    [{ currencySymbol: "DA", currencyPosition: "after", currencySpace: true }, "12.50 DA"],
    [{ currencySymbol: "DA", currencyPosition: "after" }, "12.50DA"],
    // Settings without a position are the terminal's defaults; without a symbol, the amount.
    [{ currencySymbol: "DA" }, "12.50 DA"],
    [{ currencySymbol: "", currencyPosition: "after", currencySpace: true }, "12.50"],
    [{}, "12.50"],
  ])("puts the symbol where the owner chose: %j", (currency, text) => {
    expect(moneyText(12.5, currency)).toBe(text);
  });
});
