// The rule every route that moves what a customer owes keeps: the stored balance is the opening
// one, plus the unpaid rests of the customer's term sales and less what any other sale took above
// what it came to (neither cancelled nor refunded), less their payments that name no order.
import { expect } from "vitest";
import type PocketBase from "pocketbase";

export const cents = (value: unknown) => Math.round(Number(value ?? 0) * 100);

export async function expectAccountAgrees(admin: PocketBase, customerId: string) {
  const record = await admin.collection("customers").getOne(customerId);
  const sales = await admin.collection("orders").getFullList({
    filter:
      `customer_id = "${customerId}" && status != "cancelled" && ` +
      `status != "refunded" && payment_status != "refunded"`,
  });
  const loose = await admin.collection("payments").getFullList({
    filter: `customer_id = "${customerId}" && order_id = ""`,
  });
  const rest = (o: (typeof sales)[number]) => cents(o.total) + cents(o.tip) - cents(o.amount_paid);
  const expected =
    cents(record.opening_balance) +
    sales.reduce((sum, o) => sum + (o.is_term_payment ? rest(o) : Math.min(0, rest(o))), 0) -
    loose.reduce((sum, p) => sum + cents(p.amount), 0);
  expect(cents(record.current_balance)).toBe(expected);
}
