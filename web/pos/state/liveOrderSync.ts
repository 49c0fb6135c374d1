// The cart mirrored into its live `orders` record: debounced, one save in flight and one queued,
// time-outs with retries, and the realtime side that follows other terminals' writes. Also the
// kitchen side of the cart: sent units, and what taking sent units away tells the kitchen.
import { useKitchenDispatchStore } from "../../kds/useKitchenDispatchStore";
import { routeOrderToKitchenPrinters, type KitchenTicketOrder } from "../../kds/kitchenRouting";
import { sendToKitchen, type KitchenSendOrder } from "../../kds/sendToKitchen";
import { reloadCatalogue } from "../../catalogue/catalogueLive";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { isUnreachable, reportUnreachable, useConnectionStore } from "../../shell/sync/connection";
import { useUserStore } from "../../shell/access/userStore";
import { isNotFound, routeErrorCode } from "../../shell/errorMessage";
import { pcount, pmark, pmeasure } from "../../shell/perf";
import { getTranslator, useLanguageStore } from "../../i18n/translation";
import { toastError } from "../../shell/providers/toast";
import { genPbRecordId } from "../../shell/genPbRecordId";
import {
  isKitchenState,
  loadedOrderStatus,
  sentQuantityOf,
  unitsOf,
  unsentTicketLines,
  withReceived,
  type CartLine,
} from "../orders/cartLines";
import { shouldPreserveGuestContact } from "./guestContact";
import { toMajor, toMinor } from "../core/minorUnits";
import { isSettledOrder } from "../orders/orderConstants";
import { mergeLines } from "../orders/orderMerge";
import { offlineReference } from "../orders/orderNumbers";
import { orderService } from "../orders/orderService";
import {
  ORDER_CHANGED,
  ordersApi,
  type CheckedWrite,
  type OrderAction,
  type Reapply,
} from "../orders/ordersApi";
import type { Order, OrderInput } from "../orders/orderTypes";
import { perfFlag } from "../core/perfFlag";
import { PRICE_OVERRIDE_RIGHT, refusalText, saveRefusalOf } from "../core/saveRefusal";
import { listedOrder, useOrdersStore } from "../orders/useOrdersStore";
import { cartTotals } from "./cartTotals";
import { tellClosedElsewhere } from "./closedElsewhere";
import {
  createOrRecognise,
  deliverWaitingOrders,
  keepOrderCreate,
  keepReference,
  orderCreated,
  waitingOrders,
  type WaitingOrder,
} from "./orderOutbox";
import { cartTable } from "./posTables";
import { statusBody, tablesApi } from "./tablesApi";
import type { PosCustomer, PosState } from "./posState";
import { usePrintersStore } from "../../printing/usePrintersStore";
import { withTimeout } from "../core/withTimeout";

export const PERSIST_DEBOUNCE_MS = 500;
export const COLLABORATOR_EXPIRY_MS = 300_000;
/** After a save that timed out, the next try waits 1 s, then 2, 4 … at most 30 s. */
export const RETRY_BACKOFF_MS = [1_000, 2_000, 4_000, 8_000, 16_000, 30_000];

interface Host {
  get: () => PosState;
  set: (partial: Partial<PosState> | ((s: PosState) => Partial<PosState>)) => void;
}

/** What one save writes, taken the moment it starts, with the cart generation it belongs to. */
type Snapshot = { generation: number } & Pick<
  PosState,
  | "selectedTable"
  | "selectedTableName"
  | "orderItems"
  | "currentOrderNumber"
  | "currentOrderDate"
  | "selectedWaiter"
  | "selectedLivreur"
  | "selectedCustomer"
  | "orderType"
  | "liveOrderId"
  | "offlineRef"
  | "cartDiscount"
  | "discountType"
  | "discountValue"
  | "guests"
  | "expectedDuration"
  | "clientId"
  | "appliedPromotions"
  | "orderNote"
  | "currentOrderSource"
  | "orderStatus"
  | "loyaltyRedeemPoints"
  | "loyaltyRedeemValue"
  | "deliveryFee"
>;

function snapshotOf(s: PosState, clearLines: boolean, generation: number): Snapshot {
  return {
    generation,
    selectedTable: s.selectedTable,
    selectedTableName: s.selectedTableName,
    orderItems: clearLines ? [] : s.orderItems,
    currentOrderNumber: s.currentOrderNumber,
    currentOrderDate: s.currentOrderDate,
    selectedWaiter: s.selectedWaiter,
    selectedLivreur: s.selectedLivreur,
    selectedCustomer: s.selectedCustomer,
    orderType: s.orderType,
    liveOrderId: s.liveOrderId,
    offlineRef: s.offlineRef,
    cartDiscount: s.cartDiscount,
    discountType: s.discountType,
    discountValue: s.discountValue,
    guests: s.guests,
    expectedDuration: s.expectedDuration,
    clientId: s.clientId,
    appliedPromotions: s.appliedPromotions,
    orderNote: s.orderNote,
    currentOrderSource: s.currentOrderSource,
    orderStatus: s.orderStatus,
    loyaltyRedeemPoints: s.loyaltyRedeemPoints,
    loyaltyRedeemValue: s.loyaltyRedeemValue,
    deliveryFee: s.deliveryFee,
  };
}

/** A cancel that did not land: the server's refusal in the staff's words, or the connection. */
function tellNotCancelled(error: unknown) {
  const t = getTranslator(useLanguageStore.getState().language);
  const refusal = saveRefusalOf(error);
  toastError(
    t("pos.clear.not_cancelled", "Order not cancelled"),
    refusal
      ? refusalText(refusal, t)
      : t(
          "pos.live_order.not_saved_desc",
          "Could not sync the current order to the server. Check the connection and try again.",
        ),
  );
}

/**
 * A save that did not land, told to the staff; the cart stays as it is. A line refused for its
 * price was priced from a catalogue older than the server's: the till reloads it, so the next
 * line added sells at the current price.
 */
function tellRefusal(error: unknown) {
  const t = getTranslator(useLanguageStore.getState().language);
  const refusal = saveRefusalOf(error);
  const title = t("pos.live_order.not_saved", "Order not saved");
  if (!refusal) {
    toastError(
      title,
      t(
        "pos.live_order.not_saved_desc",
        "Could not sync the current order to the server. Check the connection and try again.",
      ),
    );
    return;
  }
  let reason = refusalText(refusal, t);
  if (refusal.right === PRICE_OVERRIDE_RIGHT) {
    void reloadCatalogue();
    reason = `${reason} ${t(
      "pos.live_order.prices_reloaded",
      "The prices have changed and were reloaded: add the item again to sell it at its current price.",
    )}`;
  }
  toastError(title, reason);
}

/**
 * Creates the orders kept on this device during an outage, each under its own id, before the
 * kitchen cards that name them.
 */
export function deliverKeptOrders(): Promise<void> {
  return deliverWaitingOrders(
    (body) => withTimeout(createOrRecognise(body), "kept order create"),
    gotNoAnswer,
    tellRefusal,
  );
}

const userName = () => useUserStore.getState().currentUser?.name || "User";

/** "{name}:{clientId}:{discount type}:{cart discount}": the second segment tells own echoes. */
export function liveUpdatedBy(snap: Pick<Snapshot, "clientId" | "discountType" | "cartDiscount">) {
  return `${userName()}:${snap.clientId}:${snap.discountType}:${snap.cartDiscount}`;
}

export function isOwnWrite(updatedBy: string | null | undefined, clientId: string): boolean {
  if (!updatedBy) return false;
  return updatedBy === clientId || updatedBy.split(":")[1] === clientId;
}

const messageText = (error: unknown) =>
  error instanceof Error
    ? error.message
    : String((error as { message?: unknown })?.message ?? error);

const linesOfOrder = (order: Order): CartLine[] =>
  Array.isArray(order.items) ? (order.items as CartLine[]) : [];

/** A save that timed out or never reached the server: tried again, not a refusal. */
export const gotNoAnswer = (error: unknown) =>
  messageText(error).includes("timed out") || isUnreachable(error);

function figures(snap: Snapshot) {
  const t = cartTotals(snap);
  return { subtotal: t.subtotal, tax: t.tax, discount: t.discountTotal, total: t.total };
}

function loyaltyFields(snap: Snapshot) {
  return {
    loyaltyPointsRedeemed: snap.loyaltyRedeemValue > 0 ? snap.loyaltyRedeemPoints : 0,
    loyaltyRedeemValue: snap.loyaltyRedeemValue || 0,
  };
}

/** The waiter and the driver an order names, as the cart holds them. */
export function staffOf(order: Order): Pick<PosState, "selectedWaiter" | "selectedLivreur"> {
  return {
    selectedWaiter:
      order.waiterId || order.waiterName
        ? { id: order.waiterId ?? "", name: order.waiterName }
        : null,
    selectedLivreur:
      order.livreurId || order.livreurName
        ? { id: order.livreurId ?? "", name: order.livreurName, phone: order.livreurPhone }
        : null,
  };
}

const typedDiscount = (value: string) => {
  const n = Number(value);
  return Number.isFinite(n) ? n : 0;
};

export function createLiveOrderSync({ get, set }: Host) {
  let timer: ReturnType<typeof setTimeout> | null = null;
  /** Advanced by every cleared cart, so a create finishing late leaves the new cart alone. */
  let generation = 0;
  /** The record id a create of this cart uses, kept across retries so it is made once. */
  let createId: { generation: number; id: string } | null = null;
  let flight: Promise<void> | null = null;
  /** The cart cleared while its queued save waited behind a flight. */
  let left: Snapshot | null = null;
  let blocks = 0;
  let deferred = false;
  let backoffStep = 0;
  let skipBackoff: (() => void) | null = null;
  /**
   * The live order's `updated` and lines as this till last wrote it or took another terminal's
   * edit: what the cart changed since is what goes again when another terminal wrote first.
   */
  let stamp: { id: string; updated: Date | undefined; items: CartLine[] } | null = null;
  const stampFor = (order: Order) => ({
    id: order.id,
    updated: order.updated,
    items: linesOfOrder(order),
  });
  /** Offline references by order id, for a create that goes on after its cart was left. */
  const offlineRefs = new Map<string, string>();
  /** The last live order told as removed on another terminal. */
  let toldRemoved: string | null = null;
  /** Flushes waiting on a save that gets no answer. */
  const noAnswer = new Set<() => void>();

  const stampOf = (id: string) =>
    stamp?.id === id ? stamp.updated : get().pendingOrders.find((o) => o.id === id)?.updated;

  function recordIdFor(gen: number): string {
    if (!createId || createId.generation !== gen)
      createId = { generation: gen, id: genPbRecordId() };
    return createId.id;
  }

  function linkTable(tableId: string, orderId: string, failure: string) {
    set((s) => ({ tableStatuses: { ...s.tableStatuses, [tableId]: "dine-in" } }));
    return tablesApi
      .setStatus(tableId, statusBody("dine-in", orderId))
      .catch((error) => console.error(failure, error));
  }

  function updateBody(snap: Snapshot): OrderInput {
    const body: OrderInput = {
      orderNumber: snap.currentOrderNumber ?? undefined,
      timestamp: snap.currentOrderDate ?? undefined,
      items: snap.orderItems,
      ...figures(snap),
      discountType: snap.discountType,
      discountValue: typedDiscount(snap.discountValue),
      tableId: snap.selectedTable ?? null,
      tableName: snap.selectedTableName ?? "",
      waiterId: snap.selectedWaiter?.id ?? null,
      waiterName: snap.selectedWaiter?.name ?? "",
      livreurId: snap.selectedLivreur?.id ?? null,
      livreurName: snap.selectedLivreur?.name ?? "",
      livreurPhone: snap.selectedLivreur?.phone ?? "",
      customerId: snap.selectedCustomer?.id ?? null,
      customerName: snap.selectedCustomer?.name ?? "",
      guests: snap.guests,
      expectedDuration: snap.expectedDuration,
      orderType: snap.orderType,
      status: snap.orderStatus ?? undefined,
      appliedPromotions: snap.appliedPromotions,
      notes: snap.orderNote,
      updatedBy: liveUpdatedBy(snap),
      ...loyaltyFields(snap),
      ...(snap.offlineRef ? { offlineRef: snap.offlineRef } : {}),
    };
    if (snap.currentOrderDate === null) delete body.timestamp;
    const listed = get().pendingOrders.find((o) => o.id === snap.liveOrderId);
    if (shouldPreserveGuestContact(listed as OrderInput | undefined, snap.selectedCustomer)) {
      delete body.customerId;
      delete body.customerName;
    }
    return body;
  }

  function createBody(snap: Snapshot, id: string): OrderInput {
    const named = <T>(value: T | null | undefined, key: string) =>
      value === null || value === undefined || value === "" ? {} : { [key]: value };
    return {
      id,
      ...named(snap.currentOrderNumber, "orderNumber"),
      timestamp: snap.currentOrderDate ?? new Date(),
      ...named(snap.selectedTable, "tableId"),
      ...named(snap.selectedTableName, "tableName"),
      orderType: snap.orderType,
      items: snap.orderItems,
      ...figures(snap),
      discountType: snap.discountType,
      discountValue: typedDiscount(snap.discountValue),
      status: snap.orderStatus || "pending",
      paymentStatus: "unpaid",
      ...named(snap.selectedWaiter?.id, "waiterId"),
      ...named(snap.selectedWaiter?.name, "waiterName"),
      ...named(snap.selectedLivreur?.id, "livreurId"),
      ...named(snap.selectedLivreur?.name, "livreurName"),
      ...named(snap.selectedLivreur?.phone, "livreurPhone"),
      ...named(snap.selectedCustomer?.id, "customerId"),
      ...named(snap.selectedCustomer?.name, "customerName"),
      guests: snap.guests,
      expectedDuration: snap.expectedDuration,
      updatedBy: liveUpdatedBy(snap),
      appliedPromotions: snap.appliedPromotions,
      sourceType: snap.currentOrderSource || "POS",
      ...named(snap.offlineRef ?? offlineRefs.get(id), "offlineRef"),
      ...loyaltyFields(snap),
    };
  }

  /**
   * One update read at the stamp. When another terminal wrote the order since, it is read again:
   * a closed or paid order is left as it is (`closedTo`), and otherwise its status (the
   * kitchen's) stays and this till's change goes once more.
   */
  async function send(
    id: string,
    body: OrderInput,
    label: string,
    snap?: Snapshot,
  ): Promise<Order> {
    const again = (fresh: Order): OrderInput | null => {
      const read = stamp?.id === id ? stamp.items : null;
      stamp = stampFor(fresh);
      const live = get().liveOrderId === id;
      if (live && body.status !== undefined && fresh.status !== body.status)
        set({ orderStatus: fresh.status });
      const next = body.status === undefined ? body : { ...body, status: fresh.status };
      // This till's own later writes (its kitchen marks) are no other terminal's lines.
      if (!read || !body.items || !snap || isOwnWrite(fresh.updatedBy, get().clientId)) return next;
      // Only this till's own line changes go again, on the other terminal's lines; the cart,
      // whatever it holds by now, takes that terminal's lines too.
      const theirs = linesOfOrder(fresh);
      const lines = mergeLines(read, body.items as CartLine[], theirs).merged;
      if (live) set({ orderItems: mergeLines(read, get().orderItems, theirs).merged });
      return { ...next, items: lines, ...figures({ ...snap, orderItems: lines }) };
    };
    const written = await withTimeout(
      ordersApi.updateIfUnchanged(id, stampOf(id), body, again),
      label,
    );
    if (!written.applied) handleOrderEvent("update", written.order);
    return written.order;
  }

  async function update(snap: Snapshot, id: string) {
    const body = updateBody(snap);
    let stored: Order;
    try {
      stored = await send(id, body, "order update", snap);
    } catch (error) {
      // Dropping the status mends neither a stale write nor an order that is gone.
      if (routeErrorCode(error) === ORDER_CHANGED || isNotFound(error)) throw error;
      console.warn(
        `[PosStore] Order PATCH failed (status="${body.status ?? "pending"}"); retrying without status so items persist. If this repeats, the orders.status schema is missing kitchen values — apply the pb_migrations.`,
      );
      const { status: _status, ...withoutStatus } = body;
      stored = await send(id, withoutStatus, "order update retry");
    }
    stamp = stampFor(stored);
    useOrdersStore.setState((s) => ({
      orders: s.orders.map((o) => (o.id === stored.id ? listedOrder(stored) : o)),
    }));
    if (snap.selectedTable)
      await linkTable(
        snap.selectedTable,
        id,
        "[PosStore] Could not link order to table on update:",
      );
  }

  async function create(snap: Snapshot) {
    const gen = snap.generation;
    const body = createBody(snap, recordIdFor(gen)) as WaitingOrder;
    let stored: Order;
    try {
      try {
        stored = await withTimeout(createOrRecognise(body), "order create");
      } catch (error) {
        if (gotNoAnswer(error)) throw error;
        console.warn(
          `[PosStore] Order create failed (status="${body.status}"); retrying as 'pending'.`,
        );
        stored = await withTimeout(
          createOrRecognise({ ...body, status: "pending" }),
          "order create retry",
        );
      }
    } catch (error) {
      // Kept on the device until the server holds it: a restart meanwhile must not lose it.
      if (gotNoAnswer(error)) void keepOrderCreate(body);
      throw error;
    }
    void orderCreated(stored.id);
    stamp = stampFor(stored);
    // The id is spent: the next create, of whatever cart, makes a record of its own.
    if (createId?.generation === gen) createId = null;
    // A sale that took this create over holds the cart it left: nothing more goes for it.
    if (left?.generation === gen && !left.liveOrderId)
      left = isSettledOrder(stored) ? null : { ...left, liveOrderId: stored.id };
    if (gen === generation) {
      set({
        liveOrderId: stored.id,
        currentOrderNumber: stored.orderNumber,
        currentOrderDate:
          stored.timestamp instanceof Date && !Number.isNaN(stored.timestamp.getTime())
            ? stored.timestamp
            : new Date(),
        orderStatus: stored.status,
      });
    } else {
      console.info(
        `[PosStore] Order ${stored.orderNumber} finished creating after the cart was cleared; leaving the new cart detached. The order itself is saved.`,
      );
    }
    useOrdersStore.setState((s) =>
      s.orders.some((o) => o.id === stored.id) ? s : { orders: [listedOrder(stored), ...s.orders] },
    );
    // A sale paid meanwhile under this id has its table written already.
    if (snap.selectedTable && !isSettledOrder(stored))
      await linkTable(snap.selectedTable, stored.id, "[PosStore] Could not link order to table:");
  }

  /** One write of a snapshot. Answers whether it timed out, so the rerun backs off. */
  async function saveOnce(snap: Snapshot): Promise<boolean> {
    // A left cart's save is not the queued one: a request made meanwhile stays queued.
    set(snap === left ? { isPersisting: true } : { isPersisting: true, _needsPersistence: false });
    pcount("persist:patch");
    pmark("persist:start");
    let timedOut = false;
    try {
      if (snap.liveOrderId) await update(snap, snap.liveOrderId);
      else if (snap.selectedTable || snap.selectedWaiter || snap.orderItems.length > 0)
        await create(snap);
      backoffStep = 0;
    } catch (error) {
      console.error("[PosStore] _persistLiveOrder failed:", error);
      if (gotNoAnswer(error)) {
        // Kept and tried again, backing off; the offline marker tells the cashier.
        if (isUnreachable(error)) {
          reportUnreachable();
          for (const waiting of noAnswer) waiting();
        }
        timedOut = true;
        set({ _needsPersistence: true });
      } else if (isNotFound(error) && snap.liveOrderId && snap.liveOrderId === toldRemoved) {
        // The delete's realtime event came in while this save was on its way: already told, and
        // the cart's lines are going to a new order.
      } else if (isNotFound(error) && snap.liveOrderId && get().liveOrderId === snap.liveOrderId) {
        removedElsewhere();
      } else {
        tellRefusal(error);
      }
    }
    pmeasure("persist:duration", "persist:start");
    set({ isPersisting: false });
    return timedOut;
  }

  function backoff(): Promise<void> {
    const ms = RETRY_BACKOFF_MS[Math.min(backoffStep, RETRY_BACKOFF_MS.length - 1)];
    backoffStep++;
    return new Promise((resolve) => {
      const t = setTimeout(done, ms);
      function done() {
        clearTimeout(t);
        skipBackoff = null;
        resolve();
      }
      skipBackoff = done;
    });
  }

  /** Saves the snapshot, then each save queued meanwhile with a fresh snapshot. */
  async function chain(first: Snapshot): Promise<void> {
    let snap = first;
    for (;;) {
      let timedOut = await saveOnce(snap);
      if (left) {
        const leaving = left;
        timedOut = (await saveOnce(leaving)) || timedOut;
        left = null;
      }
      if (!get()._needsPersistence) return;
      if (timedOut) await backoff();
      const s = get();
      if (s.sourceType === "KIOSK") {
        set({ _needsPersistence: false });
        return;
      }
      snap = snapshotOf(s, false, generation);
    }
  }

  /**
   * A cart whose create waits on the device (no answer yet), or waits offline behind another
   * save, keeps its newest lines there at once, not only at its next try: a restart before it
   * must not lose them.
   */
  function keepNewest(snap: Snapshot) {
    if (snap.liveOrderId || snap.orderItems.length === 0) return;
    // Offline, a new order queued behind another save's retries is kept before its first try.
    const offline = !useConnectionStore.getState().online;
    const id = offline
      ? recordIdFor(snap.generation)
      : createId?.generation === snap.generation
        ? createId.id
        : null;
    if (!id || (!offline && !waitingOrders().some((o) => o.id === id))) return;
    void keepOrderCreate(createBody(snap, id) as WaitingOrder);
  }

  function start(clearLines: boolean): Promise<void> {
    const s = get();
    if (s.sourceType === "KIOSK") return Promise.resolve();
    const snap = snapshotOf(s, clearLines, generation);
    if (flight) {
      set({ _needsPersistence: true });
      keepNewest(snap);
      return flight;
    }
    const run = chain(snap).finally(() => {
      if (flight === run) flight = null;
    });
    flight = run;
    return run;
  }

  function cancelTimer(): boolean {
    if (!timer) return false;
    clearTimeout(timer);
    timer = null;
    return true;
  }

  function schedule() {
    if (blocks > 0) {
      deferred = true;
      return;
    }
    if (!perfFlag("debouncePersist")) {
      void start(false);
      return;
    }
    cancelTimer();
    timer = setTimeout(() => {
      timer = null;
      void start(false);
    }, PERSIST_DEBOUNCE_MS);
  }

  function persist(clearLines = false): Promise<void> {
    if (blocks > 0) {
      deferred = true;
      return Promise.resolve();
    }
    return start(clearLines);
  }

  /**
   * The debounced save now, then until nothing is in flight or queued; while the data server
   * does not answer (a save got no answer, or the till is offline), only until the save is on
   * its way (it goes on trying by itself).
   */
  async function flush(): Promise<void> {
    if (cancelTimer()) void start(false);
    while (flight) {
      skipBackoff?.();
      const stop = { off: () => {} };
      const unanswered = new Promise<void>((resolve) => {
        if (!useConnectionStore.getState().online) return resolve();
        noAnswer.add(resolve);
        const off = useConnectionStore.subscribe((now) => {
          if (!now.online) resolve();
        });
        stop.off = () => {
          off();
          noAnswer.delete(resolve);
        };
      });
      let given = false;
      await Promise.race([flight, unanswered.then(() => (given = true))]);
      stop.off();
      if (given) return;
    }
  }

  function block(): () => void {
    blocks++;
    let released = false;
    return () => {
      if (released) return;
      released = true;
      blocks--;
      if (blocks === 0 && deferred) {
        deferred = false;
        schedule();
      }
    };
  }

  /** The cart was cleared or replaced: a pending save is dropped, a create in flight detached. */
  function detach() {
    // A save queued behind the flight would read the new cart; the cart being left, with the
    // lines added during the flight, is written to its own order instead.
    if (flight && get()._needsPersistence) {
      left = snapshotOf(get(), false, generation);
      set({ _needsPersistence: false });
    }
    cancelTimer();
    generation++;
  }

  function handleOrderEvent(action: OrderAction, order: Order) {
    const s = get();
    const [name, writer] = (order.updatedBy ?? "").split(":");
    const own = isOwnWrite(order.updatedBy, s.clientId);
    if (order.updatedBy?.includes(":") && writer && writer !== s.clientId) {
      const now = Date.now();
      const seen: Record<string, { name: string; lastSeen: number }> = {};
      for (const [id, c] of Object.entries(s.activeCollaborators[order.id] ?? {}))
        if (now - c.lastSeen <= COLLABORATOR_EXPIRY_MS) seen[id] = c;
      seen[writer] = { name, lastSeen: now };
      set({ activeCollaborators: { ...s.activeCollaborators, [order.id]: seen } });
    }
    const live = Boolean(s.liveOrderId) && order.id === s.liveOrderId;
    // This till deletes its live order only once it is emptied: one deleted with lines in the
    // cart was deleted elsewhere (a delete names no writer).
    if (live && action === "delete" && s.orderItems.length > 0) {
      set((now) => ({ pendingOrders: now.pendingOrders.filter((o) => o.id !== order.id) }));
      removedElsewhere();
      return;
    }
    const closed = isSettledOrder(order);
    if (live && !own && action !== "delete" && !closed) takeForeignEdit(order);
    if (closed) {
      set((now) => ({ pendingOrders: now.pendingOrders.filter((o) => o.id !== order.id) }));
      if (live && !own) {
        console.info(
          `[PosStore] Order ${order.orderNumber} closed by another user. Clearing local cart.`,
        );
        get().clearCart();
        tellClosedElsewhere(order);
      }
      return;
    }
    set((now) => ({
      pendingOrders:
        action === "delete"
          ? now.pendingOrders.filter((o) => o.id !== order.id)
          : now.pendingOrders.some((o) => o.id === order.id)
            ? now.pendingOrders.map((o) => (o.id === order.id ? order : o))
            : [order, ...now.pendingOrders],
    }));
  }

  /**
   * After the realtime stream came back: the live order read again, since a payment, a close or
   * a delete made elsewhere while the stream was down sent no event this till heard. Only those
   * are taken from the read; another terminal's edit of an open order reaches this cart through
   * its next save, which re-applies what this till changed, so nothing typed here is lost.
   */
  async function catchUp() {
    const id = get().liveOrderId;
    if (!id) return;
    let order: Order;
    try {
      order = await ordersApi.getById(id);
    } catch (error) {
      if (isNotFound(error) && get().liveOrderId === id)
        handleOrderEvent("delete", { id } as Order);
      return;
    }
    if (get().liveOrderId === id && isSettledOrder(order)) handleOrderEvent("update", order);
  }

  /**
   * The live order was deleted on another terminal: said at once, and the cart's lines start a
   * new order. The kitchen dropped that order's cards, so its lines count as not sent.
   */
  function removedElsewhere() {
    toldRemoved = get().liveOrderId;
    const t = getTranslator(useLanguageStore.getState().language);
    toastError(
      t("pos.live_order.removed_title", "Order removed"),
      t("pos.live_order.removed_elsewhere", "This order was removed on another terminal"),
    );
    stamp = null;
    createId = null;
    set((now) => ({
      liveOrderId: null,
      currentOrderNumber: null,
      currentOrderDate: null,
      orderStatus: null,
      orderItems: now.orderItems.map((l) => ({ ...l, kitchenStatus: "pending", sentQuantity: 0 })),
    }));
    if (get().orderItems.length > 0) void persist();
  }

  /** The units the kitchen received, each as the line it received (its quantity the units sent). */
  function markSent(received: readonly CartLine[]) {
    if (received.length === 0) return;
    set((s) => ({
      orderItems: withReceived(s.orderItems, received),
      orderStatus: isKitchenState(s.orderStatus) ? s.orderStatus : "sent_to_kitchen",
    }));
    void persist();
  }

  /** The order as the cart names it to the kitchen, its number as far as the cart knows it. */
  function kitchenOrderOf(s: PosState): KitchenSendOrder {
    return {
      // A new order goes by the id its create uses, so its cards are linked to it at once.
      orderId: s.liveOrderId ?? recordIdFor(generation),
      orderNumber: s.currentOrderNumber,
      orderType: s.orderType,
      tableName: cartTable(s)?.name ?? "",
      customerName: s.selectedCustomer?.name,
      waiterName: s.selectedWaiter?.name,
      note: s.orderNote || undefined,
      source: s.currentOrderSource || "POS",
      pagerNumber: useOrdersStore.getState().orders.find((o) => o.id === s.liveOrderId)
        ?.pagerNumber,
      livreurId: s.selectedLivreur?.id,
      livreurName: s.selectedLivreur?.name,
    };
  }

  /**
   * The reference of an order sent to the kitchen before it had a number, made once from its
   * id; its create carries it, so the order keeps what its tickets printed.
   */
  function referenceFor(orderId: string): string {
    let reference = offlineRefs.get(orderId);
    if (!reference) offlineRefs.set(orderId, (reference = offlineReference(orderId)));
    void keepReference(orderId, reference);
    if (
      get().liveOrderId === orderId ||
      (!get().liveOrderId && recordIdFor(generation) === orderId)
    )
      if (get().offlineRef !== reference) {
        set({ offlineRef: reference });
        void persist();
      }
    return reference;
  }

  /** The cart's order for the Kitchen button, once its first save is done or given up on. */
  function kitchenOrder(): KitchenSendOrder {
    const order = kitchenOrderOf(get());
    return { ...order, orderNumber: order.orderNumber || referenceFor(order.orderId!) };
  }

  /**
   * On hold, the units the kitchen has not had yet go out as the Kitchen button sends them. The
   * cart empties at once, so what the kitchen received is marked on the held order itself, once
   * its save (its first, for a new order) is done.
   */
  function sendUnsentOnHold(saved: Promise<void>) {
    const s = get();
    if (unsentTicketLines(s.orderItems).length === 0) return;
    const lines = s.orderItems;
    const held = kitchenOrderOf(s);
    const orderId = held.orderId!;
    void (async () => {
      await saved.catch(() => {});
      const landed = useOrdersStore.getState().orders.find((o) => o.id === orderId);
      const orderNumber = held.orderNumber || landed?.orderNumber || referenceFor(orderId);
      const { received } = await sendToKitchen(lines, { ...held, orderNumber });
      if (received.length > 0) await useOrdersStore.getState().markLinesReceived(orderId, received);
    })().catch((error) => console.error("[POS Store] Kitchen send after hold failed:", error));
  }

  /**
   * The record id the cart's create goes under while the order is not known to be on the data
   * server yet: a sale written meanwhile takes it, so the create, still retrying, finds the sale.
   */
  function createIdInFlight(): string | null {
    if (get().liveOrderId || createId?.generation !== generation) return null;
    return createId.id;
  }

  return {
    schedule,
    persist,
    flush,
    createIdInFlight,
    block,
    detach,
    handleOrderEvent,
    catchUp,
    markSent,
    sendUnsentOnHold,
    kitchenOrder,

    /** Only the lines, once more, when an order is held. */
    async writeItems(orderId: string, items: CartLine[]) {
      await orderService.update(orderId, { items });
    },

    /** A removed line takes its sent units off the kitchen's ticket and display. */
    lineRemoved(line: CartLine) {
      const sent = sentQuantityOf(line);
      if (sent <= 0) return;
      printDeletionTicket([unitsOf(line, sent)]);
      tellKitchenDisplay(line.cartId);
    },

    /** Fewer units than were sent: the difference is taken back. */
    sentUnitsReduced(line: CartLine, quantity: number, tellDisplay: boolean) {
      const removed = sentQuantityOf(line) - Math.max(1, quantity);
      if (removed <= 0) return;
      printDeletionTicket([unitsOf(line, removed)]);
      if (tellDisplay) tellKitchenDisplay(line.cartId, removed);
    },

    linesCleared(lines: CartLine[]) {
      const sent = lines.filter((l) => l.kitchenStatus === "sent");
      if (sent.length > 0) printDeletionTicket(sent);
    },

    /**
     * Clear on an order the kitchen has cancels it rather than leaving it emptied: the server
     * asks for the right to cancel orders and takes its cards off the display, and the kitchen
     * gets its deletion ticket. A payment taken meanwhile keeps the order. Answers whether it is
     * cancelled; a refusal is told and the cart stays as it is.
     */
    async cancelSent(id: string | null, lines: CartLine[]): Promise<boolean> {
      // Not on the data server yet (its create still waits for the connection).
      if (!id) {
        tellNotCancelled(null);
        return false;
      }
      const again: Reapply = (fresh) =>
        isSettledOrder(fresh) || fresh.amountPaid > 0 ? null : { status: "cancelled" };
      let written: CheckedWrite;
      try {
        written = await withTimeout(
          ordersApi.updateIfUnchanged(id, stampOf(id), { status: "cancelled" }, again),
          "order cancel",
        );
      } catch (error) {
        tellNotCancelled(error);
        return false;
      }
      handleOrderEvent("update", written.order);
      if (!written.applied) return false;
      const sent = lines.filter((l) => l.kitchenStatus === "sent");
      if (sent.length > 0) printDeletionTicket(sent);
      return true;
    },
  };

  /** The live order was written by another terminal: its record becomes the cart. */
  function takeForeignEdit(order: Order) {
    console.info("[PosStore] Live order updated by another user, syncing...");
    stamp = stampFor(order);
    const lines = Array.isArray(order.items) ? (order.items as CartLine[]) : [];
    const discount = order.discountValue || 0;
    set({
      orderItems: lines,
      selectedCustomer: (order.customer as PosCustomer | null) ?? null,
      orderType: (order.orderType as PosState["orderType"]) || "dine-in",
      selectedTable: order.tableId || null,
      selectedTableName: order.tableId ? order.tableName || null : null,
      currentOrderNumber: order.orderNumber || null,
      currentOrderDate: order.timestamp,
      cartDiscount: discount,
      discountValue: String(discount),
      discountType: (order.discountType as PosState["discountType"]) || "%",
      ...staffOf(order),
      guests: order.guests || 2,
      expectedDuration: order.expected_duration || 60,
      orderNote: order.note || "",
      orderStatus: loadedOrderStatus(order.status, lines),
    });
  }

  function ticketBase(s: PosState) {
    return {
      id: s.liveOrderId ?? globalThis.crypto.randomUUID(),
      orderNumber: s.currentOrderNumber ?? s.offlineRef ?? "0000",
      tableName: s.selectedTableName,
      waiterName: s.selectedWaiter?.name,
      orderType: s.orderType,
      tip: 0,
      amountPaid: 0,
      paymentMethod: "cash",
      status: "pending",
      timestamp: new Date(),
      note: s.orderNote,
      pagerNumber: useOrdersStore.getState().orders.find((o) => o.id === s.liveOrderId)
        ?.pagerNumber,
    };
  }

  function printDeletionTicket(lines: CartLine[]) {
    const settings = useSettingsStore.getState();
    if (!settings.sendKitchenDeletionTicket) return;
    const s = get();
    const sum = toMajor(lines.reduce((total, l) => total + toMinor(l.totalPrice), 0));
    const ticket: KitchenTicketOrder = {
      ...ticketBase(s),
      items: lines,
      customerName: s.selectedCustomer?.name || "Walk-in",
      subtotal: sum,
      total: sum,
      discount: 0,
      sourceType: s.currentOrderSource || "POS",
    };
    routeOrderToKitchenPrinters(ticket, usePrintersStore.getState().kitchenPrinters ?? [], {
      isDeletion: true,
    }).catch((error) => console.error("[PosStore] deletion ticket failed:", error));
  }

  function tellKitchenDisplay(cartId: string, quantity?: number) {
    const orderId = get().liveOrderId;
    if (!orderId) return;
    void useKitchenDispatchStore.getState().markItemsRemoved(orderId, cartId, quantity);
  }
}

export type LiveOrderSync = ReturnType<typeof createLiveOrderSync>;
