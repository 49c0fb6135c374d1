import { describe, expect, it } from "vitest";
import {
  availableCredit,
  confirmLabelKey,
  defaultDueDate,
  dueDateOf,
  eligibleRegisters,
  immediateTender,
  keptRegister,
  openingState,
  overLimit,
  paymentFigures,
  pressAmountKey,
  quickCashAmounts,
  tipOfPercent,
  type PaymentInputs,
} from "./paymentMath";

const figures = (input: Partial<PaymentInputs>) =>
  paymentFigures({
    total: 30,
    tip: 0,
    tenders: [],
    amountText: "",
    mode: "immediate",
    termAmountText: "",
    customerBalance: 0,
    ...input,
  });

describe("a confirmation's tender", () => {
  it.each([
    // entered, tendered so far, with a customer, tender amount, finalizes
    ["50 without a customer is capped to what is due", "50", 0, false, 30, true],
    ["50 with a customer stays whole, on the account", "50", 0, true, 50, true],
    ["29.99 is within a cent and finalizes", "29.99", 0, false, 29.99, true],
    ["29.98 only adds a tender", "29.98", 0, false, 29.98, false],
    ["20 after a card tender of 10 finalizes", "20", 10, false, 20, true],
  ])("%s", (_, amountText, before, withCustomer, amount, finalizes) => {
    const tenders = before ? [{ method: "card", amount: before, registerId: "r1" }] : [];
    const f = figures({ amountText, tenders });
    const result = immediateTender(f, "cash", "r1", withCustomer);
    expect(result).toEqual({ tender: { method: "cash", amount, registerId: "r1" }, finalizes });
  });

  it.each([
    ["cash goes as handed over", "cash", 50],
    ["a card stays capped to what is due", "card", 30],
  ])("for a route that gives the change, %s", (_, method, amount) => {
    const result = immediateTender(figures({ amountText: "50" }), method, "r1", false, true);
    expect(result).toEqual({ tender: { method, amount, registerId: "r1" }, finalizes: true });
  });

  it("shows the change before confirming", () => {
    expect(figures({ amountText: "50" })).toMatchObject({ remaining: 30, change: 20 });
  });

  it("labels the button by what the entry reaches", () => {
    expect(confirmLabelKey(figures({ amountText: "29.99" }))).toBe("finalize");
    expect(confirmLabelKey(figures({ amountText: "10" }))).toBe("add_payment");
  });
});

describe("the tip", () => {
  it("of 10 % of 25.00 makes 27.50 due", () => {
    const tip = tipOfPercent(25, 10);
    expect(tip).toBe(2.5);
    expect(figures({ total: 25, tip }).remaining).toBe(27.5);
  });
});

describe("the registers", () => {
  const registers = [
    { id: "cardOnly", name: "Card", accept: ["card"] },
    { id: "text", name: "Text", accept: "cash,card" },
  ];

  it("offer only those taking the method, a text list searched as text", () => {
    expect(eligibleRegisters(registers, "cash").map((r) => r.id)).toEqual(["text"]);
    expect(eligibleRegisters(registers, "card").map((r) => r.id)).toEqual(["cardOnly", "text"]);
    expect(eligibleRegisters(registers.slice(0, 1), "cash")).toEqual([]);
  });

  it("keep the choice while eligible, else take the first, else none", () => {
    const card = eligibleRegisters(registers, "card");
    expect(keptRegister("text", card)).toBe("text");
    expect(keptRegister("gone", card)).toBe("cardOnly");
    expect(keptRegister("text", [])).toBe("");
  });
});

describe("credit", () => {
  const customer = { id: "c", name: "Nadia", creditLimit: 100, enableCredit: true };

  it("left is the limit less the balance; unlimited has no line", () => {
    expect(availableCredit(customer, 80)).toBe(20);
    expect(availableCredit({ ...customer, isUnlimitedCredit: true }, 80)).toBeNull();
  });

  it("is passed when the new balance goes over the limit", () => {
    const f = figures({ total: 25, mode: "term", customerBalance: 80 });
    expect(f.newBalance).toBe(105);
    expect(overLimit(customer, f.newBalance)).toBe(true);
    expect(overLimit({ ...customer, isUnlimitedCredit: true }, f.newBalance)).toBe(false);
  });
});

describe("the amount field", () => {
  it.each([
    ["a digit replaces a fresh entry", { text: "30.00", fresh: true }, "5", "5"],
    ["a point on a fresh entry starts 0.", { text: "30.00", fresh: true }, "decimal", "0."],
    ["backspace drops the last character", { text: "30.00", fresh: true }, "backspace", "30.0"],
    ["a digit replaces a lone 0", { text: "0", fresh: false }, "7", "7"],
    ["a second point is refused", { text: "1.5", fresh: false }, "decimal", "1.5"],
    ["digits are appended", { text: "12", fresh: false }, "3", "123"],
  ] as const)("%s", (_, entry, key, text) => {
    expect(pressAmountKey(entry, key)).toEqual({ text, fresh: false });
  });

  it("offers the quick cash values above the remaining", () => {
    expect(quickCashAmounts(30)).toEqual([50, 100]);
    expect(quickCashAmounts(5)).toEqual([10, 50, 100]);
    expect(quickCashAmounts(120)).toEqual([]);
  });
});

describe("opening", () => {
  it("with initial tenders shows what is left and the last method", () => {
    const state = openingState({
      total: 20,
      initialTip: 2,
      initialPayments: [
        { method: "cash", amount: 5, registerId: "r" },
        { method: "card", amount: 7, registerId: "r" },
      ],
    });
    expect(state).toMatchObject({
      amount: { text: "10.00", fresh: true },
      method: "card",
      tipPreset: "custom",
      customTipShown: true,
    });
  });

  it("a term payment takes its tenders' sum, method and due date", () => {
    const state = openingState({
      total: 50,
      initialIsTerm: true,
      initialPayments: [{ method: "card", amount: 10, registerId: "r" }],
      initialDueDate: "2030-02-01",
    });
    expect(state).toMatchObject({
      mode: "term",
      termAmountText: "10.00",
      termMethod: "card",
      dueDate: "2030-02-01",
    });
  });

  it("dates a term 30 days ahead, read back as midnight UTC", () => {
    const due = defaultDueDate(new Date("2026-03-05T22:30:00Z"));
    expect(due).toBe("2026-04-04");
    expect(dueDateOf(due).toISOString()).toBe("2026-04-04T00:00:00.000Z");
  });
});
