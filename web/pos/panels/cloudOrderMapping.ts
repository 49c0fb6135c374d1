// An online-ordering service's order as a new till order.
import type { CartAddon, CartLine } from "../orders/cartLines";
import type { OrderInput } from "../orders/orderTypes";
import type { AppliedPromotion } from "../core/promotionTypes";

type Payload = Record<string, unknown>;

const PAYMENT_METHODS = [
  "cash",
  "card",
  "credit",
  "mobile",
  "ewallet",
  "term",
  "check",
  "other",
  "Split",
];
const PAYMENT_ALIASES: Record<string, string> = {
  card_on_delivery: "card",
  card_online: "card",
  cash_on_delivery: "cash",
};
const ORDER_TYPES: Record<string, string> = {
  pickup: "takeaway",
  delivery: "delivery",
  dine_in: "dine-in",
  "dine-in": "dine-in",
};

export function uniqueId(): string {
  const uuid = globalThis.crypto?.randomUUID?.bind(globalThis.crypto);
  if (uuid) return uuid();
  return `cloud_${Date.now()}_${Math.random().toString(36).slice(2)}`;
}

function num(value: unknown): number {
  const n = typeof value === "number" ? value : Number(value);
  return Number.isFinite(n) ? n : 0;
}

function str(value: unknown): string {
  return value === null || value === undefined ? "" : String(value);
}

function objectOf(value: unknown): Payload {
  return value && typeof value === "object" && !Array.isArray(value) ? (value as Payload) : {};
}

function listOf(value: unknown): Payload[] {
  return Array.isArray(value) ? value.map(objectOf) : [];
}

export function cloudLineToCartLine(line: Payload): CartLine {
  const addons: CartAddon[] = [...listOf(line.addons), ...listOf(line.supplements)].map((a) => ({
    id: uniqueId(),
    name: str(a.name),
    price: num(a.price),
  }));
  const weighed = Boolean(line.is_weight);
  const qty = num(line.qty);
  const base = num(line.base_price);
  const extras = addons.reduce((s, a) => s + (a.price ?? 0), 0);
  const total =
    line.line_total !== undefined && line.line_total !== null
      ? num(line.line_total)
      : base * qty + extras * (weighed ? 1 : qty);
  const variant = line.variant ? objectOf(line.variant) : null;
  return {
    cartId: uniqueId(),
    id: str(line.pos_product_id ?? line.product_id ?? ""),
    name: str(line.name),
    quantity: weighed ? 1 : qty,
    basePrice: base,
    totalPrice: total,
    ...(variant
      ? { selectedVariant: { id: uniqueId(), name: str(variant.name), price: num(variant.price) } }
      : {}),
    selectedAddons: addons,
    kitchenStatus: "pending",
    note: str(line.note),
    isWeight: weighed,
    ...(weighed ? { weight: qty } : {}),
    weightUnit: str(line.weight_unit) || undefined,
  };
}

export function cloudPaymentMethod(method: unknown, paid: boolean): string | undefined {
  const trimmed = str(method).trim();
  if (PAYMENT_METHODS.includes(trimmed)) return trimmed;
  const alias = PAYMENT_ALIASES[trimmed.toLowerCase()];
  if (alias) return alias;
  return paid ? "other" : undefined;
}

export function cloudOrderType(type: unknown): string {
  return ORDER_TYPES[str(type)] ?? "takeaway";
}

export function cloudOrderToTillOrder(payload: Payload): OrderInput {
  const customer = objectOf(payload.customer);
  const address = objectOf(payload.delivery_address);
  const paymentStatus = str(payload.payment_status) || "unpaid";
  const promotions: AppliedPromotion[] = listOf(payload.promotion).map((p) => ({
    promotionId: str(p.pos_id ?? p.id ?? ""),
    name: str(p.name),
    type: str(p.type),
    discountAmount: num(p.amount),
    details: "",
    ...(p.code === undefined || p.code === null ? {} : { couponCode: str(p.code) }),
  }));
  return {
    items: listOf(payload.items).map(cloudLineToCartLine),
    orderType: cloudOrderType(payload.order_type),
    customerName: str(customer.name) || "Online customer",
    customerPhone: str(customer.phone),
    customerEmail: str(customer.email),
    deliveryAddress: str(address.address),
    deliveryZone: str(address.zone),
    deliveryCity: str(address.city),
    deliveryNotes: str(address.notes) || str(payload.delivery_notes),
    deliveryFee: num(payload.delivery_fee),
    subtotal: num(payload.subtotal),
    discount: num(payload.discount),
    total: num(payload.total),
    appliedPromotions: promotions,
    paymentMethod: cloudPaymentMethod(payload.payment_method, paymentStatus === "paid"),
    paymentStatus,
    note: str(payload.note),
    status: "pending",
    sourceType: "ONLINE",
    cloudOrderId: str(payload.id),
    cloudOrderNumber: str(payload.order_number),
    timestamp: new Date(),
  };
}
