import type { AppliedPromotion } from "../core/promotionTypes";
import type { OrderSource } from "./orderConstants";

/** One line of an order as the till's cart writes it; only what the orders area reads is named. */
export interface OrderLine {
  id?: string;
  productId?: string;
  name?: string;
  productName?: string;
  categoryId?: string;
  category_id?: string;
  quantity?: number;
  basePrice?: number;
  totalPrice?: number;
  image?: string;
  selectedVariant?: { name?: string; price?: number } | null;
  selectedAddons?: { name?: string; price?: number }[];
  /** How some older and imported lines name their variant and add-ons. */
  variant?: string | { name?: string } | null;
  addons?: { name?: string }[];
  note?: string;
  [key: string]: unknown;
}

export interface OrderCustomer {
  id: string;
  name: string;
  phone?: string;
  email?: string;
  address?: unknown;
  currentBalance: number;
  orders?: number;
  status?: string;
  type?: string;
}

export interface OrderTable {
  id: string;
  name: string;
}

/** An order as the pages work with it (the read mapping of an `orders` record). */
export interface Order {
  id: string;
  orderNumber: string;
  queueNumber?: string;
  queueCalledAt?: Date;
  callCount: number;
  printCount: number;
  items: OrderLine[];
  customerId?: string | null;
  customer: OrderCustomer | null;
  customerName: string;
  customerPhone?: string;
  customerEmail?: string;
  tableId?: string | null;
  table: OrderTable | null;
  tableName: string;
  orderType: string;
  subtotal: number;
  tax: number;
  discount: number;
  discountType: string;
  discountValue: number;
  total: number;
  tip: number;
  amountPaid: number;
  /** The cash handed over before change, and the change given back; 0 without change. */
  cashTendered: number;
  changeGiven: number;
  balance: number;
  paymentMethod?: string | null;
  paymentStatus: string;
  isTermPayment: boolean;
  dueDate?: string | null;
  status: string;
  sourceType: OrderSource;
  timestamp: Date;
  completedAt?: string;
  updated?: Date;
  updatedBy: string;
  note: string;
  cancelNote: string;
  waiterId?: string | null;
  waiterName: string;
  livreurId?: string | null;
  livreurName: string;
  livreurPhone: string;
  guests: number;
  expected_duration: number;
  appliedPromotions: AppliedPromotion[];
  pagerNumber: string;
  pagerStatus: string;
  /** The reference its kitchen tickets printed with before it had a number (offline). */
  offlineRef?: string;
  loyaltyPointsRedeemed: number;
  loyaltyRedeemValue: number;
  loyaltyPointsEarned: number;
  cloudOrderId?: string;
  cloudOrderNumber?: string;
  deliveryAddress?: string;
  deliveryZone?: string;
  deliveryCity?: string;
  deliveryNotes?: string;
  deliveryFee?: number;
  createdBy: string;
  totalCogs: number;
  grossProfit: number;
  profitMargin: number;
  isEdited: boolean;
  lastEditedAt?: Date;
  lastEditedBy: string;
}

/**
 * What callers hand to a write: any part of an order, the second names some fields are also
 * known by, and keys the mapping ignores (the delivery screen passes marks of its own).
 */
export type OrderInput = Partial<Omit<Order, "timestamp" | "completedAt" | "queueCalledAt">> & {
  timestamp?: Date | string;
  completedAt?: Date | string;
  queueCalledAt?: Date | string;
  notes?: string;
  expectedDuration?: number;
  source?: string;
  kioskOrderNumber?: string;
  createdAt?: Date | string;
  /** The `updated` the writer read: the data server refuses the write when the order moved on. */
  ifUpdated?: Date | string;
  /** On create: the new order goes on its customer's account, by what it owes as stored. */
  chargeCustomer?: boolean;
  [key: string]: unknown;
};

/** A row of the order desk's paged list and export. */
export interface OrderListRow {
  id: string;
  orderNumber: string;
  orderType: string;
  customerName: string;
  customerId: string;
  customerPhone: string;
  deliveryAddress: string;
  tableId: string;
  tableName: string;
  waiterName: string;
  livreurName: string;
  livreurPhone: string;
  timestamp: Date | undefined;
  total: number;
  amountPaid: number;
  status: string;
  paymentStatus: string;
  paymentMethod?: string;
  sourceType: OrderSource;
  cancelNote: string;
  hasPromotions: boolean;
  pagerNumber: string;
  pagerStatus: string;
  offlineRef: string;
  userName: string;
  isEdited: boolean;
  lastEditedAt: Date | undefined;
  lastEditedBy: string;
}

export interface AnalyticsItem {
  id: string;
  name: string;
  categoryId: string;
  quantity: number;
  totalPrice: number;
}

/** A row of the owner analytics and reports. */
export interface OrderAnalyticsRow {
  id: string;
  timestamp: Date | undefined;
  status: string;
  total: number;
  amountPaid: number;
  totalCogs: number;
  grossProfit: number;
  waiterId: string;
  waiterName: string;
  customerId: string;
  paymentMethod: string;
  paymentStatus: string;
  isTermPayment: boolean;
  userName: string;
  items: AnalyticsItem[];
}

export interface OrderFilters {
  from?: Date | string;
  to?: Date | string;
  status?: string;
  paymentStatus?: string;
  source?: string;
  waiterId?: string;
  livreurId?: string;
  customerId?: string;
  method?: string;
  tableId?: string;
  edited?: string;
  orderNumber?: string;
  search?: string;
}

export interface OrderCounts {
  all: number;
  pending: number;
  completed: number;
  cancelled: number;
  unpaid: number;
  on_account: number;
}

export interface Page<T> {
  items: T[];
  page: number;
  perPage: number;
  totalItems: number;
  totalPages: number;
}
