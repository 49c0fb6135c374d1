// The rule every route that moves what a customer owes keeps: the stored balance is the opening
// one, plus the unpaid rests of the customer's sales on account (term sales not refunded or
// cancelled), less their payments that name no order.
import { expect } from "vitest";
import type PocketBase from "pocketbase";

export const cents = (value: unknown) => Math.round(Number(value ?? 0) * 100);

export async function expectAccountAgrees(
  admin: PocketBase,
  customerId: string,
) {
  const record = await admin.collection("customers").getOne(customerId);
  const owedOrders = await admin.collection("orders").getFullList({
    filter:
      `customer_id = "${customerId}" && is_term_payment = true && status != "cancelled" && ` +
      `status != "refunded" && payment_status != "refunded"`,
  });
  const loose = await admin.collection("payments").getFullList({
    filter: `customer_id = "${customerId}" && order_id = ""`,
  });
  const expected =
    cents(record.opening_balance) +
    owedOrders.reduce(
      (sum, o) =>
        sum + Math.max(0, cents(o.total) + cents(o.tip) - cents(o.amount_paid)),
      0,
    ) -
    loose.reduce((sum, p) => sum + cents(p.amount), 0);
  expect(cents(record.current_balance)).toBe(expected);
}
