import { describe, expect, it } from "vitest";
import type { StockReceipt } from "./inventoryRecords";
import { buildLedger } from "./stockMath";
import { accountFigures, accountFilter, filtersLabel, NO_FILTERS } from "./supplierAccount";
import type { SupplierPayment } from "./supplierPayments";

const receipt = (id: string, date: string, totalValue: number, more: Partial<StockReceipt> = {}) =>
  ({
    id,
    date,
    totalValue,
    status: "active",
    reference: id.toUpperCase(),
    note: "",
    userId: "u1",
    registerId: "",
    paymentMethod: "cash",
    created: "",
    ...more,
  }) as StockReceipt;
const payment = (id: string, date: string, amount: number, more: Partial<SupplierPayment> = {}) =>
  ({
    id,
    type: "payment",
    date,
    amount,
    status: "active",
    method: "cash",
    registerId: "reg1",
    userId: "u1",
    reference: "",
    note: "",
    created: "",
    ...more,
  }) as SupplierPayment;

// Local midday, so the day filters hold in every time zone.
const day = (d: string) => new Date(`${d}T12:00:00`).toISOString();
const ledger = buildLedger(
  0,
  [
    receipt("r1", day("2026-01-01"), 100),
    receipt("r2", day("2026-01-05"), 40, { paymentMethod: "card", userId: "u2" }),
    receipt("r3", day("2026-01-06"), 500, { status: "cancelled" }),
    receipt("r4", day("2026-01-07"), 10, { paymentMethod: "other" }),
  ],
  [
    payment("p1", day("2026-01-02"), 60),
    payment("p2", day("2026-01-05"), 25, { registerId: "reg2", method: "card", userId: "u2" }),
    payment("p3", day("2026-01-06"), 999, { status: "cancelled" }),
  ],
);

describe("supplier account filters", () => {
  it.each([
    ["nothing set", NO_FILTERS, ["r1", "p1", "r2", "p2", "r3", "p3", "r4"]],
    ["one day", { ...NO_FILTERS, range: { from: new Date(2026, 0, 5) } }, ["r2", "p2"]],
    [
      "a range of days",
      { ...NO_FILTERS, range: { from: new Date(2026, 0, 2), to: new Date(2026, 0, 6) } },
      ["p1", "r2", "p2", "r3", "p3"],
    ],
    ["a register", { ...NO_FILTERS, registerId: "reg2" }, ["p2"]],
    ["the method other", { ...NO_FILTERS, method: "other" }, ["r4"]],
    ["a user", { ...NO_FILTERS, userId: "u2" }, ["r2", "p2"]],
  ])("with %s keeps the matching entries", (_name, filters, ids) => {
    expect(ledger.filter(accountFilter(filters)).map((e) => e.id)).toEqual(ids);
  });

  it("keeps the running balances of the whole history under a date filter", () => {
    const shown = ledger.filter(
      accountFilter({ ...NO_FILTERS, range: { from: new Date(2026, 0, 5) } }),
    );
    expect(shown.map((e) => e.balance)).toEqual([80, 55]);
  });

  it("labels what is set, in order, with names where known", () => {
    const names = {
      register: (id: string) => (id === "reg1" ? "Front" : ""),
      method: (m: string) => m.toUpperCase(),
      user: (id: string) => (id === "u1" ? "Sam" : ""),
    };
    expect(
      filtersLabel(
        {
          range: { from: new Date(2026, 0, 2), to: new Date(2026, 0, 6) },
          registerId: "reg9",
          method: "card",
          userId: "u1",
        },
        names,
      ),
    ).toBe("2026-01-02 → 2026-01-06 · reg9 · CARD · Sam");
    expect(filtersLabel({ ...NO_FILTERS, range: { from: new Date(2026, 0, 2) } }, names)).toBe(
      "2026-01-02",
    );
    expect(filtersLabel(NO_FILTERS, names)).toBe("");
  });
});

describe("supplier account figures", () => {
  it("adds up the entries not cancelled, per method and per register, largest first", () => {
    const f = accountFigures(ledger);
    expect(f.purchases).toBe(150);
    expect(f.paid).toBe(85);
    expect(f.byMethod).toEqual([
      { key: "cash", amount: 100 },
      { key: "card", amount: 40 },
      { key: "other", amount: 10 },
    ]);
    expect(f.byRegister).toEqual([
      { key: "reg1", amount: 60 },
      { key: "reg2", amount: 25 },
    ]);
    expect(f.recent.map((e) => e.id)).toEqual(["r4", "p3", "r3", "p2", "r2", "p1"]);
    expect(f.lastUserId).toBe("u1");
    expect(f.lastPurchase).toBe(day("2026-01-07"));
  });

  it("gives no last purchase when only cancelled ones pass", () => {
    const f = accountFigures(ledger.filter((e) => e.id === "r3"));
    expect(f.lastPurchase).toBe("");
    expect(f.byMethod).toEqual([]);
  });
});
