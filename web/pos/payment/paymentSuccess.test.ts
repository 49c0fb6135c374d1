import { describe, expect, it } from "vitest";
import { paymentDone, storedChangeOf, type SaleFigures } from "./paymentSuccess";

const sale = (over: Partial<SaleFigures>): SaleFigures => ({
  orderNumber: "0007",
  total: 30,
  tip: 0,
  tenders: [{ method: "cash", amount: 30 }],
  term: false,
  dialogChange: 0,
  printsReceipt: false,
  ...over,
});

describe("paymentDone", () => {
  it.each([
    ["cash capped at the due, the dialog's change", sale({ dialogChange: 20 }), 30, 20, true],
    [
      "cash handed over whole, the change the server stored",
      sale({ tenders: [{ method: "cash", amount: 50 }], storedChange: 20, dialogChange: 20 }),
      30,
      20,
      true,
    ],
    [
      "the stored change wins over the dialog's",
      sale({ tenders: [{ method: "cash", amount: 50 }], storedChange: 20, dialogChange: 5 }),
      30,
      20,
      true,
    ],
    [
      "card and cash: the cash's change",
      sale({
        tenders: [
          { method: "card", amount: 10 },
          { method: "cash", amount: 20 },
        ],
        dialogChange: 0.5,
      }),
      30,
      0.5,
      true,
    ],
    [
      "card only: no change due",
      sale({ tenders: [{ method: "card", amount: 30 }], dialogChange: 4 }),
      30,
      0,
      false,
    ],
  ])("%s", (_, figures, paid, change, cash) => {
    expect(paymentDone(figures)).toMatchObject({ paid, change, cash, onAccount: 0 });
  });

  it("puts the unpaid rest of a sale on account, tip included", () => {
    const done = paymentDone(
      sale({ total: 25, tip: 2.5, term: true, tenders: [{ method: "cash", amount: 10 }] }),
    );
    expect(done).toMatchObject({ paid: 10, onAccount: 17.5 });
  });

  it("waits for the receipt only when one prints, and numbers each sale apart", () => {
    const first = paymentDone(sale({ printsReceipt: true }));
    const second = paymentDone(sale({}));
    expect([first.receipt, second.receipt]).toEqual(["printing", null]);
    expect(second.id).not.toBe(first.id);
  });
});

describe("storedChangeOf", () => {
  it.each([
    [{ changeGiven: 20 }, 20],
    [{ changeGiven: 0 }, 0],
    [{}, null],
    [{ changeGiven: "20" }, null],
  ])("reads %j as %j", (order, expected) => {
    expect(storedChangeOf(order)).toBe(expected);
  });
});
