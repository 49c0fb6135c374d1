import { numberOrZero } from "../core/minorUnits";

/** The money fields of an order the rules read; absent values count as 0 or empty. */
export interface MoneyOrder {
  status?: string;
  paymentStatus?: string;
  paymentMethod?: string | null;
  isTermPayment?: boolean;
  total?: number;
  amountPaid?: number;
}

// Below this an amount is a rounding rest, not money still owed.
const THRESHOLD = 0.0001;

export function isRefundedOrCancelled(order: MoneyOrder): boolean {
  return (
    order.status === "cancelled" ||
    order.status === "refunded" ||
    order.paymentStatus === "refunded"
  );
}

export function collected(order: MoneyOrder): number {
  if (isRefundedOrCancelled(order)) return 0;
  const paid = numberOrZero(order.amountPaid);
  const total = numberOrZero(order.total);
  if (order.paymentStatus === "paid") return paid !== 0 ? paid : total;
  return Math.min(paid, total);
}

export function pending(order: MoneyOrder): number {
  if (isRefundedOrCancelled(order)) return 0;
  return Math.max(0, numberOrZero(order.total) - collected(order));
}

export function isTermOrder(order: MoneyOrder): boolean {
  return order.isTermPayment === true || order.paymentMethod === "term";
}

export interface PendingMetrics {
  collectedSales: number;
  pendingAmount: number;
  paidOrders: number;
  partialOrders: number;
  partialRemaining: number;
  pendingOrders: number;
  outstandingCredit: number;
  totalOrders: number;
}

export function computePendingMetrics(orders: readonly MoneyOrder[]): PendingMetrics {
  const m: PendingMetrics = {
    collectedSales: 0,
    pendingAmount: 0,
    paidOrders: 0,
    partialOrders: 0,
    partialRemaining: 0,
    pendingOrders: 0,
    outstandingCredit: 0,
    totalOrders: orders.length,
  };
  for (const order of orders) {
    const c = collected(order);
    const p = pending(order);
    m.collectedSales += c;
    m.pendingAmount += p;
    if (p > THRESHOLD) {
      m.pendingOrders += 1;
      if (c > THRESHOLD) {
        m.partialOrders += 1;
        m.partialRemaining += p;
      }
      if (isTermOrder(order)) m.outstandingCredit += p;
    } else if (c > THRESHOLD) {
      m.paidOrders += 1;
    }
  }
  return m;
}
