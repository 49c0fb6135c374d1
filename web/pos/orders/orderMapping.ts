import type { RecordModel } from "pocketbase";
import { parseOperatorName } from "../../printing/printUser";
import { list, recordDate, text } from "../../shell/recordFields";
import { numberOrZero } from "../core/minorUnits";
import type { OrderSource } from "./orderConstants";
import type {
  Order,
  OrderAnalyticsRow,
  OrderCustomer,
  OrderInput,
  OrderLine,
  OrderListRow,
  OrderTable,
} from "./orderTypes";
import type { AppliedPromotion } from "../core/promotionTypes";

type Row = Record<string, unknown>;

const textOrNothing = (value: unknown): string | undefined => text(value) || undefined;

export function normalizeSource(source: unknown): OrderSource {
  const upper = text(source).trim().toUpperCase();
  return upper === "KIOSK" || upper === "ONLINE" ? upper : "POS";
}

function expanded(record: Row, field: string): Row | null {
  const value = (record.expand as Row | undefined)?.[field];
  return value && typeof value === "object" && !Array.isArray(value) ? (value as Row) : null;
}

function customerOf(record: Row): OrderCustomer | null {
  const linked = expanded(record, "customer_id");
  if (linked) {
    return {
      id: text(linked.id),
      name: text(linked.name),
      phone: text(linked.phone),
      address: linked.address ?? null,
      currentBalance: numberOrZero(linked.current_balance),
      orders: numberOrZero(linked.orders),
      status: text(linked.status) || "active",
      type: text(linked.type) || "regular",
    };
  }
  if (record.customer_id) {
    return { id: text(record.customer_id), name: text(record.customer_name), currentBalance: 0 };
  }
  return null;
}

function tableOf(record: Row): OrderTable | null {
  const linked = expanded(record, "table_id");
  if (linked) return { id: text(linked.id), name: text(linked.name) };
  if (record.table_id) return { id: text(record.table_id), name: text(record.table_name) };
  return null;
}

/** The read mapping of an `orders` record (relations `customer_id` and `table_id` expanded). */
export function toOrder(record: RecordModel | Row): Order {
  const r = record as Row;
  const customer = customerOf(r);
  const table = tableOf(r);
  const discount = numberOrZero(r.discount);
  return {
    id: text(r.id),
    orderNumber: text(r.order_number),
    queueNumber: textOrNothing(r.queue_number),
    queueCalledAt: recordDate(r.queue_called_at),
    callCount: numberOrZero(r.call_count),
    printCount: numberOrZero(r.print_count),
    items: list<OrderLine>(r.items),
    customerId: textOrNothing(r.customer_id) ?? null,
    customer,
    customerName: (expanded(r, "customer_id") ? customer?.name : "") || text(r.customer_name),
    customerPhone: textOrNothing(r.customer_phone),
    customerEmail: textOrNothing(r.customer_email),
    tableId: textOrNothing(r.table_id) ?? null,
    table,
    tableName: (expanded(r, "table_id") ? table?.name : "") || text(r.table_name),
    orderType: text(r.order_type),
    subtotal: numberOrZero(r.subtotal),
    tax: numberOrZero(r.tax),
    discount,
    discountType: text(r.discount_type) || "$",
    discountValue:
      r.discount_value === undefined || r.discount_value === null
        ? discount
        : numberOrZero(r.discount_value),
    total: numberOrZero(r.total),
    tip: numberOrZero(r.tip),
    amountPaid: numberOrZero(r.amount_paid),
    cashTendered: numberOrZero(r.cash_tendered),
    changeGiven: numberOrZero(r.change_given),
    balance: numberOrZero(r.balance),
    paymentMethod: textOrNothing(r.payment_method) ?? null,
    paymentStatus: text(r.payment_status) || "unpaid",
    isTermPayment: r.is_term_payment === true,
    dueDate: textOrNothing(r.due_date) ?? null,
    status: text(r.status),
    sourceType: normalizeSource(r.source),
    timestamp: recordDate(r.timestamp) ?? recordDate(r.created) ?? new Date(NaN),
    completedAt: textOrNothing(r.completed_at),
    updated: recordDate(r.updated),
    updatedBy: text(r.updatedBy),
    note: text(r.note),
    cancelNote: text(r.cancel_note),
    waiterId: textOrNothing(r.waiter_id) ?? null,
    waiterName: text(r.waiter_name),
    livreurId: textOrNothing(r.livreur_id) ?? null,
    livreurName: text(r.livreur_name),
    livreurPhone: text(r.livreur_phone),
    guests: numberOrZero(r.guests),
    expected_duration: numberOrZero(r.expected_duration),
    appliedPromotions: list<AppliedPromotion>(r.applied_promotions),
    pagerNumber: text(r.pager_number),
    pagerStatus: text(r.pager_status),
    offlineRef: text(r.offline_ref),
    loyaltyPointsRedeemed: numberOrZero(r.loyalty_points_redeemed),
    loyaltyRedeemValue: numberOrZero(r.loyalty_redeem_value),
    loyaltyPointsEarned: numberOrZero(r.loyalty_points_earned),
    cloudOrderId: textOrNothing(r.cloud_order_id),
    cloudOrderNumber: textOrNothing(r.cloud_order_number),
    deliveryAddress: textOrNothing(r.delivery_address),
    deliveryZone: textOrNothing(r.delivery_zone),
    deliveryCity: textOrNothing(r.delivery_city),
    deliveryNotes: textOrNothing(r.delivery_notes),
    deliveryFee:
      r.delivery_fee === undefined || r.delivery_fee === null
        ? undefined
        : numberOrZero(r.delivery_fee),
    createdBy: text(r.created_by),
    totalCogs: numberOrZero(r.total_cogs),
    grossProfit: numberOrZero(r.gross_profit),
    profitMargin: numberOrZero(r.profit_margin),
    isEdited: r.is_edited === true,
    lastEditedAt: recordDate(r.last_edited_at),
    lastEditedBy: text(r.last_edited_by),
  };
}

// ---- Write mapping -------------------------------------------------------------------------

const NOT_SENT = Symbol("not sent");
type Sent = unknown | typeof NOT_SENT;

interface WriteField {
  field: string;
  /** The order-object keys that feed the field; update mode sends it when any is present. */
  keys: string[];
  value: (o: OrderInput) => Sent;
  /** Sent on create only when a key is present (and, with `nonEmpty`, not empty). */
  onlyWhenGiven?: boolean;
  nonEmpty?: boolean;
  createOnly?: boolean;
}

const str =
  (key: string, fallback = "") =>
  (o: OrderInput) =>
    text(o[key]) || fallback;
const num = (key: string) => (o: OrderInput) => numberOrZero(o[key]);
const idOrNull = (key: string) => (o: OrderInput) => text(o[key]) || null;
const dateText = (value: unknown): Sent => {
  if (value instanceof Date) return Number.isNaN(value.getTime()) ? NOT_SENT : value.toISOString();
  return value === undefined || value === null || value === "" ? NOT_SENT : value;
};
const listOf = (key: string) => (o: OrderInput) => (Array.isArray(o[key]) ? o[key] : []);
const field = (
  name: string,
  keys: string | string[],
  value: WriteField["value"],
  flags: Partial<Pick<WriteField, "onlyWhenGiven" | "nonEmpty" | "createOnly">> = {},
): WriteField => ({ field: name, keys: Array.isArray(keys) ? keys : [keys], value, ...flags });

const WRITE_FIELDS: readonly WriteField[] = [
  field("order_number", "orderNumber", str("orderNumber", "PENDING"), { createOnly: true }),
  field("queue_number", "queueNumber", str("queueNumber"), {
    onlyWhenGiven: true,
    nonEmpty: true,
  }),
  field("queue_called_at", "queueCalledAt", (o) => dateText(o.queueCalledAt), {
    onlyWhenGiven: true,
    nonEmpty: true,
  }),
  field("call_count", "callCount", num("callCount"), { onlyWhenGiven: true }),
  field("print_count", "printCount", num("printCount"), { onlyWhenGiven: true }),
  field("items", "items", listOf("items")),
  field("customer_id", ["customerId", "customer"], (o) => o.customerId || o.customer?.id || null),
  field(
    "customer_name",
    ["customerName", "customer"],
    (o) => o.customerName || o.customer?.name || "",
  ),
  field("customer_phone", "customerPhone", str("customerPhone")),
  field("customer_email", "customerEmail", str("customerEmail")),
  field("table_id", ["tableId", "table"], (o) => o.tableId || o.table?.id || null),
  field("table_name", ["tableName", "table"], (o) => o.tableName || o.table?.name || ""),
  field("order_type", "orderType", str("orderType", "dine-in")),
  field("subtotal", "subtotal", num("subtotal")),
  field("tax", "tax", num("tax")),
  field("discount", "discount", num("discount")),
  field("discount_type", "discountType", str("discountType", "$")),
  field("discount_value", "discountValue", num("discountValue")),
  field("total", "total", num("total")),
  field("tip", "tip", num("tip")),
  field("amount_paid", "amountPaid", num("amountPaid")),
  field("balance", "balance", num("balance")),
  field("payment_method", "paymentMethod", idOrNull("paymentMethod")),
  field("payment_status", "paymentStatus", str("paymentStatus", "unpaid")),
  field("is_term_payment", "isTermPayment", (o) => o.isTermPayment === true),
  field("due_date", "dueDate", (o) => {
    const due = dateText(o.dueDate);
    return due === NOT_SENT ? null : due;
  }),
  field("status", "status", str("status", "pending")),
  field("source", "sourceType", (o) => normalizeSource(o.sourceType)),
  // An order written without its time would fall outside every date filter: a new one is
  // taken now.
  field("timestamp", "timestamp", (o) => dateText(o.timestamp)),
  field("completed_at", "completedAt", (o) => dateText(o.completedAt), { onlyWhenGiven: true }),
  field("updatedBy", "updatedBy", str("updatedBy")),
  field("note", ["note", "notes"], (o) => text(o.note) || text(o.notes)),
  field("cancel_note", "cancelNote", str("cancelNote")),
  field("waiter_id", "waiterId", idOrNull("waiterId")),
  field("waiter_name", "waiterName", str("waiterName")),
  field("livreur_id", "livreurId", idOrNull("livreurId")),
  field("livreur_name", "livreurName", str("livreurName")),
  field("livreur_phone", "livreurPhone", str("livreurPhone")),
  field("guests", "guests", num("guests")),
  field("expected_duration", ["expected_duration", "expectedDuration"], (o) =>
    numberOrZero(o.expected_duration ?? o.expectedDuration),
  ),
  field("applied_promotions", "appliedPromotions", listOf("appliedPromotions")),
  field("pager_number", "pagerNumber", str("pagerNumber")),
  field("pager_status", "pagerStatus", str("pagerStatus")),
  field("offline_ref", "offlineRef", str("offlineRef"), { onlyWhenGiven: true }),
  field("loyalty_points_redeemed", "loyaltyPointsRedeemed", num("loyaltyPointsRedeemed")),
  field("loyalty_redeem_value", "loyaltyRedeemValue", num("loyaltyRedeemValue")),
  field("cloud_order_id", "cloudOrderId", str("cloudOrderId"), {
    createOnly: true,
    nonEmpty: true,
  }),
  field("cloud_order_number", "cloudOrderNumber", str("cloudOrderNumber"), {
    createOnly: true,
    nonEmpty: true,
  }),
  field("delivery_address", "deliveryAddress", str("deliveryAddress")),
  field("delivery_zone", "deliveryZone", str("deliveryZone")),
  field("delivery_city", "deliveryCity", str("deliveryCity")),
  field("delivery_notes", "deliveryNotes", str("deliveryNotes")),
  field("delivery_fee", "deliveryFee", num("deliveryFee")),
];

export type WriteMode = "create" | "update";

/**
 * The body of an `orders` write. Create sends every writable field with its default; update
 * sends only the fields whose keys the partial names, so it touches nothing else. The order
 * number and the online-order ids are fixed at creation.
 */
export function orderWriteBody(order: OrderInput, mode: WriteMode): Record<string, unknown> {
  const has = (key: string) => Object.prototype.hasOwnProperty.call(order, key);
  if (mode === "create" && !order.sourceType) {
    console.warn("[OrdersAPI] fromOrder: sourceType missing on create — defaulting to POS");
  }
  const body: Record<string, unknown> = {};
  for (const spec of WRITE_FIELDS) {
    const given = spec.keys.some(has);
    if (mode === "update" && (spec.createOnly || !given)) continue;
    if (mode === "create" && spec.onlyWhenGiven && !given) continue;
    let value = spec.value(order);
    if (value === NOT_SENT && mode === "create" && spec.field === "timestamp") {
      value = new Date().toISOString();
    }
    if (value === NOT_SENT) continue;
    if (spec.nonEmpty && value === "") continue;
    body[spec.field] = value;
  }
  return body;
}

// ---- Projections ---------------------------------------------------------------------------

export const LIST_ROW_FIELDS = [
  "id",
  "order_number",
  "order_type",
  "customer_name",
  "customer_id",
  "customer_phone",
  "delivery_address",
  "table_id",
  "table_name",
  "waiter_name",
  "livreur_name",
  "livreur_phone",
  "timestamp",
  "total",
  "amount_paid",
  "status",
  "payment_status",
  "payment_method",
  "source",
  "cancel_note",
  "applied_promotions",
  "pager_number",
  "pager_status",
  "offline_ref",
  "updatedBy",
  "is_edited",
  "last_edited_at",
  "last_edited_by",
] as const;

export function toListRow(record: RecordModel | Row): OrderListRow {
  const r = record as Row;
  return {
    id: text(r.id),
    orderNumber: text(r.order_number),
    orderType: text(r.order_type),
    customerName: text(r.customer_name),
    customerId: text(r.customer_id),
    customerPhone: text(r.customer_phone),
    deliveryAddress: text(r.delivery_address),
    tableId: text(r.table_id),
    tableName: text(r.table_name),
    waiterName: text(r.waiter_name),
    livreurName: text(r.livreur_name),
    livreurPhone: text(r.livreur_phone),
    timestamp: recordDate(r.timestamp) ?? recordDate(r.created),
    total: numberOrZero(r.total),
    amountPaid: numberOrZero(r.amount_paid),
    status: text(r.status),
    paymentStatus: text(r.payment_status) || "unpaid",
    paymentMethod: textOrNothing(r.payment_method),
    sourceType: normalizeSource(r.source),
    cancelNote: text(r.cancel_note),
    hasPromotions: list(r.applied_promotions).length > 0,
    pagerNumber: text(r.pager_number),
    pagerStatus: text(r.pager_status),
    offlineRef: text(r.offline_ref),
    userName: parseOperatorName(r.updatedBy),
    isEdited: r.is_edited === true,
    lastEditedAt: recordDate(r.last_edited_at),
    lastEditedBy: text(r.last_edited_by),
  };
}

export const ANALYTICS_ROW_FIELDS = [
  "id",
  "timestamp",
  "status",
  "total",
  "amount_paid",
  "total_cogs",
  "gross_profit",
  "waiter_name",
  "waiter_id",
  "customer_id",
  "payment_method",
  "payment_status",
  "is_term_payment",
  "updatedBy",
  "items",
] as const;

export function toAnalyticsRow(record: RecordModel | Row): OrderAnalyticsRow {
  const r = record as Row;
  return {
    id: text(r.id),
    timestamp: recordDate(r.timestamp) ?? recordDate(r.created),
    status: text(r.status),
    total: numberOrZero(r.total),
    amountPaid: numberOrZero(r.amount_paid),
    totalCogs: numberOrZero(r.total_cogs),
    grossProfit: numberOrZero(r.gross_profit),
    waiterId: text(r.waiter_id),
    waiterName: text(r.waiter_name),
    customerId: text(r.customer_id),
    paymentMethod: text(r.payment_method),
    paymentStatus: text(r.payment_status) || "unpaid",
    isTermPayment: r.is_term_payment === true,
    userName: parseOperatorName(r.updatedBy),
    items: list<Row>(r.items).map((item) => ({
      id: text(item.id ?? item.productId),
      name: text(item.name ?? item.productName),
      categoryId: text(item.categoryId ?? item.category_id),
      quantity: numberOrZero(item.quantity),
      totalPrice: numberOrZero(item.totalPrice),
    })),
  };
}
