// The order as a ticket prints it: the customer resolved for the paper (a linked customer, a
// guest from the order's contact fields, or nobody), the real balance, the kiosk number and the
// loyalty lines. The caller's order is never changed.
import { text } from "../shell/recordFields";
import { cashRegistersApi } from "../cash/cashRegistersApi";
import { customersApi } from "../customers/customersApi";
import { useCustomerStore } from "../customers/useCustomerStore";
import { isGuestOrder } from "../pos/state/guestContact";
import { kioskOrdersApi } from "../pos/state/kioskOrdersApi";
import { useLoyaltyStore } from "../pos/loyalty/useLoyaltyStore";

export type PrintType = "receipt" | "kitchen" | "invoice" | "report";

export type PrintSelection = string | { name?: string | null; price?: number | string | null };

/** One line of a ticket, as the till's cart, the kiosk and the report pages write it. */
export interface PrintItem {
  id?: string;
  cartId?: string;
  name?: string;
  quantity?: number | string;
  basePrice?: number | string | null;
  totalPrice?: number | string | null;
  isWeight?: boolean;
  isWeightBased?: boolean;
  is_weight?: boolean;
  weight?: number | string;
  weightUnit?: string;
  weight_unit?: string;
  isTakeaway?: boolean;
  isSpecial?: boolean;
  isNote?: boolean;
  selectedVariant?: PrintSelection | null;
  selectedAddons?: PrintSelection[] | null;
  note?: string | null;
  categoryId?: string | null;
  category?: string | null;
  [field: string]: unknown;
}

export interface TicketCustomer {
  id: string;
  name: string;
  phone?: string;
  email?: string;
  address?: unknown;
  currentBalance?: number;
  loyaltyPoints?: number;
  companyName?: string;
  taxNumber?: string;
  [field: string]: unknown;
}

/** What a print is given: an order of the orders area, a kiosk order or a report pseudo-order. */
export interface PrintableOrder {
  id?: string;
  orderNumber?: string;
  kioskOrderNumber?: string;
  sourceType?: string;
  orderType?: string;
  items?: unknown;
  subtotal?: number | null;
  tax?: number | null;
  discount?: number | null;
  total?: number | null;
  tip?: number | null;
  amountPaid?: number | null;
  paymentMethod?: string | null;
  /**
   * The tenders of the payment: the till's checkout hands over what was given; any other print
   * reads the order's stored movements.
   */
  tenders?: ReadonlyArray<{ method?: string | null; amount?: number | null }> | null;
  /** The cash handed over before change and the change given back, as the server stored them. */
  cashTendered?: number | null;
  changeGiven?: number | null;
  note?: string | null;
  customer?: TicketCustomer | null;
  customerId?: string | null;
  customerName?: string | null;
  customerPhone?: string | null;
  deliveryAddress?: string | null;
  deliveryZone?: string | null;
  deliveryCity?: string | null;
  deliveryNotes?: string | null;
  waiterName?: string | null;
  createdBy?: string | null;
  updatedBy?: string | null;
  reportTitle?: string | null;
  loyaltyPointsEarned?: number | null;
  loyaltyPointsRedeemed?: number | null;
  timestamp?: Date | string | number | null;
  tableName?: string | null;
  table?: { name?: string | null } | null;
  guests?: number | null;
  livreurName?: string | null;
  livreurPhone?: string | null;
  pagerNumber?: string | number | null;
  hideTotals?: boolean;
  qrCodeDataUrl?: string | null;
  qrCaption?: string | null;
  [field: string]: unknown;
}

export interface LoyaltyTicketFields {
  loyaltyEnabled: true;
  loyaltyPointsEarned: number;
  loyaltyPointsRedeemed: number;
  loyaltyPreviousBalance?: number;
  loyaltyNewBalance?: number;
  loyaltyAvailableBalance?: number;
}

/** The order prepared for printing. */
export interface PrintedOrder extends PrintableOrder {
  items: PrintItem[];
  customer: TicketCustomer | null;
  customerName: string;
  loyaltyEnabled?: boolean;
  loyaltyPreviousBalance?: number;
  loyaltyNewBalance?: number;
  loyaltyAvailableBalance?: number;
  /** Set by the ESC/POS stage: the resolved user name and the deletion flag. */
  cashierName?: string;
  isDeletion?: boolean;
}

const blank = (value: unknown): boolean => text(value).trim() === "";

// Placeholder names staff type for an anonymous guest; they print as no name.
const WALK_IN = /walk[\s-]?in|عابر|بدون/i;

const printableName = (value: unknown): string => {
  const name = text(value).trim();
  return WALK_IN.test(name) ? "" : name;
};

/** Address, zone and city joined with ", ", then the notes after " — ". */
export function deliveryLine(order: PrintableOrder): string {
  const place = [order.deliveryAddress, order.deliveryZone, order.deliveryCity]
    .map(text)
    .filter((part) => part !== "")
    .join(", ");
  return [place, text(order.deliveryNotes)].filter((part) => part.trim() !== "").join(" — ");
}

export function resolveTicketCustomer(order: PrintableOrder): TicketCustomer | null {
  let customer: TicketCustomer | null = order.customer ?? null;
  if (order.customerId && (!customer || blank(customer.phone))) {
    const listed = useCustomerStore.getState().customers.find((c) => c.id === order.customerId);
    if (listed) customer = listed as unknown as TicketCustomer;
  }
  const address = deliveryLine(order);

  if (!customer) {
    if (!isGuestOrder(order as Parameters<typeof isGuestOrder>[0]) && address.trim() === "") {
      return null;
    }
    const guest: TicketCustomer = {
      id: "",
      name: printableName(order.customerName),
      phone: text(order.customerPhone),
    };
    if (address) guest.address = address;
    return guest;
  }

  const copy: TicketCustomer = { ...customer };
  if (blank(copy.phone) && order.customerPhone) copy.phone = order.customerPhone;
  if (address) copy.address = address;
  return copy;
}

const isBalanceTicket = (type: string): boolean => type === "receipt" || type === "invoice";

const customerIdOf = (order: PrintableOrder): string =>
  text(order.customerId) || text(order.customer?.id);

/** Receipts and invoices show what the customer really owes now, not the figure on the order. */
export async function withRealCustomerBalance<T extends PrintableOrder>(
  printed: T,
  type: string,
): Promise<T> {
  if (!isBalanceTicket(type) || !printed.customer) return printed;
  const id = customerIdOf(printed);
  if (!id) return printed;
  try {
    const currentBalance = await customersApi.calculateBalance(id);
    return { ...printed, customer: { ...printed.customer, currentBalance } };
  } catch (error) {
    console.warn("[Printer] Failed to resolve real customer balance for ticket:", error);
    return printed;
  }
}

export async function lookupKioskNumber(order: PrintableOrder): Promise<string | undefined> {
  if (order.sourceType !== "KIOSK" || order.kioskOrderNumber || !order.orderNumber) {
    return undefined;
  }
  try {
    const kiosk = await kioskOrdersApi.getByOrderNumber(order.orderNumber);
    return kiosk?.kioskOrderNumber || undefined;
  } catch {
    return undefined;
  }
}

const wholeAtLeastZero = (value: unknown): number => {
  const n = Math.floor(Number(value) || 0);
  return Number.isFinite(n) ? Math.max(0, n) : 0;
};

export function loyaltyTicketFields(
  order: PrintableOrder,
  type: string,
): LoyaltyTicketFields | null {
  if (!isBalanceTicket(type)) return null;
  const settings = useLoyaltyStore.getState().settings;
  if (!settings?.enabled || settings.showOnReceipt === false) return null;
  const id = customerIdOf(order);
  if (!id) return null;

  const redeemed = wholeAtLeastZero(order.loyaltyPointsRedeemed);
  // Only what the server stored prints: it earns on payment, so a term sale shows none yet.
  const earned = wholeAtLeastZero(order.loyaltyPointsEarned);
  const listed = useCustomerStore.getState().customers.find((c) => c.id === id);
  const balance = wholeAtLeastZero(listed?.loyaltyPoints);

  // Points stored on the order were already added to the customer's balance by the sale.
  const newBalance = earned > 0 ? balance : Math.max(0, balance - redeemed);
  const previous = Math.max(0, newBalance - earned + redeemed);

  const fields: LoyaltyTicketFields = {
    loyaltyEnabled: true,
    loyaltyPointsEarned: earned,
    loyaltyPointsRedeemed: redeemed,
  };
  if (settings.printRemainingPoints !== false) {
    fields.loyaltyPreviousBalance = previous;
    fields.loyaltyNewBalance = newBalance;
    fields.loyaltyAvailableBalance = newBalance;
  }
  return fields;
}

/** A receipt printed away from the till's checkout reads each tender from the order's movements. */
export async function withStoredTenders(
  printed: PrintedOrder,
  type: string,
): Promise<PrintedOrder> {
  if (!isBalanceTicket(type) || (printed.tenders?.length ?? 0) > 0 || !printed.id) return printed;
  try {
    const movements = await cashRegistersApi.getTransactionsByOrderId(String(printed.id));
    const tenders = movements
      .filter(
        (m) =>
          m.type === "encaissement" &&
          (m.operationType === "sale" || m.operationType === "payment") &&
          m.amount > 0,
      )
      .reverse()
      .map((m) => ({ method: m.paymentMethod || "cash", amount: m.amount }));
    return tenders.length > 0 ? { ...printed, tenders } : printed;
  } catch (error) {
    console.warn("[Printer] Failed to read the order's tenders for the ticket:", error);
    return printed;
  }
}

/**
 * The preparation every print runs, in order: the customer, the real balance (receipts and
 * invoices), the kiosk number and the loyalty fields. Items that are not a list read as none.
 */
export async function preparePrintedOrder(
  order: PrintableOrder,
  type: PrintType | string = "receipt",
): Promise<PrintedOrder> {
  const customer = resolveTicketCustomer(order);
  let printed: PrintedOrder = {
    ...order,
    items: Array.isArray(order.items) ? (order.items as PrintItem[]) : [],
    customer,
    // A walk-in placeholder prints as no name, with or without a resolved customer.
    customerName: customer ? customer.name : printableName(order.customerName),
  };
  printed = await withRealCustomerBalance(printed, type);
  printed = await withStoredTenders(printed, type);
  const kiosk = printed.kioskOrderNumber || (await lookupKioskNumber(printed));
  if (kiosk) printed.kioskOrderNumber = kiosk;
  const loyalty = loyaltyTicketFields(printed, type);
  if (loyalty) Object.assign(printed, loyalty);
  return printed;
}
