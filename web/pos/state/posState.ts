// The till store's shape: the cart, the order it belongs to, the service floor and the panels'
// lists, with the actions the store and its helpers implement.
import type { KitchenSendOrder } from "../../kds/sendToKitchen";
import type { CartLine, CartVariant, LineChanges } from "../orders/cartLines";
import type { CloudOrderRow } from "./cloudOrdersApi";
import type { DayWindow } from "../orders/dayWindow";
import type { Floor } from "./floorsApi";
import type { KioskOrder } from "./kioskOrdersApi";
import type { Order } from "../orders/orderTypes";
import type { TableActions } from "./posTables";
import type { AppliedPromotion } from "../core/promotionTypes";
import type { PosTable, TableStatus } from "./tablesApi";
import type { Product } from "../../catalogue/catalogueForms";

export type PosOrderType = "dine-in" | "takeaway" | "delivery";
export type DiscountType = "%" | "$";
export type PosSource = "POS" | "KIOSK" | "ONLINE";

export interface PosCustomer {
  id: string;
  name: string;
  status?: string;
  defaultDiscount?: number;
  [field: string]: unknown;
}

export interface StaffRef {
  id: string;
  name: string;
}

export interface LivreurRef extends StaffRef {
  phone: string;
}

export interface Collaborator {
  name: string;
  lastSeen: number;
}

/** What the till hands in when a product is tapped: the catalogue's product, in part. */
export type CartProduct = Pick<Product, "id" | "name" | "price"> &
  Partial<Omit<Product, "id" | "name" | "price">>;

export interface PosState extends TableActions {
  orderItems: CartLine[];
  orderNote: string;
  discountType: DiscountType;
  discountValue: string;
  cartDiscount: number;
  appliedPromotions: AppliedPromotion[];
  manualCouponCode: string;
  customerUsages: Record<string, number>;
  loyaltyRedeemPoints: number;
  loyaltyRedeemValue: number;
  /** The online service's delivery fee of a restored delivery, owed on top of the total. */
  deliveryFee: number;
  selectedCustomer: PosCustomer | null;
  orderType: PosOrderType;
  selectedTable: string | null;
  selectedTableName: string | null;
  selectedWaiter: StaffRef | null;
  selectedLivreur: LivreurRef | null;
  guests: number;
  expectedDuration: number;
  currentOrderNumber: string | null;
  currentOrderDate: Date | null;
  orderStatus: string | null;
  liveOrderId: string | null;
  /** The reference the order's kitchen tickets printed with before it had a number. */
  offlineRef: string | null;
  currentOrderSource: PosSource;
  sourceType: "POS" | "KIOSK";
  clientId: string;
  isPersisting: boolean;
  _needsPersistence: boolean;
  activeCollaborators: Record<string, Record<string, Collaborator>>;
  pendingOrders: Order[];
  kioskOrders: KioskOrder[];
  cloudOrders: CloudOrderRow[];
  tables: PosTable[];
  floors: Floor[];
  tableStatuses: Record<string, TableStatus>;
  livreurPickerOpen: boolean;

  addToCart(
    product: CartProduct,
    addonIds?: string[],
    variant?: CartVariant | null,
    quantity?: number,
    note?: string,
  ): void;
  addWeightItemToCart(product: CartProduct, weight: number, unit: string, unitPrice?: number): void;
  removeFromCart(cartId: string): void;
  updateQuantity(cartId: string, step: number): void;
  updateItem(cartId: string, changes: LineChanges): void;
  addSupplementToItem(
    cartId: string,
    supplement: { id: string; name: string; price: number },
  ): void;
  removeAddonFromItem(cartId: string, addonId: string): void;
  toggleExpand(cartId: string): void;
  setOrderNote(note: string): void;
  setDiscountType(type: DiscountType): void;
  setDiscountValue(value: string): void;
  setCartDiscount(value: number): void;
  setManualCouponCode(code: string): void;
  applyCoupon(code: string): void;
  removePromotion(promotionId: string): void;
  evaluatePromotions(): void;
  applyLoyaltyRedemption(points: number, value: number): void;
  clearLoyaltyRedemption(): void;
  setSelectedCustomer(customer: PosCustomer | null): void;
  setOrderType(type: PosOrderType): void;
  setSelectedWaiter(waiter: StaffRef | null): void;
  setSelectedLivreur(livreur: LivreurRef | null): void;
  setLivreurPickerOpen(open: boolean): void;
  setSourceType(source: "POS" | "KIOSK"): void;
  setCurrentOrderNumber(orderNumber: string | null): void;
  /**
   * Empties the cart and drops its pending save. `keepLoyaltyHold`: the hold is not released
   * (after a checkout, whose write already settled it).
   */
  clearCart(options?: { keepLoyaltyHold?: boolean }): void;
  /**
   * Empties the cart. An order the kitchen has keeps its record, emptied; one never sent leaves
   * nothing behind: its record is deleted by the server and the cart starts clean.
   */
  clearItems(): Promise<void>;
  holdOrder(): void;
  restoreHeldOrder(orderId: string): void;
  loadOrder(orderId: string): void;
  loadTableOrderFromDB(tableId: string): Promise<boolean>;
  setSelectedTable(
    tableId: string | null,
    guests?: number,
    duration?: number,
    forceNew?: boolean,
  ): void;
  /** The units the kitchen received, each as the line it received. */
  markItemsAsSent(received: readonly CartLine[]): void;

  syncPendingOrders(): Promise<void>;
  syncKioskOrders(window?: DayWindow): Promise<void>;
  subscribeToKioskOrders(): Promise<() => void>;
  syncCloudOrders(window?: DayWindow): Promise<void>;
  subscribeToCloudOrders(): Promise<() => void>;
  subscribeToPendingOrders(): Promise<() => void>;

  _schedulePersist(): void;
  /** Runs a debounced save now and settles once no save is in flight or queued. */
  _flushPersist(): Promise<void>;
  /** The order as its kitchen card and ticket name it (see `kitchenOrder` in the live sync). */
  _kitchenOrder(): KitchenSendOrder;
  _persistLiveOrder(clearLines?: boolean): Promise<void>;
  /**
   * Keeps saves from starting until the answered release is called (checkout holds it while
   * it writes the sale); a flush still runs. A save asked for meanwhile runs after the release.
   */
  _blockPersist(): () => void;
  /** The id the cart's create, not answered yet, goes under; null once the order is known. */
  _createIdInFlight(): string | null;
}
