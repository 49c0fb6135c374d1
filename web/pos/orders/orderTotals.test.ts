import { describe, expect, it } from "vitest";
import { computeOrderTotals, type TotalsInput } from "./orderTotals";

const oneLine = (total: number) => [{ total }];

describe("computeOrderTotals line amounts", () => {
  it.each<[string, TotalsInput["lines"], number]>([
    ["binary noise does not round 1.005 down", [{ unitPrice: 1.005, quantity: 1 }], 1.01],
    ["a ready total ignores quantity", [{ total: 9.99, quantity: 3 }], 9.99],
    [
      "quantity 0 counts nothing, modifiers included",
      [{ unitPrice: 5, quantity: 0, modifiers: [{ price: 1, quantity: 1 }] }],
      0,
    ],
    ["negative quantity counts nothing", [{ unitPrice: 5, quantity: -2 }], 0],
    ["weighed line", [{ unitPrice: 12, weight: 0.375, quantity: 1 }], 4.5],
    ["weighed line twice", [{ unitPrice: 12, weight: 0.375, quantity: 2 }], 9],
    ["weighed amount rounds half up", [{ unitPrice: 3.99, weight: 0.125, quantity: 1 }], 0.5],
    [
      "modifier follows the line quantity",
      [{ unitPrice: 5, quantity: 2, modifiers: [{ price: 0.5 }] }],
      11,
    ],
    [
      "modifier with its own quantity",
      [{ unitPrice: 5, quantity: 2, modifiers: [{ price: 0.5, quantity: 1 }] }],
      10.5,
    ],
    [
      "modifier with a non-numeric quantity counts 0",
      [{ unitPrice: 5, quantity: 2, modifiers: [{ price: 0.5, quantity: "x" }] }],
      10,
    ],
    [
      "fractional quantity never leaves a fraction of a cent",
      [{ unitPrice: 1, quantity: 1.5, modifiers: [{ price: 0.01 }] }],
      1.52,
    ],
    ["non-numeric price counts 0", [{ unitPrice: "abc", quantity: 2 }], 0],
    ["numeric text is read", [{ unitPrice: "2.50", quantity: "2" }], 5],
    ["null lines are skipped", [null as never, { total: 1 }], 1],
  ])("%s", (_name, lines, subtotal) => {
    expect(computeOrderTotals({ lines }).subtotal).toBe(subtotal);
  });
});

describe("computeOrderTotals discounts, tax, tip and balance", () => {
  type Case = [string, TotalsInput, Partial<ReturnType<typeof computeOrderTotals>>];
  it.each<Case>([
    [
      "no lines, no tax",
      { lines: [] },
      {
        subtotal: 0,
        discountTotal: 0,
        tax: 0,
        total: 0,
        grandTotal: 0,
        balance: 0,
        lineDiscounts: [],
      },
    ],
    ["no lines with a tip", { lines: [], tip: 2 }, { total: 0, grandTotal: 2, balance: 2 }],
    [
      "tax on the discounted base",
      {
        lines: oneLine(100),
        manualDiscount: { type: "fixed", value: 10 },
        tax: { rate: 19, enabled: true },
      },
      { discountTotal: 10, taxableBase: 90, tax: 17.1, total: 107.1, grandTotal: 107.1 },
    ],
    [
      "tax switched off",
      {
        lines: oneLine(100),
        manualDiscount: { type: "fixed", value: 10 },
        tax: { rate: 19, enabled: false },
      },
      { tax: 0, total: 90 },
    ],
    [
      "fixed tax amount wins over rate and enabled",
      {
        lines: oneLine(100),
        manualDiscount: { type: "fixed", value: 10 },
        tax: { amount: 3, rate: 19, enabled: false },
      },
      { tax: 3, total: 93 },
    ],
    ["tax rate 0", { lines: oneLine(100), tax: { rate: 0, enabled: true } }, { tax: 0 }],
    [
      "tax rate not a number",
      { lines: oneLine(100), tax: { rate: "abc", enabled: true } },
      { tax: 0 },
    ],
    [
      "percentage tax rounds half up",
      { lines: oneLine(0.5), tax: { rate: 5, enabled: true } },
      { tax: 0.03, total: 0.53 },
    ],
    [
      "manual percentage above 100 is capped, percentage tax gives 0",
      {
        lines: oneLine(20),
        manualDiscount: { type: "percent", value: 150 },
        tax: { rate: 10, enabled: true },
      },
      { manualDiscount: 20, discountTotal: 20, taxableBase: 0, tax: 0, total: 0 },
    ],
    [
      "manual percentage above 100 with a fixed tax leaves the tax",
      { lines: oneLine(20), manualDiscount: { type: "percent", value: 150 }, tax: { amount: 1.5 } },
      { manualDiscount: 20, discountTotal: 20, taxableBase: 0, total: 1.5 },
    ],
    [
      "manual percentage",
      { lines: oneLine(33.35), manualDiscount: { type: "percent", value: 10 } },
      { manualDiscount: 3.34, total: 30.01 },
    ],
    [
      "manual discount of zero or less is ignored",
      { lines: oneLine(10), manualDiscount: { type: "fixed", value: -5 } },
      { manualDiscount: 0, total: 10 },
    ],
    [
      "sum of discounts capped, parts reported as passed",
      {
        lines: oneLine(50),
        manualDiscount: { type: "fixed", value: 5 },
        promoDiscounts: [{ promotionId: "p", amount: 10 }],
        loyaltyRedeemValue: 40,
      },
      {
        manualDiscount: 5,
        promoDiscount: 10,
        loyaltyDiscount: 40,
        discountTotal: 50,
        taxableBase: 0,
        total: 0,
      },
    ],
    [
      "a negative promotion amount never raises the price",
      { lines: oneLine(10), promoDiscounts: [{ amount: -5 }] },
      { discountTotal: 0, total: 10 },
    ],
    [
      "tip after tax, untaxed",
      { lines: oneLine(10), tax: { rate: 10, enabled: true }, tip: 2 },
      { tax: 1, total: 11, grandTotal: 13, balance: 13 },
    ],
    [
      "overpayment gives balance 0",
      { lines: oneLine(30), amountPaid: 35 },
      { grandTotal: 30, balance: 0 },
    ],
    ["partial payment", { lines: oneLine(30), amountPaid: 12.5 }, { balance: 17.5 }],
    [
      "promotion amounts are summed in minor units",
      { lines: oneLine(1), promoDiscounts: [{ amount: 0.1 }, { amount: 0.2 }] },
      { promoDiscount: 0.3, total: 0.7 },
    ],
  ])("%s", (_name, input, expected) => {
    expect(computeOrderTotals(input)).toMatchObject(expected);
  });

  it("never throws on garbage input", () => {
    const garbage = [
      undefined,
      null,
      {},
      { lines: "x" },
      { lines: [{ modifiers: "x" }], tax: "x", manualDiscount: 5, promoDiscounts: {} },
      { lines: [{ unitPrice: Infinity, quantity: NaN }], tip: "abc", amountPaid: {} },
    ] as unknown as TotalsInput[];
    for (const input of garbage) {
      const totals = computeOrderTotals(input);
      expect(Object.values(totals).flat().every(Number.isFinite)).toBe(true);
    }
  });
});

describe("computeOrderTotals line discounts", () => {
  it.each<[string, number[], number, number[]]>([
    ["tie goes to the first line", [1, 1, 1], 1, [0.34, 0.33, 0.33]],
    ["proportional", [2, 1], 1, [0.67, 0.33]],
    ["largest fraction first", [1, 2, 3], 1, [0.17, 0.33, 0.5]],
    ["all free lines carry nothing", [0, 0, 0], 0, [0, 0, 0]],
    ["capped discount spread over the lines", [3, 7], 20, [3, 7]],
    ["negative line carries nothing", [-2, 6, 2], 2, [0, 1.5, 0.5]],
  ])("%s", (_name, totals, discount, expected) => {
    const result = computeOrderTotals({
      lines: totals.map((total) => ({ total })),
      manualDiscount: { type: "fixed", value: discount },
    });
    expect(result.lineDiscounts).toEqual(expected);
    const sum = result.lineDiscounts.reduce((s, x) => s + Math.round(x * 100), 0);
    expect(sum).toBe(Math.round(result.discountTotal * 100));
  });

  it("shares add up exactly over many uneven lines", () => {
    const lines = [0.07, 1.13, 2.71, 3.33, 0.99, 12.01, 0.01].map((total) => ({ total }));
    const result = computeOrderTotals({ lines, manualDiscount: { type: "percent", value: 37 } });
    const sum = result.lineDiscounts.reduce((s, x) => s + Math.round(x * 100), 0);
    expect(sum).toBe(Math.round(result.discountTotal * 100));
    expect(result.discountTotal).toBe(7.49);
  });
});
