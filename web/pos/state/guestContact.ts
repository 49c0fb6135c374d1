// Who an order names: a linked customer, a guest carried on the order's own contact fields, or
// an anonymous walk-in; and how a guest becomes a customer.
import { useCustomerStore } from "../../customers/useCustomerStore";
import { customersApi } from "../../customers/customersApi";
import type { OrderInput } from "../orders/orderTypes";
import { useOrdersStore } from "../orders/useOrdersStore";

/** The fewest digits of a phone number usable for a delivery, matching and a complete contact. */
export const MIN_DELIVERY_PHONE_DIGITS = 9;

export type CustomerCreationPolicy = "never" | "registered_only" | "always" | "ask";

export interface GuestInfo {
  name: string;
  phone?: string;
  email?: string;
  address?: string;
  zone?: string;
  city?: string;
  notes?: string;
}

export interface OrderCustomerView extends GuestInfo {
  kind: "linked" | "guest" | "walkin";
  customerId?: string;
}

export interface ContactCustomer {
  id: string;
  name?: string;
  phone?: string;
  email?: string;
  address?: unknown;
}

type ContactOrder = OrderInput & { cloudAccountId?: string; address?: unknown };

const trimmed = (value: unknown): string => (typeof value === "string" ? value.trim() : "");
const present = (value: unknown): string | undefined => trimmed(value) || undefined;

export function normalizePhone(phone: unknown): string {
  return typeof phone === "string" ? phone.replace(/\D/g, "") : "";
}

/**
 * Two numbers are one when their digits agree; from 9 digits on, the last 9 decide, so a
 * number with its country prefix matches the same number written nationally.
 */
export function phonesMatch(a: unknown, b: unknown): boolean {
  const x = normalizePhone(a);
  const y = normalizePhone(b);
  if (!x || !y) return false;
  if (x.length >= MIN_DELIVERY_PHONE_DIGITS && y.length >= MIN_DELIVERY_PHONE_DIGITS) {
    return x.slice(-MIN_DELIVERY_PHONE_DIGITS) === y.slice(-MIN_DELIVERY_PHONE_DIGITS);
  }
  return x === y;
}

export function isGuestOrder(order: ContactOrder | null | undefined): boolean {
  if (!order || order.customerId) return false;
  return Boolean(
    trimmed(order.customerPhone) ||
    trimmed(order.deliveryAddress) ||
    (order.sourceType === "ONLINE" && trimmed(order.customerName)),
  );
}

export function extractGuestInfo(order: ContactOrder | null | undefined): GuestInfo | null {
  if (!order || !isGuestOrder(order)) return null;
  const info: GuestInfo = { name: trimmed(order.customerName) };
  const optional: [keyof GuestInfo, unknown][] = [
    ["phone", order.customerPhone],
    ["email", order.customerEmail],
    ["address", order.deliveryAddress],
    ["zone", order.deliveryZone],
    ["city", order.deliveryCity],
    ["notes", order.deliveryNotes],
  ];
  for (const [key, value] of optional) {
    const v = present(value);
    if (v) info[key] = v;
  }
  return info;
}

export function formatCustomerAddress(address: unknown): string {
  if (!address || typeof address !== "object" || Array.isArray(address)) return "";
  const a = address as Record<string, unknown>;
  return [a.street, a.city, a.state, a.country].map(trimmed).filter(Boolean).join(", ");
}

export function resolveOrderCustomer(
  order: ContactOrder,
  customers: readonly ContactCustomer[] = [],
): OrderCustomerView {
  const linkedId = order.customer?.id || order.customerId;
  if (linkedId) {
    const found = customers.find((c) => c.id === linkedId);
    const object = order.customer as ContactCustomer | null | undefined;
    // The order's customer object speaks for the contact only when it carries a phone field.
    const contact = found ?? (object && "phone" in object ? object : undefined);
    const foundCity = (found?.address as { city?: unknown } | undefined)?.city;
    return {
      kind: "linked",
      customerId: linkedId,
      name: found?.name || object?.name || order.customerName || "",
      phone: present(contact?.phone) ?? present(order.customerPhone),
      email: present(contact?.email) ?? present(order.customerEmail),
      address: present(formatCustomerAddress(contact?.address)) ?? present(order.deliveryAddress),
      zone: present(order.deliveryZone),
      city: present(foundCity) ?? present(order.deliveryCity),
      notes: present(order.deliveryNotes),
    };
  }
  const guest = extractGuestInfo(order);
  if (guest) return { kind: "guest", ...guest };
  return { kind: "walkin", name: trimmed(order.customerName) };
}

export function shouldPreserveGuestContact(
  order: ContactOrder | null | undefined,
  selectedCustomer: unknown,
): boolean {
  return !selectedCustomer && isGuestOrder(order);
}

export interface OnlineGuestContact {
  contact: { name: string; phone: string; address: string; notes: string };
  complete: boolean;
}

export function adoptOnlineGuestContact(
  order: ContactOrder | null | undefined,
): OnlineGuestContact | null {
  if (!order || order.sourceType !== "ONLINE" || order.customerId) return null;
  const delivery = order.orderType === "delivery";
  const contact = {
    name: trimmed(order.customerName),
    phone: trimmed(order.customerPhone),
    address: delivery ? trimmed(order.deliveryAddress) : "",
    notes: delivery ? trimmed(order.deliveryNotes) : "",
  };
  if (!contact.name && !contact.phone && !contact.address) return null;
  const complete =
    normalizePhone(contact.phone).length >= MIN_DELIVERY_PHONE_DIGITS && contact.address !== "";
  return { contact, complete };
}

export function findCustomerByPhone<C extends { phone?: string }>(
  phone: unknown,
  customers: readonly C[],
): C | null {
  return customers.find((c) => phonesMatch(phone, c.phone)) ?? null;
}

/** Links an accepted online order to a customer as the restaurant's policy says; never fails. */
export async function applyCustomerCreationPolicy<T extends ContactOrder>(
  order: T,
  policy: CustomerCreationPolicy | string | undefined,
): Promise<T> {
  const creates = policy === "always" || (policy === "registered_only" && !!order.cloudAccountId);
  if (!creates) return order;
  const phone = trimmed(order.customerPhone);
  if (!phone) return order;
  try {
    const store = useCustomerStore.getState();
    const found = findCustomerByPhone(phone, store.customers);
    if (found) {
      return { ...order, customerId: found.id, customerName: found.name || order.customerName };
    }
    const hasAddress = Boolean(order.deliveryAddress || order.deliveryCity);
    const customerId = await store.addCustomer({
      name: order.customerName || "Online customer",
      phone,
      email: order.customerEmail,
      ...(hasAddress
        ? {
            address: {
              street: order.deliveryAddress || "",
              city: order.deliveryCity || "",
              notes: order.deliveryNotes || "",
            },
          }
        : {}),
      status: "active",
      type: "regular",
      orders: 0,
    });
    return { ...order, customerId };
  } catch (error) {
    console.warn("[GuestConversion] customer-creation policy failed — accepting as guest:", error);
    return order;
  }
}

/**
 * Saves a guest as a customer (or takes an existing one) and links to it the guest order at
 * hand and the guest orders sharing its phone.
 */
export async function saveGuestAsCustomer(
  guest: { phone?: string; orderId?: string },
  customerData: Parameters<ReturnType<typeof useCustomerStore.getState>["addCustomer"]>[0],
  existingCustomerId?: string,
): Promise<{ customerId: string; adopted: number }> {
  const customerId =
    existingCustomerId || (await useCustomerStore.getState().addCustomer(customerData));
  try {
    const answer = await customersApi.adoptGuestOrders(
      customerId,
      guest.phone ?? "",
      guest.orderId ?? "",
    );
    return { customerId, adopted: Number(answer?.adopted) || 0 };
  } catch (error) {
    console.error("[GuestConversion] adopt-guest-orders failed:", error);
    throw error;
  } finally {
    void useOrdersStore
      .getState()
      .syncOrders()
      .catch(() => {});
  }
}
