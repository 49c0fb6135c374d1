// A delivery order leaves the till confirmed for a driver, not paid at the counter: the checks
// before it, the guest's contact, the confirmation (status "preparing") and, with Confirm & Pay,
// its payment written whole by the checkout route. The flow's dialogs read this store.
import { create } from "zustand";
import { useCashRegisterStore } from "../../cash/useCashRegisterStore";
import { loadCustomerDisplayManager } from "../../settings/deviceManagers";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { messageOf, routeErrorCode } from "../../shell/errorMessage";
import { getTranslator, useLanguageStore, type Translate } from "../../i18n/translation";
import { toast, toastError } from "../../shell/providers/toast";
import { keepListedOrder, sendSale, validated } from "../checkout/checkout";
import { adoptOnlineGuestContact, type OnlineGuestContact } from "../state/guestContact";
import { handleSendToKitchen } from "../checkout/kitchenSend";
import { toMajor, toMinor } from "../core/minorUnits";
import type { Order, OrderInput } from "../orders/orderTypes";
import type { Tender } from "../payment/paymentMath";
import { printReceiptCounted } from "../payment/printReceiptCounted";
import { signedInUser } from "../core/signedInUser";
import { useOrdersStore } from "../orders/useOrdersStore";
import {
  selectDiscountAmount,
  selectSubtotal,
  selectTaxAmount,
  selectTotal,
  usePosStore,
  type PosCustomer,
} from "../state/usePosStore";
import { generateWhatsAppInvoiceUrl, openWhatsAppLink } from "../payment/whatsappInvoice";

export interface GuestContact {
  name: string;
  phone: string;
  address: string;
  notes: string;
}

export const EMPTY_CONTACT: GuestContact = { name: "", phone: "", address: "", notes: "" };

export type ContactResult =
  | { type: "customer"; customer: PosCustomer }
  | { type: "guest"; draft: Partial<GuestContact> }
  | { type: "skip" };

interface DeliveryState {
  /** Started by Confirm & Pay: the next step is the delivery's payment dialog. */
  payFlow: boolean;
  saving: boolean;
  paying: boolean;
  captured: GuestContact | null;
  lastEntered: GuestContact | null;
  driverRequired: boolean;
  customerRequired: boolean;
  risk: { completed: number; cancelled: number } | null;
  contactOpen: boolean;
  contactInitial: GuestContact;
  paymentOpen: boolean;
  customerPickerOpen: boolean;
}

export const useDeliveryStore = create<DeliveryState>(() => ({
  payFlow: false,
  saving: false,
  paying: false,
  captured: null,
  lastEntered: null,
  driverRequired: false,
  customerRequired: false,
  risk: null,
  contactOpen: false,
  contactInitial: EMPTY_CONTACT,
  paymentOpen: false,
  customerPickerOpen: false,
}));

const set = useDeliveryStore.setState;
const currentT = (): Translate => getTranslator(useLanguageStore.getState().language);
// Set and tested synchronously: two taps never save two deliveries.
let saving = false;
let paying = false;
let continuation: (() => void) | null = null;

/** A customer's delivery record: how many were cancelled and how many delivered. */
export function deliveryRisk(
  orders: readonly Pick<Order, "customer" | "customerId" | "orderType" | "status">[],
  customerId: string,
): { completed: number; cancelled: number } {
  let completed = 0;
  let cancelled = 0;
  for (const o of orders) {
    if ((o.customer?.id || o.customerId) !== customerId || o.orderType !== "delivery") continue;
    if (o.status === "cancelled") cancelled += 1;
    else if (o.status === "completed") completed += 1;
  }
  return { completed, cancelled };
}

/** Whether the delivery may be confirmed now; a failing check opens its dialog. */
export function checkDeliveryPreconditions(): boolean {
  const pos = usePosStore.getState();
  const settings = useSettingsStore.getState();
  if (pos.orderItems.length === 0) return false;
  if (settings.requireDriverForDelivery && !pos.selectedLivreur) {
    set({ driverRequired: true });
    return false;
  }
  if (settings.requireCustomerForDelivery && !pos.selectedCustomer) {
    set({ customerRequired: true });
    return false;
  }
  if (pos.selectedCustomer) {
    const risk = deliveryRisk(useOrdersStore.getState().orders, pos.selectedCustomer.id);
    // A limit of 0 is reached by every customer: each delivery is confirmed by hand.
    if (risk.cancelled >= (settings.customerCancellationRiskLimit ?? 3)) {
      set({ risk });
      return false;
    }
  }
  return true;
}

/** The guest contact an online order brought, when the live order came from that channel. */
function onlineContact(): OnlineGuestContact | null {
  const pos = usePosStore.getState();
  if (pos.currentOrderSource !== "ONLINE" || !pos.liveOrderId) return null;
  const order =
    pos.pendingOrders.find((o) => o.id === pos.liveOrderId) ??
    useOrdersStore.getState().orders.find((o) => o.id === pos.liveOrderId);
  return order ? adoptOnlineGuestContact({ ...order }) : null;
}

/** Opens the contact dialog when the delivery has nobody to deliver to; true when it did. */
export function needsDeliveryContact(next: () => void): boolean {
  const pos = usePosStore.getState();
  const state = useDeliveryStore.getState();
  if (pos.selectedCustomer || state.captured) return false;
  const online = onlineContact();
  if (online?.complete) return false;
  continuation = next;
  set({
    contactOpen: true,
    contactInitial: online?.contact ?? state.lastEntered ?? EMPTY_CONTACT,
  });
  return true;
}

const trimContact = (c: Partial<GuestContact>): GuestContact => ({
  name: (c.name ?? "").trim(),
  phone: (c.phone ?? "").trim(),
  address: (c.address ?? "").trim(),
  notes: (c.notes ?? "").trim(),
});

/** The contact dialog's outcome; the remembered step runs once. */
export function completeDeliveryContact(result: ContactResult): void {
  if (result.type === "customer") {
    usePosStore.getState().setSelectedCustomer(result.customer);
    set({ captured: null });
  } else if (result.type === "guest") {
    const contact = trimContact(result.draft);
    const any = Object.values(contact).some(Boolean);
    set({ captured: any ? contact : null, lastEntered: contact });
  } else set({ captured: null });
  const next = continuation;
  continuation = null;
  set({ contactOpen: false });
  next?.();
}

/** Closing the contact dialog any other way drops the delivery's next step. */
export function dismissDeliveryContact(): void {
  continuation = null;
  set({ contactOpen: false });
}

const openPayment = () => set({ paymentOpen: true });
const confirmOnly = () => void confirmDelivery();

export async function handleConfirmDelivery(): Promise<void> {
  set({ payFlow: false });
  if (!checkDeliveryPreconditions()) return;
  if (!needsDeliveryContact(confirmOnly)) await confirmDelivery();
}

export function handleConfirmDeliveryAndPay(): void {
  set({ payFlow: true });
  if (!usePosStore.getState().selectedLivreur) return set({ driverRequired: true });
  if (!checkDeliveryPreconditions()) return;
  if (!needsDeliveryContact(openPayment)) openPayment();
}

/** "Continue Anyway" past the risk warning: on without the contact step. */
export function continuePastRisk(): void {
  set({ risk: null });
  if (useDeliveryStore.getState().payFlow) openPayment();
  else void confirmDelivery();
}

/** The contact the order carries: the captured one, else the online order's, trimmed. */
function contactOfDelivery(): GuestContact {
  const captured = useDeliveryStore.getState().captured;
  const online = onlineContact()?.contact;
  const pick = (key: keyof GuestContact) => (captured?.[key] || online?.[key] || "").trim();
  return {
    name: pick("name"),
    phone: pick("phone"),
    address: pick("address"),
    notes: pick("notes"),
  };
}

type Address = { street?: unknown; city?: unknown; notes?: unknown };
const textOf = (v: unknown) => (typeof v === "string" && v ? v : undefined);

/** The delivery as the orders record holds it, status "preparing". */
export function deliveryOrder(payment?: Partial<OrderInput>): OrderInput {
  const pos = usePosStore.getState();
  const customer = pos.selectedCustomer;
  const order: OrderInput = {
    orderNumber: pos.currentOrderNumber ?? undefined,
    timestamp: pos.currentOrderDate ?? new Date(),
    items: pos.orderItems,
    customer: customer ? (customer as unknown as OrderInput["customer"]) : null,
    customerId: customer?.id ?? null,
    orderType: "delivery",
    subtotal: selectSubtotal(pos),
    total: selectTotal(pos),
    discount: selectDiscountAmount(pos),
    tax: selectTaxAmount(pos),
    status: "preparing",
    paymentStatus: payment?.paymentStatus ?? "unpaid",
    waiterId: pos.selectedWaiter?.id ?? null,
    waiterName: pos.selectedWaiter?.name ?? "",
    livreurId: pos.selectedLivreur?.id ?? null,
    livreurName: pos.selectedLivreur?.name ?? "",
    livreurPhone: pos.selectedLivreur?.phone ?? "",
    updatedBy: `${signedInUser().name || "User"}:${pos.clientId}`,
    sourceType: pos.currentOrderSource || "POS",
    note: pos.orderNote,
    appliedPromotions: pos.appliedPromotions,
    ...payment,
  };
  if (customer) {
    const address = (customer.address ?? {}) as Address;
    const phone = textOf(customer.phone);
    if (phone) order.customerPhone = phone;
    if (textOf(address.street)) order.deliveryAddress = address.street as string;
    if (textOf(address.city)) order.deliveryCity = address.city as string;
    if (textOf(address.notes)) order.deliveryNotes = address.notes as string;
  } else {
    const guest = contactOfDelivery();
    if (guest.name) order.customerName = guest.name;
    if (guest.phone) order.customerPhone = guest.phone;
    if (guest.address) order.deliveryAddress = guest.address;
    if (guest.notes) order.deliveryNotes = guest.notes;
  }
  return order;
}

export interface ConfirmedDelivery {
  id: string;
  orderNumber: string;
  total: number;
  customer: PosCustomer | null;
}

/** After the order is saved: kitchen, receipt, an empty cart and the thanks. */
async function afterConfirm(t: Translate, id: string, total: number) {
  const settings = useSettingsStore.getState();
  const pos = usePosStore.getState();
  const number = pos.currentOrderNumber;
  const driver = pos.selectedLivreur?.name;
  if (settings.autoSendToKitchenAfterDelivery) {
    try {
      const before = usePosStore.getState().orderItems;
      await handleSendToKitchen(true);
      // The live order's own save is held while the delivery is written, and the cart is
      // cleared next: the lines the kitchen now has are written to the delivery here.
      const lines = usePosStore.getState().orderItems;
      if (lines !== before) await useOrdersStore.getState().updateOrderFull(id, { items: lines });
      await new Promise((resolve) => setTimeout(resolve, 500));
    } catch (error) {
      console.error("[POS] Delivery auto send-to-kitchen failed (order already saved):", error);
    }
  }
  if (settings.autoPrintAfterConfirmDelivery) {
    const saved = useOrdersStore.getState().orders.find((o) => o.id === id);
    if (saved)
      void printReceiptCounted(saved, t, toast, { mode: "original" }).catch((error) =>
        console.error("[POS] Delivery print failed:", error),
      );
  }
  usePosStore.getState().clearCart();
  void loadCustomerDisplayManager()
    .then((display) => display?.showSuccess(total, 0))
    .catch((error) => console.warn("[POS] Customer display thanks failed:", error));
  toast({
    title: t("delivery_confirmed", "Delivery Confirmed"),
    description: t(
      "delivery_confirmed_msg",
      "Order #{{orderNumber}} assigned to {{driver}} and saved.",
      {
        orderNumber: number ?? "",
        driver: driver || t("driver", "Driver"),
      },
    ),
  });
}

/**
 * Saves the cart as a delivery for its driver. The live order's pending save runs first and no
 * other starts meanwhile, so there is one order and no late save over "preparing".
 */
export async function confirmDelivery(): Promise<ConfirmedDelivery | undefined> {
  if (saving) return undefined;
  saving = true;
  set({ saving: true });
  const t = currentT();
  const release = usePosStore.getState()._blockPersist();
  try {
    let id: string;
    const order = deliveryOrder();
    try {
      await usePosStore.getState()._flushPersist();
      const liveId = usePosStore.getState().liveOrderId;
      const orders = useOrdersStore.getState();
      id = liveId ? await orders.updateOrderFull(liveId, order) : await orders.addOrder(order);
    } catch (error) {
      console.error("[POS] Failed to save delivery order:", error);
      toastError(t("error", "Error"), t("failed_save_delivery", "Failed to save delivery order."));
      return undefined;
    }
    const pos = usePosStore.getState();
    const confirmed: ConfirmedDelivery = {
      id,
      orderNumber: pos.currentOrderNumber || "0000",
      total: order.total ?? 0,
      customer: pos.selectedCustomer,
    };
    set({ captured: null, lastEntered: null });
    await afterConfirm(t, id, confirmed.total);
    return confirmed;
  } finally {
    release();
    saving = false;
    set({ saving: false });
  }
}

/** The order's payment fields as the tenders leave them. */
export function deliveryPaymentFields(
  tenders: readonly Tender[],
  tip: number,
  total: number,
  isTerm: boolean,
): { paymentStatus: string; paymentMethod: string; amountPaid: number; balance: number } {
  const paidMinor = tenders.reduce((sum, x) => sum + toMinor(x.amount), 0);
  const totalMinor = toMinor(total);
  const grandMinor = totalMinor + toMinor(tip);
  const paymentStatus =
    paidMinor > 0 && paidMinor < totalMinor ? "partial" : paidMinor > 0 ? "paid" : "unpaid";
  const paying = tenders.filter((x) => x.amount > 0);
  const paymentMethod = isTerm
    ? "term"
    : paying.length > 1
      ? "Split"
      : (paying[0]?.method ?? "cash");
  return {
    paymentStatus,
    paymentMethod,
    amountPaid: toMajor(paidMinor),
    balance: toMajor(Math.max(0, grandMinor - paidMinor)),
  };
}

/**
 * Confirm & Pay's payment dialog: the delivery and its tenders go to the checkout route as one
 * sale, so the order, movements, payments and the customer's account move together, once.
 */
export async function confirmDeliveryPayment(
  tenders: Tender[],
  tip: number,
  isTerm: boolean,
  dueDate: Date | undefined,
  registerId: string,
): Promise<void> {
  if (paying) return;
  const t = currentT();
  if (!validated(t, tenders, isTerm, dueDate, registerId)) return;
  if (saving) return;
  paying = true;
  saving = true;
  set({ paying: true, saving: true });
  const release = usePosStore.getState()._blockPersist();
  try {
    await usePosStore.getState()._flushPersist();
    const pos = usePosStore.getState();
    const liveId = pos.liveOrderId;
    const total = selectTotal(pos);
    const order = deliveryOrder({
      ...deliveryPaymentFields(tenders, tip, total, isTerm),
      tip,
      isTermPayment: isTerm,
      dueDate: dueDate ? dueDate.toISOString().slice(0, 10) : null,
    });
    let saved: Order;
    try {
      const answer = await sendSale(t, {
        liveId,
        order,
        tenders,
        tip,
        term: isTerm,
        dueDate,
        registerId,
        promotionIds: [],
      });
      saved = answer.order;
    } catch (error) {
      console.error("[POS] Delivery payment failed:", error);
      toastError(
        t("transaction_failed", "Transaction Failed"),
        t(`checkout.err_${routeErrorCode(error)}`, messageOf(error)),
      );
      return;
    }
    keepListedOrder(saved);
    // The registers' balances moved on the server; the till reads them again.
    void useCashRegisterStore
      .getState()
      .syncRegisters()
      .catch((error) => console.warn("[POS] Register sync failed:", error));
    set({ captured: null, lastEntered: null });
    await afterConfirm(t, saved.id, total);
    if (useSettingsStore.getState().autoPrintAfterPayment)
      void printReceiptCounted(saved, t, toast, { mode: "original" }).catch((error) =>
        console.error("[POS] Delivery payment print failed:", error),
      );
    toast({
      title: t("delivery_payment_recorded", "Payment Recorded"),
      description: t(
        "delivery_payment_recorded_msg",
        "Order #{{orderNumber}} confirmed and payment recorded.",
        { orderNumber: saved.orderNumber },
      ),
    });
    set({ paymentOpen: false });
  } catch (error) {
    console.error("[POS] Delivery payment failed:", error);
    toastError(t("transaction_failed", "Transaction Failed"), messageOf(error));
  } finally {
    release();
    paying = false;
    saving = false;
    set({ paying: false, saving: false });
  }
}

/** The cart as a provisional order in a chat message to the driver. */
export function sendDeliveryToDriver(): void {
  const pos = usePosStore.getState();
  const driver = pos.selectedLivreur;
  if (!driver?.phone) return;
  const customer = pos.selectedCustomer;
  const order = {
    id: "temp",
    orderNumber: pos.currentOrderNumber || "0000",
    items: pos.orderItems,
    orderType: "delivery",
    subtotal: selectSubtotal(pos),
    // The amount taken off, not the percentage typed.
    discount: selectDiscountAmount(pos),
    tax: selectTaxAmount(pos),
    total: selectTotal(pos),
    customerName: customer?.name,
    customer: customer as unknown as OrderInput["customer"],
    customerPhone: textOf(customer?.phone),
    address: customer?.address,
    note: pos.orderNote,
    timestamp: new Date(),
    status: "pending",
  };
  const link = generateWhatsAppInvoiceUrl(
    order,
    driver.phone,
    useSettingsStore.getState().currencySymbol,
  );
  if (!link) {
    console.warn("[POS] No WhatsApp link for the driver's phone:", driver.phone);
    return;
  }
  void openWhatsAppLink(link);
}
