// A customer's account as rows with a running balance, from every order and payment.
import { toMajor, toMinor } from "../../pos/core/minorUnits";
import type { StatementOrder } from "../../pos/orders/ordersApi";
import type { Payment } from "../../pos/payment/paymentsApi";
import type { LedgerTotals, StatementRow } from "../statements/statementView";

const time = (d: Date | undefined) => d?.getTime() ?? 0;

/**
 * An order's charge is its total with its tip; a payment linked to an order pays it (and a
 * cancelled order's payments count in the paid total but not in the balance). The balance runs
 * as the data server keeps the customer's (server/customers/balance.h): a term sale's unpaid rest
 * is owed, another sale only lowers it by what it took above its charge, and a cancelled or
 * refunded sale moves nothing.
 */
export function buildLedger(
  openingBalance: number,
  orders: readonly StatementOrder[],
  payments: readonly Payment[],
): { rows: StatementRow[]; stats: LedgerTotals } {
  const byOrder = new Map<string, number>();
  const standalone: Payment[] = [];
  for (const p of payments) {
    if (p.orderId) byOrder.set(p.orderId, (byOrder.get(p.orderId) ?? 0) + toMinor(p.amount));
    else standalone.push(p);
  }
  const rows: StatementRow[] = [
    ...orders.map((o): StatementRow => {
      const paid = byOrder.get(o.id);
      return {
        id: `ord-${o.id}`,
        date: o.timestamp ?? new Date(0),
        type: paid === undefined ? "order" : "merged",
        description: `Order #${o.orderNumber}${o.note ? ` - ${o.note}` : ""}`,
        amount: toMajor(toMinor(o.total) + toMinor(o.tip)),
        status: o.status === "cancelled" ? "cancelled" : "completed",
        totalPaid: toMajor(paid ?? 0),
      };
    }),
    ...standalone.map((p): StatementRow => ({
      id: `pay-${p.id}`,
      date: p.createdAt ?? new Date(0),
      type: "payment",
      description: p.notes ? `Payment: ${p.notes}` : `Payment (${p.method})`,
      amount: p.amount,
      status: "completed",
      totalPaid: p.amount,
    })),
  ].sort((a, b) => time(a.date) - time(b.date));

  const onAccount = new Map(orders.map((o) => [`ord-${o.id}`, o]));
  const refunded = (o: StatementOrder) => o.status === "refunded" || o.paymentStatus === "refunded";
  let balance = toMinor(Number.isFinite(openingBalance) ? openingBalance : 0);
  let billed = 0;
  for (const row of rows) {
    const o = onAccount.get(row.id);
    if (row.type === "payment") balance -= toMinor(row.amount);
    else if (row.status !== "cancelled") {
      const rest = toMinor(row.amount) - toMinor(row.totalPaid);
      if (o && !refunded(o)) balance += o.isTermPayment ? rest : Math.min(0, rest);
      billed += toMinor(row.amount);
    }
    row.balance = toMajor(balance);
  }
  const paid = payments.reduce((sum, p) => sum + toMinor(p.amount), 0);
  return {
    rows,
    stats: { totalOrders: toMajor(billed), totalPaid: toMajor(paid), balance: toMajor(balance) },
  };
}
