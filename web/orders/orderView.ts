// What the order page shows of an order's state: its status badge, its payment status and which
// statuses the edit list offers. The amount owed is the total plus the tip.
import { toMajor, toMinor } from "../pos/core/minorUnits";

const LOOK: Record<string, { key: string; fallback: string; className: string }> = {
  pending: { key: "status.pending", fallback: "Pending", className: "bg-brand-soft text-brand" },
  preparing: {
    key: "status.preparing",
    fallback: "Preparing",
    className: "bg-primary/10 text-primary",
  },
  ready: {
    key: "status.ready",
    fallback: "Ready",
    className: "bg-purple-500/15 text-purple-700 dark:text-purple-300",
  },
  served: { key: "status.served", fallback: "Served", className: "bg-success-soft text-success" },
  completed: {
    key: "status.completed",
    fallback: "Completed",
    className: "bg-success-soft text-success",
  },
  cancelled: {
    key: "status.cancelled",
    fallback: "Cancelled",
    className: "bg-destructive-soft text-destructive",
  },
  refunded: {
    key: "status.refunded",
    fallback: "Refunded",
    className: "bg-muted text-muted-foreground",
  },
};

/** The header badge; an order without a status shows as completed, an unknown one in grey. */
export function viewStatusLook(status: string | null | undefined) {
  const look = LOOK[status || "completed"];
  if (look) return look;
  return { key: `status.${status}`, fallback: String(status), className: LOOK.refunded.className };
}

/** Refunded is left out: only the refund route sets it. */
export const EDIT_STATUSES = [
  "pending",
  "preparing",
  "ready",
  "served",
  "completed",
  "cancelled",
] as const;

/** Edit Order is offered for an open order; `edit=true` reaches the others too. */
export const offersEdit = (status: string) =>
  !["completed", "cancelled", "refunded"].includes(status);

export interface PaymentLook {
  key: string;
  fallback: string;
  /** What is still owed, shown after the label; null for paid and refunded. */
  remaining: number | null;
}

export function paymentStatusOf(order: {
  status: string;
  total: number;
  tip?: number;
  amountPaid?: number;
  isTermPayment?: boolean;
}): PaymentLook {
  if (order.status === "refunded")
    return { key: "status.refunded", fallback: "Refunded", remaining: null };
  const owed = toMinor(order.total) + toMinor(order.tip ?? 0);
  const paid = toMinor(order.amountPaid ?? 0);
  if (paid > 0 && paid >= owed) return { key: "status.paid", fallback: "Paid", remaining: null };
  const remaining = toMajor(Math.max(0, owed - paid));
  if (paid > 0) return { key: "status.partial", fallback: "Partial", remaining };
  return order.isTermPayment
    ? { key: "orders.tabs.on_account", fallback: "On account", remaining }
    : { key: "status.unpaid", fallback: "Unpaid", remaining };
}

/** The order type's text key: hyphens read as underscores. */
export const orderTypeKey = (type: string) => type.replace(/-/g, "_");
