import { Banknote, CreditCard, Smartphone, type LucideIcon } from "lucide-react";

export const ORDER_STATUSES = [
  "pending",
  "sent_to_kitchen",
  "in_preparation",
  "preparing",
  "ready",
  "served",
  "out_for_delivery",
  "completed",
  "cancelled",
  "refunded",
] as const;
export type OrderStatus = (typeof ORDER_STATUSES)[number];

export const PAYMENT_STATUSES = ["unpaid", "partial", "paid", "refunded"] as const;
export type PaymentStatus = (typeof PAYMENT_STATUSES)[number];

export const ORDER_SOURCES = ["POS", "KIOSK", "ONLINE"] as const;
export type OrderSource = (typeof ORDER_SOURCES)[number];

export const ORDER_TYPES = ["dine-in", "takeaway", "delivery"] as const;

export const METHOD_CASH = "cash";
export const METHOD_CARD = "card";
export const METHOD_EWALLET = "ewallet";
/** On account: the customer pays later. */
export const METHOD_TERM = "term";
/** Several tenders; the capital S is what the stored orders carry. */
export const METHOD_SPLIT = "Split";
/** Filter sentinel: orders with no payment method. */
export const METHOD_UNKNOWN = "__empty__";
/** Filter sentinel: orders with no table. */
export const NO_TABLE = "__none__";

/** An order in one of these is closed: a change another terminal overtook is not made again. */
export const CLOSED_STATUSES: readonly string[] = ["completed", "cancelled", "refunded"];

export const isClosedStatus = (status: string | undefined) =>
  CLOSED_STATUSES.includes(status ?? "");

/**
 * A sale the till asks nothing more of: paid, cancelled or refunded, or put on its customer's
 * account. It is no held order, holds no table and is never loaded into a cart again. A
 * completed sale that still owes (handed over before it was paid) stays held until paid.
 */
export const isSettledOrder = (order: {
  status?: string;
  paymentStatus?: string;
  isTermPayment?: boolean;
}) =>
  order.paymentStatus === "paid" ||
  order.isTermPayment === true ||
  order.status === "cancelled" ||
  order.status === "refunded";

/** The orders `isSettledOrder` leaves open, as a data-server filter. */
export const OPEN_ORDER_FILTER =
  'payment_status != "paid" && status != "cancelled" && status != "refunded" && is_term_payment != true';

/** The order statuses after which a guest pager is free again. */
export const PAGER_TERMINAL_STATUSES: readonly string[] = [
  "completed",
  "cancelled",
  "refunded",
  "served",
];

export interface PaymentMethodMeta {
  id: string;
  labelKey: string;
  icon: LucideIcon;
}

/** The tenders the payment screens offer, in their order. */
export const PAYMENT_METHODS_META: readonly PaymentMethodMeta[] = [
  { id: METHOD_CASH, labelKey: "cash", icon: Banknote },
  { id: METHOD_CARD, labelKey: "card", icon: CreditCard },
  { id: METHOD_EWALLET, labelKey: "app", icon: Smartphone },
];

export function methodMeta(id: string | null | undefined): PaymentMethodMeta | undefined {
  if (!id) return undefined;
  return PAYMENT_METHODS_META.find((m) => m.id === id);
}
