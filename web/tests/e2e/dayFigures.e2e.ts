// One evening's money stored as the till stores it (a split tender, cash, a tipped card sale, a
// discount and a promotion, a refund, a term sale and a payment toward the account, a cash-in and
// a cash-out), then every figure read from the sales report, Calculate Net and the owner
// analytics against one table summed here from the sales.
import { describe, expect, it } from "vitest";
import { browserSuite } from "./browserSuite";
import { dayFigureValues } from "./dayFigureCards";

const ADMIN = { name: "owner", password: "owner-password-1" };

interface Sale {
  method: string;
  subtotal: number;
  discount?: number;
  promotion?: number;
  tax: number;
  tip?: number;
  refunded?: boolean;
  term?: boolean;
  tenders: [method: string, amount: number][];
}

const SALES: Sale[] = [
  {
    method: "split",
    subtotal: 18.5,
    tax: 1.85,
    tenders: [
      ["cash", 10],
      ["card", 10.35],
    ],
  },
  { method: "cash", subtotal: 10, tax: 1, tenders: [["cash", 11]] },
  { method: "card", subtotal: 6.2, tax: 0.62, tip: 2, tenders: [["card", 8.82]] },
  { method: "cash", subtotal: 30, discount: 3, promotion: 2, tax: 2.5, tenders: [["cash", 27.5]] },
  { method: "cash", subtotal: 8, tax: 0.8, refunded: true, tenders: [["cash", 8.8]] },
  { method: "term", subtotal: 20, tax: 2, term: true, tenders: [] },
];
const ACCOUNT_PAYMENT = 20;
const CASH_IN = 20;
const CASH_OUT = 5;

const sum = (values: number[]) => Math.round(values.reduce((a, b) => a + b, 0) * 100) / 100;
const sold = SALES.filter((s) => !s.refunded);
const refunds = sum(SALES.filter((s) => s.refunded).map((s) => s.subtotal + s.tax));
const tenders = (method: string) =>
  sum(SALES.flatMap((s) => s.tenders.filter(([m]) => m === method).map(([, a]) => a)));
const cash = sum([tenders("cash"), ACCOUNT_PAYMENT, -refunds]);
const card = tenders("card");
const gross = sum(sold.map((s) => s.subtotal));
const discounts = sum(sold.map((s) => s.discount ?? 0));
const promotions = sum(sold.map((s) => s.promotion ?? 0));
const vat = sum(sold.map((s) => s.tax));
const net = sum([gross, -discounts, -promotions]);

/** The table every screen is read against. */
const TABLE: Record<string, number> = {
  gross_sales: gross,
  discounts,
  promotions,
  net_sales: net,
  vat,
  total_sales: sum([net, vat]),
  tips: sum(sold.map((s) => s.tip ?? 0)),
  refunds,
  method_cash: cash,
  method_card: card,
  received_total: sum([cash, card]),
  cash_takings: cash,
  cash_in: CASH_IN,
  cash_out: CASH_OUT,
  on_account_sales: sum(SALES.filter((s) => s.term).map((s) => s.subtotal + s.tax)),
  customer_payments: ACCOUNT_PAYMENT,
  outstanding_credit: 2,
};

const suite = browserSuite({
  admin: ADMIN,
  seed: async (root) => {
    const front = await root
      .collection("cash_registers")
      .create({ name: "Front", initial_balance: 0, is_active: true, accept: ["cash", "card"] });
    const movement = (fields: Record<string, unknown>) =>
      root.collection("cash_transactions").create({
        register_id: front.id,
        type: "encaissement",
        operation_type: "sale",
        ...fields,
      });
    // The server keeps the guest's balance from the term sale and the payment below.
    const guest = await root.collection("customers").create({ name: "Nadia", phone: "0600000001" });
    for (const s of SALES) {
      const discount = (s.discount ?? 0) + (s.promotion ?? 0);
      const total = Math.round((s.subtotal - discount + s.tax) * 100) / 100;
      const order = await root.collection("orders").create({
        status: s.refunded ? "refunded" : s.term ? "pending" : "completed",
        payment_status: s.refunded ? "refunded" : s.term ? "unpaid" : "paid",
        payment_method: s.method,
        is_term_payment: s.term === true,
        customer_id: s.term ? guest.id : "",
        subtotal: s.subtotal,
        discount,
        applied_promotions: s.promotion ? [{ promotionId: "p1", discountAmount: s.promotion }] : [],
        tax: s.tax,
        tip: s.tip ?? 0,
        total,
        amount_paid: s.term ? 0 : total + (s.tip ?? 0),
        timestamp: new Date().toISOString().replace("T", " "),
        items: [{ id: `dish-${s.subtotal}`, name: "Dish", quantity: 1, totalPrice: s.subtotal }],
      });
      for (const [method, amount] of s.tenders)
        await movement({ related_order_id: order.id, payment_method: method, amount });
      if (s.refunded)
        await movement({
          type: "decaissement",
          operation_type: "refund",
          related_order_id: order.id,
          payment_method: "cash",
          amount: total,
        });
    }
    // Toward the account, naming no order: the guest then owes 2.00.
    await root
      .collection("payments")
      .create({ customer_id: guest.id, amount: ACCOUNT_PAYMENT, method: "cash" });
    await movement({ operation_type: "payment", payment_method: "cash", amount: ACCOUNT_PAYMENT });
    await movement({ operation_type: "manual_in", amount: CASH_IN });
    await movement({ type: "sortie", operation_type: "manual_out", amount: CASH_OUT });
  },
});

describe("the day's figures on every screen", () => {
  it("the sales report and Calculate Net read the table; no difference until the cash is counted", async () => {
    const page = await suite.open("/reports", '[data-testid="reports-page"]');
    expect(await dayFigureValues(page.getByTestId("day-figures"), Object.keys(TABLE))).toEqual(
      TABLE,
    );

    await page.getByTestId("calculate-net").click();
    await page.getByTestId("net-calculation").waitFor();
    expect(await dayFigureValues(page.getByTestId("net-day-figures"), Object.keys(TABLE))).toEqual(
      TABLE,
    );
    await page.getByTestId("net-difference-none").waitFor();
    const expected = cash + CASH_IN - CASH_OUT;
    await page.getByTestId("net-calculation").getByTestId("closing-cash").fill(String(expected));
    await page.getByTestId("net-difference").getByText("0.00").waitFor();
    expect(await page.getByTestId("net-difference-none").count()).toBe(0);
  });

  it("the owner analytics read the same table", async () => {
    const page = await suite.open("/owner-analytics", '[data-testid="owner-analytics-page"]');
    expect(
      await dayFigureValues(page.getByTestId("owner-day-figures"), Object.keys(TABLE)),
    ).toEqual(TABLE);
  });
});
