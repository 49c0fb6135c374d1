// The till's one store: the cart, the order around it, the lists beside it and the service
// floor. Saving the cart as the live order lives in liveOrderSync, the tables in posTables.
import { onBackOnline } from "../../shell/sync/connection";
import { create } from "zustand";
import { persist } from "zustand/middleware";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { clientId as runClientId } from "../../shell/clientId";
import { toastError } from "../../shell/providers/toast";
import { answerOrder } from "../../shell/sync/answerOrder";
import { safeUnsubscribe } from "../../shell/sync/safeUnsubscribe";
import { onRealtimeReconnect } from "../../shell/sync/realtimeReconnect";
import {
  editedLine,
  hasSentLine,
  isKitchenState,
  lineTotal,
  loadedOrderStatus,
  normalizeLines,
  sameMergeKey,
  sentQuantityOf,
  withQuantity,
  type CartAddon,
  type CartLine,
} from "../orders/cartLines";
import { cloudOrdersApi } from "./cloudOrdersApi";
import { todayWindow, type DayWindow } from "../orders/dayWindow";
import { kioskOrdersApi } from "./kioskOrdersApi";
import { createLiveOrderSync, staffOf } from "./liveOrderSync";
import { loyaltyApi } from "./loyaltyApi";
import { toMajor, toMinor } from "../core/minorUnits";
import { cartTotals, type TotalsSource } from "./cartTotals";
import { computeOrderTotals } from "../orders/orderTotals";
import { ordersApi } from "../orders/ordersApi";
import type { Order } from "../orders/orderTypes";
import { isSettledOrder } from "../orders/orderConstants";
import { deferredStorage } from "../../shell/deferredStorage";
import { connectSoundSetting, playSound } from "../core/playSound";
import { createTableActions } from "./posTables";
import type {
  DiscountType,
  LivreurRef,
  PosCustomer,
  PosOrderType,
  PosSource,
  PosState,
  StaffRef,
} from "./posState";
import { PromotionEngine } from "./promotionEngine";
import { getCustomerPromotionUsages } from "./promotionsApi";
import type { AppliedPromotion } from "../core/promotionTypes";
import type { Floor } from "./floorsApi";
import type { PosTable, TableStatus } from "./tablesApi";
import { useCatalogueStore } from "../../catalogue/useCatalogueStore";
import { usePromotionsStore } from "./usePromotionsStore";

export const POS_STORAGE_KEY = "pos-storage";

export type * from "./posState";

// ---- Totals ----------------------------------------------------------------------------------

export { cartTotals, type TotalsSource } from "./cartTotals";

export const selectSubtotal = (s: TotalsSource) => cartTotals(s).subtotal;
export const selectDiscountAmount = (s: TotalsSource) => cartTotals(s).discountTotal;
export const selectManualDiscount = (s: TotalsSource) => cartTotals(s).manualDiscount;
export const selectTaxAmount = (s: TotalsSource) => cartTotals(s).tax;
export const selectTotal = (s: TotalsSource) => cartTotals(s).total;
export const selectHasPendingItems = (s: Pick<PosState, "orderItems">) =>
  s.orderItems.some((l) => sentQuantityOf(l) < l.quantity);

/** What a held order comes to: its stored total, else worked out from its lines. */
export function computeHeldOrderTotal(
  order: Pick<Order, "total" | "items" | "discount" | "tax">,
): number {
  const stored = order.total as unknown;
  if (typeof stored === "number" && Number.isFinite(stored)) return Math.max(0, stored);
  return computeOrderTotals({
    lines: normalizeLines(order.items).map((l) => ({ total: l.totalPrice })),
    manualDiscount: { type: "amount", value: order.discount },
    tax: { amount: order.tax },
  }).total;
}

// ---- Store -----------------------------------------------------------------------------------

const newCartId = () => globalThis.crypto.randomUUID();

/** What belongs to an order, not the till: a new order starts without any of it. */
const CLEARED_CART = {
  orderItems: [] as CartLine[],
  guests: 0,
  expectedDuration: 0,
  selectedCustomer: null,
  cartDiscount: 0,
  orderNote: "",
  discountValue: "0",
  selectedTable: null,
  selectedTableName: null,
  selectedWaiter: null,
  selectedLivreur: null,
  currentOrderNumber: null,
  currentOrderDate: null,
  liveOrderId: null,
  offlineRef: null,
  appliedPromotions: [] as AppliedPromotion[],
  loyaltyRedeemPoints: 0,
  loyaltyRedeemValue: 0,
  deliveryFee: 0,
  manualCouponCode: "",
  currentOrderSource: "POS" as PosSource,
  orderStatus: null,
};

type PersistedShape = Pick<
  PosState,
  | "tables"
  | "floors"
  | "tableStatuses"
  | "selectedWaiter"
  | "selectedLivreur"
  | "orderType"
  | "clientId"
>;

/** Page storage is not trusted: anything malformed falls back to the default. */
export function mergePersisted(persisted: unknown, current: PosState): PosState {
  const p = (persisted && typeof persisted === "object" ? persisted : {}) as Partial<
    Record<keyof PersistedShape, unknown>
  >;
  const isObject = (v: unknown): v is Record<string, unknown> =>
    Boolean(v) && typeof v === "object" && !Array.isArray(v);
  const staff = (v: unknown) =>
    isObject(v) && typeof v.id === "string" && typeof v.name === "string" ? v : null;
  return {
    ...current,
    tables: Array.isArray(p.tables) ? (p.tables as PosTable[]) : current.tables,
    floors: Array.isArray(p.floors) ? (p.floors as Floor[]) : current.floors,
    tableStatuses: isObject(p.tableStatuses)
      ? (p.tableStatuses as Record<string, TableStatus>)
      : current.tableStatuses,
    selectedWaiter: (staff(p.selectedWaiter) as StaffRef | null) ?? current.selectedWaiter,
    selectedLivreur: (staff(p.selectedLivreur) as LivreurRef | null) ?? current.selectedLivreur,
    orderType: ["dine-in", "takeaway", "delivery"].includes(p.orderType as string)
      ? (p.orderType as PosOrderType)
      : current.orderType,
    clientId: typeof p.clientId === "string" && p.clientId ? p.clientId : current.clientId,
  };
}

function upsertFirst<T extends { id: string }>(list: T[], entry: T): T[] {
  return list.some((x) => x.id === entry.id)
    ? list.map((x) => (x.id === entry.id ? entry : x))
    : [entry, ...list];
}

function applyRealtime<T extends { id: string }>(list: T[], action: string, entry: T): T[] {
  if (action === "delete") return list.filter((x) => x.id !== entry.id);
  if (action === "create") return upsertFirst(list, entry);
  return list.map((x) => (x.id === entry.id ? entry : x));
}

interface FollowedApi<T> {
  readList(window: DayWindow): Promise<T[]>;
  subscribe(callback: (action: string, row: T) => void): Promise<() => void>;
}

type OrderListKey = "kioskOrders" | "cloudOrders";
type SetPos = (change: (s: PosState) => Partial<PosState>) => void;

/**
 * The kiosk's and the online orders' lists: a day's read (today unless asked) whose newest
 * answer is shown, since reads overlap (a dialog's day, a table sync), a failed read leaving the
 * list as it was; live changes applied in place.
 */
function followedList<K extends OrderListKey>(
  api: FollowedApi<PosState[K][number]>,
  key: K,
  set: SetPos,
  label: string,
) {
  type Row = PosState[K][number];
  const put = (rows: Row[]) => ({ [key]: rows }) as Partial<PosState>;
  const reads = answerOrder();
  return {
    async read(window?: DayWindow) {
      const read = reads.begin();
      try {
        const rows = await api.readList(window ?? todayWindow());
        if (reads.take(read)) set(() => put(rows));
      } catch (error) {
        console.warn(`[PosStore] ${label} skipped:`, error);
      }
    },
    async follow() {
      const stop = await api.subscribe((action, row) =>
        set((s) => put(applyRealtime<Row>(s[key] as Row[], action, row))),
      );
      return safeUnsubscribe(stop);
    },
  };
}

// The till's beeps read the switch at every sound, so turning it off silences the next one.
connectSoundSetting(() => useSettingsStore.getState().soundEnabled);

export const usePosStore = create<PosState>()(
  persist(
    (set, get) => {
      const sync = createLiveOrderSync({ get, set });
      const kioskList = followedList(kioskOrdersApi, "kioskOrders", set, "syncKioskOrders");
      const cloudList = followedList(cloudOrdersApi, "cloudOrders", set, "syncCloudOrders");
      const settings = () => useSettingsStore.getState();

      /** The cart changed: promotions again where the action asks for it, then a save. */
      const changed = (promotions: boolean) => {
        if (promotions) get().evaluatePromotions();
        get()._schedulePersist();
      };

      const setLines = (fn: (lines: CartLine[]) => CartLine[]) =>
        set((s) => ({ orderItems: fn(s.orderItems) }));

      const releaseLoyaltyHold = () => {
        const { loyaltyRedeemValue, liveOrderId } = get();
        if (loyaltyRedeemValue > 0 && liveOrderId) void loyaltyApi.releaseRedeem(liveOrderId);
      };

      /**
       * A restored order's points discount is held for it again: its old hold may have lapsed.
       * A refusal keeps the discount on the order; its payment is refused while the points are
       * gone.
       */
      const reholdLoyalty = (order: Order) => {
        const points = Math.floor(Number(order.loyaltyPointsRedeemed) || 0);
        if (points <= 0 || !order.customerId || !(Number(order.loyaltyRedeemValue) > 0)) return;
        loyaltyApi
          .authorizeRedeem(order.customerId, order.id, points)
          .catch((error) => console.warn("[PosStore] the restored order's points hold:", error));
      };

      /**
       * An order starts with its first line: its date is now and it is pending. The fields are
       * set with the line, in one change, so the cart's readers are asked once per line.
       */
      const orderStart = (): Partial<PosState> => {
        const s = get();
        return s.currentOrderNumber
          ? {}
          : { currentOrderDate: new Date(), orderStatus: s.orderStatus ?? "pending" };
      };

      /**
       * The discounts an order carries, as the cart holds them: the manual discount is its own
       * field alone (the stored `discount` also counts promotions and loyalty), and the
       * promotions, the coupon and the loyalty redemption come back as they were.
       */
      const discountsOf = (order: Order): Partial<PosState> => {
        const manual = Number(order.discountValue) || 0;
        const promotions = Array.isArray(order.appliedPromotions) ? order.appliedPromotions : [];
        return {
          cartDiscount: manual,
          discountValue: String(manual),
          discountType: (order.discountType as DiscountType) || "$",
          appliedPromotions: promotions,
          manualCouponCode: promotions.find((p) => p.couponCode)?.couponCode ?? "",
          loyaltyRedeemPoints: Math.max(0, Math.floor(Number(order.loyaltyPointsRedeemed) || 0)),
          loyaltyRedeemValue: Math.max(0, Number(order.loyaltyRedeemValue) || 0),
          deliveryFee: Math.max(0, Number(order.deliveryFee) || 0),
        };
      };

      /** The fields a pending order brings into the cart (held, loaded or chosen by table). */
      const orderIntoCart = (order: Order): Partial<PosState> => {
        return {
          orderItems: normalizeLines(order.items),
          selectedCustomer: (order.customer as PosCustomer | null) ?? null,
          orderType: (order.orderType as PosOrderType) || "dine-in",
          currentOrderNumber: order.orderNumber || null,
          currentOrderDate: order.timestamp instanceof Date ? order.timestamp : null,
          ...staffOf(order),
          liveOrderId: order.id,
          offlineRef: order.offlineRef || null,
          guests: order.guests || 2,
          expectedDuration: order.expected_duration || 60,
          orderNote: order.note,
          ...discountsOf(order),
          currentOrderSource: order.sourceType || "POS",
          orderStatus: order.status || null,
        };
      };

      /** After a restore or load: the server's copy wins when only it knows lines were sent. */
      const refreshFromServer = (orderId: string, logText: string) => {
        ordersApi
          .getById(orderId)
          .then((fresh) => {
            const s = get();
            if (s.liveOrderId !== orderId) return;
            const lines = normalizeLines(fresh.items);
            const sent = (l: CartLine[]) => l.some((x) => sentQuantityOf(x) > 0);
            if (sent(lines) && !sent(s.orderItems))
              set({ orderItems: lines, orderStatus: loadedOrderStatus(fresh.status, lines) });
          })
          .catch((error) => console.error(logText, error));
      };

      const loadPending = (orderId: string, saveAtOnce: boolean, logText: string) => {
        if (get().orderItems.length > 0) get().holdOrder();
        const order = get().pendingOrders.find((o) => o.id === orderId);
        if (!order) return;
        sync.detach();
        const fields = orderIntoCart(order);
        set({
          ...fields,
          selectedTable: order.tableId || null,
          selectedTableName: order.tableId ? order.tableName || null : null,
          orderStatus: loadedOrderStatus(order.status, fields.orderItems ?? []),
        });
        if (order.tableId) get().setTableStatus(order.tableId, "dine-in", order.id);
        reholdLoyalty(order);
        if (saveAtOnce) void get()._persistLiveOrder();
        refreshFromServer(orderId, logText);
      };

      return {
        orderItems: [],
        orderNote: "",
        discountType: "%",
        discountValue: "0",
        cartDiscount: 0,
        appliedPromotions: [],
        manualCouponCode: "",
        customerUsages: {},
        loyaltyRedeemPoints: 0,
        loyaltyRedeemValue: 0,
        deliveryFee: 0,
        selectedCustomer: null,
        orderType: "dine-in",
        selectedTable: null,
        selectedTableName: null,
        selectedWaiter: null,
        selectedLivreur: null,
        guests: 0,
        expectedDuration: 0,
        currentOrderNumber: null,
        currentOrderDate: null,
        orderStatus: null,
        liveOrderId: null,
        offlineRef: null,
        currentOrderSource: "POS",
        sourceType: "POS",
        clientId: runClientId,
        isPersisting: false,
        _needsPersistence: false,
        activeCollaborators: {},
        pendingOrders: [],
        kioskOrders: [],
        cloudOrders: [],
        tables: [],
        floors: [],
        tableStatuses: {},
        livreurPickerOpen: false,

        ...createTableActions(get, set),

        addToCart(product, addonIds = [], variant = null, quantity = 1, note) {
          const catalogue = new Map<string, CartAddon>();
          for (const s of useCatalogueStore.getState().supplements ?? [])
            catalogue.set(s.id, { id: s.id, name: s.name, price: s.price });
          for (const a of product.addons ?? []) catalogue.set(a.id, a);
          const addons = addonIds
            .map((id) => catalogue.get(id))
            .filter((a): a is CartAddon => a !== undefined);
          const basePrice = variant ? variant.price : product.price;
          const started = orderStart();
          const lines = get().orderItems;
          const at = settings().autoMergeCartItems
            ? lines.findIndex((l) => sameMergeKey(l, product.id, variant?.id, addons, basePrice))
            : -1;
          if (at >= 0) {
            const line = lines[at];
            const grown = line.isWeight
              ? { ...line, weight: (line.weight ?? 0) + quantity }
              : { ...line, quantity: line.quantity + quantity };
            grown.totalPrice = lineTotal(grown);
            set({ ...started, orderItems: lines.map((l, i) => (i === at ? grown : l)) });
          } else {
            const weighed = product.isWeight === true;
            const line: CartLine = {
              cartId: newCartId(),
              id: product.id,
              name: product.name,
              categoryId: product.categoryId,
              costPrice: product.costPrice,
              allergens: product.allergens,
              cookingTime: product.cookingTime,
              ingredients: product.ingredients,
              image: product.image,
              kitchenPrinterId: product.kitchenPrinterId,
              kitchenStationId: product.kitchenStationId,
              isWeight: product.isWeight,
              weightUnit: product.weightUnit,
              basePrice,
              selectedAddons: addons,
              ...(variant ? { selectedVariant: variant } : {}),
              ...(note ? { note } : {}),
              kitchenStatus: "pending",
              quantity: weighed ? 1 : quantity,
              ...(weighed ? { weight: quantity } : {}),
              totalPrice: 0,
            };
            line.totalPrice = lineTotal(line);
            set({ ...started, orderItems: [...lines, line] });
          }
          playSound.addItem();
          changed(true);
        },

        addWeightItemToCart(product, weight, unit, unitPrice) {
          const started = orderStart();
          const line: CartLine = {
            cartId: newCartId(),
            id: product.id,
            name: product.name,
            quantity: 1,
            basePrice: unitPrice ?? product.price,
            weight,
            weightUnit: unit,
            isWeight: true,
            selectedAddons: [],
            kitchenStatus: "pending",
            image: product.image,
            kitchenPrinterId: product.kitchenPrinterId,
            kitchenStationId: product.kitchenStationId,
            totalPrice: 0,
          };
          line.totalPrice = lineTotal(line);
          set((s) => ({ ...started, orderItems: [...s.orderItems, line] }));
          playSound.addItem();
          changed(true);
        },

        removeFromCart(cartId) {
          const line = get().orderItems.find((l) => l.cartId === cartId);
          if (line) sync.lineRemoved(line);
          setLines((lines) => lines.filter((l) => l.cartId !== cartId));
          playSound.removeItem();
          changed(true);
        },

        updateQuantity(cartId, step) {
          const line = get().orderItems.find((l) => l.cartId === cartId);
          if (!line) return;
          const next = withQuantity(line, Math.max(1, line.quantity + step));
          if (step < 0) sync.sentUnitsReduced(line, next.quantity, true);
          setLines((lines) => lines.map((l) => (l.cartId === cartId ? next : l)));
          if (step > 0) playSound.clickPlus();
          else playSound.clickMinus();
          changed(true);
        },

        updateItem(cartId, changes) {
          const line = get().orderItems.find((l) => l.cartId === cartId);
          if (!line) return;
          if (changes.quantity !== undefined && changes.quantity < line.quantity)
            sync.sentUnitsReduced(line, changes.quantity, false);
          setLines((lines) => lines.map((l) => (l.cartId === cartId ? editedLine(l, changes) : l)));
          changed(true);
        },

        addSupplementToItem(cartId, supplement) {
          if (!get().orderItems.some((l) => l.cartId === cartId)) return;
          const random = Math.random().toString(36).slice(2, 5).padEnd(3, "0");
          const addon = {
            id: `supp-${supplement.id}-${Date.now()}-${random}`,
            name: supplement.name,
            price: supplement.price,
          };
          setLines((lines) =>
            lines.map((l) => {
              if (l.cartId !== cartId) return l;
              const next: CartLine = {
                ...l,
                selectedAddons: [...l.selectedAddons, addon],
                kitchenStatus: "pending",
                sentQuantity: 0,
              };
              return { ...next, totalPrice: lineTotal(next) };
            }),
          );
          playSound.addItem();
          changed(false);
        },

        removeAddonFromItem(cartId, addonId) {
          setLines((lines) =>
            lines.map((l) => {
              if (l.cartId !== cartId) return l;
              const next: CartLine = {
                ...l,
                selectedAddons: l.selectedAddons.filter((a) => a.id !== addonId),
                kitchenStatus: "pending",
                sentQuantity: 0,
              };
              return { ...next, totalPrice: lineTotal(next) };
            }),
          );
          playSound.removeItem();
          changed(false);
        },

        toggleExpand(cartId) {
          setLines((lines) =>
            lines.map((l) => (l.cartId === cartId ? { ...l, expanded: !l.expanded } : l)),
          );
        },

        setOrderNote(note) {
          set({ orderNote: note });
          changed(false);
        },
        setDiscountType(type) {
          set({ discountType: type });
          changed(false);
        },
        setDiscountValue(value) {
          set({ discountValue: value });
          changed(false);
        },
        setCartDiscount(value) {
          set({ cartDiscount: value });
          changed(false);
        },
        setManualCouponCode(code) {
          set({ manualCouponCode: code });
        },

        applyCoupon(code) {
          const wanted = code.trim().toLowerCase();
          const coupon = (usePromotionsStore.getState().promotions ?? []).find(
            (p) =>
              p.type === "coupon" &&
              String(p.config?.couponCode ?? "")
                .trim()
                .toLowerCase() === wanted,
          );
          if (coupon && coupon.usage_limit > 0 && coupon.usage_count >= coupon.usage_limit) {
            toastError(
              "Coupon Limit Reached",
              `This coupon has reached its global limit of ${coupon.usage_limit} uses.`,
            );
            return;
          }
          const perCustomer = coupon?.usage_per_customer ?? 0;
          if (coupon && perCustomer > 0 && (get().customerUsages[coupon.id] ?? 0) >= perCustomer) {
            toastError(
              "Coupon Limit Reached",
              `You have reached your limit of ${perCustomer} uses for this coupon. Remaining uses: 0.`,
            );
            return;
          }
          set({ manualCouponCode: code });
          changed(true);
        },

        removePromotion(promotionId) {
          const s = get();
          const removed = s.appliedPromotions.find((p) => p.promotionId === promotionId);
          set({
            appliedPromotions: s.appliedPromotions.filter((p) => p.promotionId !== promotionId),
            ...(removed?.type === "coupon" ? { manualCouponCode: "" } : {}),
          });
          changed(false);
        },

        evaluatePromotions() {
          const s = get();
          const config = settings();
          if (!config.promotionsEnabled) {
            if (s.appliedPromotions.length > 0) set({ appliedPromotions: [] });
            return;
          }
          const subtotal = toMajor(s.orderItems.reduce((sum, l) => sum + toMinor(l.totalPrice), 0));
          const applied = PromotionEngine.evaluate(usePromotionsStore.getState().promotions ?? [], {
            orderItems: s.orderItems.map((l) => ({
              id: l.id,
              categoryId: l.categoryId,
              name: l.name,
              quantity: l.quantity,
              totalPrice: l.totalPrice,
            })),
            subtotal,
            orderType: s.orderType || "dine-in",
            customerId: s.selectedCustomer?.id,
            manualCouponCode: s.manualCouponCode,
            customerUsages: s.customerUsages,
          });
          // Unchanged, the list is kept: a new one would redraw the whole cart panel at every line.
          if (!PromotionEngine.samePromotions(applied, s.appliedPromotions))
            set({ appliedPromotions: applied });
        },

        applyLoyaltyRedemption(points, value) {
          set({
            loyaltyRedeemPoints: Math.max(0, Math.floor(Number(points) || 0)),
            loyaltyRedeemValue: Math.max(0, Number(value) || 0),
          });
          changed(false);
        },

        clearLoyaltyRedemption() {
          releaseLoyaltyHold();
          set({ loyaltyRedeemPoints: 0, loyaltyRedeemValue: 0 });
          changed(false);
        },

        setSelectedCustomer(customer) {
          if (customer?.status === "inactive") return;
          releaseLoyaltyHold();
          set({
            selectedCustomer: customer,
            discountType: "%",
            discountValue: "0",
            cartDiscount: 0,
            loyaltyRedeemPoints: 0,
            loyaltyRedeemValue: 0,
          });
          const discount = Number(customer?.defaultDiscount) || 0;
          if (customer?.status === "active" && discount > 0)
            set({ discountType: "%", discountValue: String(discount), cartDiscount: discount });
          const customerId = customer?.id ?? null;
          getCustomerPromotionUsages(customerId, get().clientId)
            .then((usages) => {
              if ((get().selectedCustomer?.id ?? null) !== customerId) return;
              set({ customerUsages: usages });
              get().evaluatePromotions();
            })
            .catch((error) => console.warn("[POS] Failed to fetch customer usages", error));
          changed(true);
        },

        setOrderType(type) {
          const s = get();
          if (type === "delivery") {
            if (s.selectedTable) get().setTableStatus(s.selectedTable, "available", null);
            set({
              orderType: type,
              selectedTable: null,
              selectedTableName: null,
              selectedWaiter: null,
            });
          } else set({ orderType: type, selectedLivreur: null });
          changed(true);
        },

        setSelectedWaiter(waiter) {
          set({ selectedWaiter: waiter });
          changed(false);
        },
        setSelectedLivreur(livreur) {
          set({ selectedLivreur: livreur });
          changed(false);
        },
        setLivreurPickerOpen(open) {
          set({ livreurPickerOpen: open });
        },
        setSourceType(source) {
          set({ sourceType: source });
        },
        setCurrentOrderNumber(orderNumber) {
          set({ currentOrderNumber: orderNumber });
        },

        clearCart(options) {
          sync.detach();
          if (!options?.keepLoyaltyHold) releaseLoyaltyHold();
          set({ ...CLEARED_CART });
        },

        async clearItems() {
          const before = get();
          const cleared = { orderItems: [], cartDiscount: 0, discountValue: "0", orderNote: "" };
          if (hasSentLine(before.orderItems) || isKitchenState(before.orderStatus)) {
            // The kitchen has it: clearing cancels the order, so no emptied order stays open.
            await get()._flushPersist();
            const id = get().liveOrderId;
            if (!(await sync.cancelSent(id, before.orderItems))) return;
            if (get().liveOrderId === id) get().clearCart();
            return;
          }
          sync.linesCleared(before.orderItems);
          // A save or a create in flight lands first, so the record it makes is the one deleted.
          await get()._flushPersist();
          const id = get().liveOrderId;
          if (id) {
            set(cleared);
            await get()._persistLiveOrder(true);
            await get()._flushPersist();
            try {
              await ordersApi.deleteEmpty(id);
            } catch (error) {
              // Refused (a payment was taken meanwhile) or offline: the emptied order stays.
              console.error("[PosStore] clearItems: the emptied order was not deleted:", error);
              return;
            }
          }
          // Unless the cart moved on meanwhile (another order loaded, a line added).
          const now = get();
          if (id && now.liveOrderId === id && now.orderItems.length > 0) {
            // A line tapped while the emptied order was being deleted: that order is gone, so the
            // line starts a new one rather than being cleared with it.
            sync.detach();
            set({
              liveOrderId: null,
              offlineRef: null,
              currentOrderNumber: null,
              currentOrderDate: null,
              orderStatus: null,
            });
            void get()._persistLiveOrder();
            return;
          }
          if (id ? now.liveOrderId === id : now.orderItems === before.orderItems) get().clearCart();
        },

        holdOrder() {
          const s = get();
          if (s.orderItems.length === 0) return;
          const saved = get()._flushPersist();
          if (settings().sendToKitchenAfterHold) sync.sendUnsentOnHold(saved);
          const after = get();
          if (after.liveOrderId && after.orderItems.length > 0) {
            const { liveOrderId, orderItems } = after;
            sync
              .writeItems(liveOrderId, orderItems)
              .catch((error) =>
                console.error("[PosStore] holdOrder final item flush failed:", error),
              );
          }
          // The held order keeps its points discount and the hold behind it.
          get().clearCart({ keepLoyaltyHold: true });
        },

        restoreHeldOrder(orderId) {
          loadPending(orderId, false, "[PosStore] restoreHeldOrder authoritative refresh failed:");
        },

        loadOrder(orderId) {
          loadPending(orderId, true, "[PosStore] loadOrder authoritative refresh failed:");
        },

        async loadTableOrderFromDB(tableId) {
          let order: Order | undefined;
          try {
            order = await ordersApi.findOpenOnTable(tableId);
          } catch (error) {
            console.error("[PosStore] loadTableOrderFromDB error:", error);
            return false;
          }
          if (!order) return false;
          if (get().orderItems.length > 0) get().holdOrder();
          sync.detach();
          const lines = (Array.isArray(order.items) ? (order.items as CartLine[]) : []).map(
            (l) => ({ ...l, totalPrice: lineTotal(l) }),
          );
          set({
            orderItems: lines,
            selectedTable: tableId,
            selectedTableName: order.tableName || null,
            selectedCustomer: order.customerId
              ? { id: order.customerId, name: order.customerName }
              : null,
            orderType: (order.orderType as PosOrderType) || "dine-in",
            currentOrderNumber: order.orderNumber || null,
            currentOrderDate: order.timestamp,
            ...discountsOf(order),
            selectedWaiter: staffOf(order).selectedWaiter,
            liveOrderId: order.id,
            expectedDuration: order.expected_duration || 60,
            currentOrderSource: order.sourceType,
            orderStatus: order.status || null,
          });
          get().setTableStatus(tableId, "dine-in");
          reholdLoyalty(order);
          return true;
        },

        setSelectedTable(tableId, guests, duration, forceNew = false) {
          const s = get();
          if (tableId === s.selectedTable) return;
          if (tableId) playSound.selectSuccess();
          else playSound.selectSoft();
          if (s.orderItems.length > 0 && s.selectedTable) get().holdOrder();
          if (!tableId) {
            get().clearCart();
            return;
          }
          const name = s.tables.find((t) => t.id === tableId)?.label ?? tableId;
          const now = get();
          const open = forceNew
            ? undefined
            : now.pendingOrders.find((o) => o.tableId === tableId && !isSettledOrder(o));
          if (open) {
            sync.detach();
            set({ ...orderIntoCart(open), selectedTable: tableId, selectedTableName: name });
            reholdLoyalty(open);
          } else if (
            (now.orderItems.length > 0 || now.selectedWaiter || now.liveOrderId) &&
            !now.selectedTable
          ) {
            set({
              selectedTable: tableId,
              selectedTableName: name,
              guests: guests ?? now.guests,
              expectedDuration: duration ?? now.expectedDuration,
            });
          } else {
            sync.detach();
            set({
              orderItems: [],
              selectedCustomer: null,
              orderNote: "",
              discountValue: "0",
              cartDiscount: 0,
              deliveryFee: 0,
              currentOrderNumber: null,
              currentOrderDate: null,
              selectedWaiter: null,
              selectedLivreur: null,
              liveOrderId: null,
              offlineRef: null,
              selectedTable: tableId,
              selectedTableName: name,
              guests: guests ?? 0,
              expectedDuration: duration ?? 0,
            });
          }
          get().setTableStatus(tableId, "dine-in");
          void get()._persistLiveOrder();
        },

        markItemsAsSent(received) {
          sync.markSent(received);
        },

        async syncPendingOrders() {
          try {
            set({ pendingOrders: await ordersApi.getPending() });
          } catch (error) {
            console.error("[PosStore] syncPendingOrders failed:", error);
          }
        },

        syncKioskOrders: kioskList.read,
        subscribeToKioskOrders: kioskList.follow,
        syncCloudOrders: cloudList.read,
        subscribeToCloudOrders: cloudList.follow,

        async subscribeToPendingOrders() {
          const stop = safeUnsubscribe(
            await ordersApi.subscribeToOrders((action, order) =>
              sync.handleOrderEvent(action, order),
            ),
          );
          const stopCatchUp = onRealtimeReconnect(() => void sync.catchUp());
          return () => {
            stopCatchUp();
            stop();
          };
        },

        _schedulePersist: () => sync.schedule(),
        _flushPersist: () => sync.flush(),
        _kitchenOrder: () => sync.kitchenOrder(),
        _persistLiveOrder: (clearLines = false) => sync.persist(clearLines),
        _blockPersist: () => sync.block(),
        _createIdInFlight: () => sync.createIdInFlight(),
      };
    },
    {
      name: POS_STORAGE_KEY,
      // Written at most once a second: every tap on a product passes through `set`, and the
      // plan and staff kept here never need to reach storage sooner than the page is left.
      storage: deferredStorage("[PosStore]"),
      partialize: (s): PersistedShape => ({
        tables: s.tables,
        floors: s.floors,
        tableStatuses: s.tableStatuses,
        selectedWaiter: s.selectedWaiter,
        selectedLivreur: s.selectedLivreur,
        orderType: s.orderType,
        clientId: s.clientId,
      }),
      merge: mergePersisted,
    },
  ),
);

/** Once the data server answers again, the cart is saved at once, every line of it. */
export function installLiveOrderSaveAfterOutage(): () => void {
  return onBackOnline(() => {
    const s = usePosStore.getState();
    if (!s.liveOrderId && s.orderItems.length === 0) return;
    void s._persistLiveOrder();
    void s._flushPersist();
  });
}

/** Saves the live order whenever the window is hidden, shown or focused; answers its removal. */
export function installLiveOrderSaveOnFocus(): () => void {
  const save = () => {
    const s = usePosStore.getState();
    if (s.liveOrderId || s.orderItems.length > 0) void s._persistLiveOrder();
  };
  globalThis.addEventListener?.("focus", save);
  globalThis.document?.addEventListener("visibilitychange", save);
  return () => {
    globalThis.removeEventListener?.("focus", save);
    globalThis.document?.removeEventListener("visibilitychange", save);
  };
}
