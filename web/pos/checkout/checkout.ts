// The till's checkout: the cart becomes one sale. The data server writes the sale whole (order,
// promotion counts, movements, payments, account, points, table) in one transaction; the page
// validates, waits for the live order's saves, hands the sale over, then clears the cart and
// thanks, opens the drawer, prints and fires the kitchen in the background.

import { create } from "zustand";
import { useCashRegisterStore } from "../../cash/useCashRegisterStore";
import { kitchenIsSetUp } from "../../kds/kitchenRouting";
import { kitchenDelta, sendToKitchen } from "../../kds/sendToKitchen";
import { loadCashDrawerManager, loadCustomerDisplayManager } from "../../settings/deviceManagers";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { messageOf, routeErrorCode } from "../../shell/errorMessage";
import { getTranslator, useLanguageStore, type Translate } from "../../i18n/translation";
import { pmark, pmeasure } from "../../shell/perf";
import { toast, toastError } from "../../shell/providers/toast";
import { isKitchenState, type CartLine } from "../orders/cartLines";
import { checkoutApi, type CheckoutAnswer, type CheckoutRequest } from "./checkoutApi";
import type { Order, OrderInput } from "../orders/orderTypes";
import type { Tender } from "../payment/paymentMath";
import { perfFlag } from "../core/perfFlag";
import { cartTable } from "../state/posTables";
import { printReceiptCounted } from "../payment/printReceiptCounted";
import {
  noteReceiptOutcome,
  paymentDone,
  showPaymentDone,
  storedChangeOf,
  type PaymentDone,
} from "../payment/paymentSuccess";
import { attemptAnswered, attemptIdentity } from "./saleAttempt";
import { signedInUser } from "../core/signedInUser";
import { listedOrder, useOrdersStore } from "../orders/useOrdersStore";
import {
  selectDiscountAmount,
  selectSubtotal,
  selectTaxAmount,
  selectTotal,
  usePosStore,
} from "../state/usePosStore";
import { usePromotionsStore } from "../state/usePromotionsStore";
import { usePrintersStore } from "../../printing/usePrintersStore";
import { useCatalogueStore } from "../../catalogue/useCatalogueStore";

/** The till's processing state and whether its payment dialog is open. */
export const useCheckoutStore = create<{ processing: boolean; paymentOpen: boolean }>(() => ({
  processing: false,
  paymentOpen: false,
}));
export const setPaymentOpen = (paymentOpen: boolean) => useCheckoutStore.setState({ paymentOpen });

let running = false;
const currentT = (): Translate => getTranslator(useLanguageStore.getState().language);

/** The first failing check's toast, in order; true when the sale may go on. */
export function validated(
  t: Translate,
  tenders: readonly Tender[],
  isTerm: boolean,
  dueDate: Date | undefined,
  registerId: string,
): boolean {
  const pos = usePosStore.getState();
  const refuse = (key: string) => {
    toastError(t(key), t(`${key}_msg`));
    return false;
  };
  if (pos.orderItems.length === 0) return refuse("empty_cart");
  if (selectTotal(pos) <= 0) return refuse("invalid_total");
  if (!registerId) {
    console.warn("[POS] handleConfirmPayment blocked: payment destination missing");
    return refuse("no_register_selected");
  }
  if (!isTerm && !tenders.some((tender) => tender.amount > 0)) return refuse("no_payment_amount");
  if (isTerm && !pos.selectedCustomer) return refuse("customer_required");
  if (isTerm && !dueDate) return refuse("due_date_required");
  return true;
}

/**
 * Whether the sale sends its lines the kitchen has not had yet (by hand always, after an
 * automatic checkout when the till is set to): some of them go to the kitchen, and one is set up.
 */
function firesKitchen(lines: readonly CartLine[], automatic: boolean): boolean {
  const settings = useSettingsStore.getState();
  if (automatic && !settings.printKitchenTicketAfterAutoCheckout) return false;
  const { kitchenPrinters, kitchenStations } = usePrintersStore.getState();
  if (!kitchenIsSetUp(kitchenPrinters, kitchenStations)) return false;
  const { categories } = useCatalogueStore.getState();
  return kitchenDelta(lines, categories, kitchenStations ?? []).routable.length > 0;
}

/** The sale as the orders record holds it; the server derives what was paid and owed. */
function finalOrder(
  t: Translate,
  tip: number,
  isTerm: boolean,
  dueDate: Date | undefined,
  fires: boolean,
) {
  const pos = usePosStore.getState();
  const live = pos.liveOrderId
    ? useOrdersStore.getState().orders.find((o) => o.id === pos.liveOrderId)
    : undefined;
  const status = live?.status || pos.orderStatus;
  const customer = pos.selectedCustomer;
  const table = cartTable(pos);
  const order: OrderInput = {
    timestamp: new Date(),
    items: pos.orderItems,
    customer: customer
      ? { ...customer, currentBalance: Number(customer.currentBalance) || 0 }
      : null,
    customerId: customer?.id ?? null,
    customerName: customer?.name || t("walk_in_customer"),
    table,
    ...(table ? { tableId: table.id, tableName: table.name } : {}),
    orderType: pos.orderType,
    subtotal: selectSubtotal(pos),
    discount: selectDiscountAmount(pos),
    tax: selectTaxAmount(pos),
    // Before the tip: the tip is its own field, owed with the order.
    total: selectTotal(pos),
    tip,
    note: pos.orderNote,
    isTermPayment: isTerm,
    dueDate: dueDate ? dueDate.toISOString().slice(0, 10) : null,
    waiterId: pos.selectedWaiter?.id ?? null,
    waiterName: pos.selectedWaiter?.name ?? "",
    livreurId: pos.selectedLivreur?.id ?? null,
    livreurName: pos.selectedLivreur?.name ?? "",
    guests: pos.guests,
    expectedDuration: pos.expectedDuration,
    updatedBy: `${signedInUser().name || "User"}:${pos.clientId}`,
    appliedPromotions: pos.appliedPromotions,
    sourceType: pos.currentOrderSource || "POS",
    loyaltyPointsRedeemed: pos.loyaltyRedeemValue > 0 ? pos.loyaltyRedeemPoints : 0,
    loyaltyRedeemValue: pos.loyaltyRedeemValue || 0,
  };
  // A kitchen state stays while the order is paid: the status is left out of a live order's
  // write, and a new one keeps the cart's. A sale that sends lines to the kitchen goes there:
  // the server completes it as its kitchen and hand-over allow.
  if (!isKitchenState(status)) order.status = fires ? "sent_to_kitchen" : "completed";
  else if (!live) order.status = status ?? undefined;
  return order;
}

type SaleParts = Pick<
  CheckoutRequest,
  "order" | "tenders" | "tip" | "term" | "dueDate" | "registerId" | "promotionIds"
> & {
  liveId: string | null;
  /** Without a live order, the id the cart's create still in flight goes under. */
  createId?: string | null;
};

// What makes a sale attempt: the cart and its payment, not the moment it was confirmed.
function attemptKey(sale: SaleParts): string {
  const { timestamp: _when, customer: _customer, ...order } = sale.order;
  return JSON.stringify({
    ...sale,
    order,
    dueDate: sale.dueDate ? sale.dueDate.toISOString().slice(0, 10) : "",
  });
}

/**
 * One sale as the checkout route takes it: the live order's id when the till saved one, else a
 * new record; a repeated confirmation of the same sale keeps its identity.
 */
export function saleRequest(t: Translate, sale: SaleParts): CheckoutRequest {
  const { liveId, createId, ...rest } = sale;
  return {
    ...rest,
    // A create still in flight is taken over: the sale is written under its id, once.
    ...attemptIdentity(attemptKey(sale), liveId ?? createId ?? null),
    create: !liveId,
    customerId: sale.order.customerId ?? null,
    sessionId: usePosStore.getState().clientId,
    texts: {
      pos_order_desc: t("pos_order_desc"),
      pos_payment_note: t("pos_payment_note"),
      current_user: t("current_user"),
      walk_in_customer: t("walk_in_customer"),
    },
  };
}

/** Sends one sale; once answered, the next confirmation is a new sale. */
export async function sendSale(t: Translate, sale: SaleParts): Promise<CheckoutAnswer> {
  const request = saleRequest(t, sale);
  const answer = await checkoutApi.checkout(request);
  attemptAnswered();
  return answer;
}

/** The order a sale route answered, in the orders store's list in place of the one held. */
export function keepListedOrder(order: Order) {
  const entry = listedOrder(order);
  useOrdersStore.setState((s) => ({
    orders: s.orders.some((o) => o.id === entry.id)
      ? s.orders.map((o) => (o.id === entry.id ? entry : o))
      : [entry, ...s.orders],
  }));
}

function keepAnswer(answer: CheckoutAnswer) {
  keepListedOrder(answer.order);
  const { table } = answer;
  if (table) {
    // The server has written the table; the plan follows without a second write.
    usePosStore.setState((s) => ({
      tableStatuses: { ...s.tableStatuses, [table.id]: table.status },
    }));
    if (table.status === "dine-in")
      console.info(
        `[POS] Saved shared table order. Table ${table.id} remains occupied by ${
          usePosStore
            .getState()
            .pendingOrders.filter((o) => o.tableId === table.id && o.id !== answer.order.id).length
        } order(s).`,
      );
  }
  for (const claim of answer.claims)
    if (!claim.counted)
      console.warn("[POS] Failed to increment promotion usage:", claim.promotionId, claim.error);
}

/** The promotions' counters moved on the server; the till reloads them. */
async function reloadPromotions() {
  const reload = usePromotionsStore.getState().syncPromotions();
  if (perfFlag("deferPromoSync")) {
    reload.catch((error) => console.warn("[POS] background syncPromotions failed:", error));
    return;
  }
  await reload.catch((error) => console.warn("[POS] Failed to increment promotion usage:", error));
}

/**
 * Steps after the cart left the till: none of them can undo the sale. With `backgroundPrint`
 * off the receipt is awaited, so the till stays busy until it has printed.
 */
async function afterSale(
  t: Translate,
  order: Order,
  lines: readonly CartLine[],
  tenders: readonly Tender[],
  automatic: boolean,
  fires: boolean,
  done: PaymentDone,
) {
  const settings = useSettingsStore.getState();
  void loadCustomerDisplayManager()
    .then((display) => display?.showSuccess(order.total, done.change))
    .catch((error) => console.warn("[POS] Customer display thanks failed:", error));

  const condition = settings.cashDrawerOpenCondition || "cash_only";
  const cashTaken = tenders.some((tender) => tender.method === "cash" && tender.amount > 0);
  if (
    settings.cashDrawerEnabled &&
    condition !== "disabled" &&
    (condition === "all_payments" || (condition === "cash_only" && cashTaken))
  ) {
    const cashier = signedInUser();
    loadCashDrawerManager()
      .then((drawer) =>
        drawer
          ?.open({
            source: "auto_payment",
            cashierId: cashier.id,
            cashierName: cashier.name,
            orderId: order.id,
            orderNumber: String(order.orderNumber),
            paymentMethod: tenders.map((tender) => tender.method).join("+"),
            delayMs: settings.cashDrawerOpenDelay || 0,
          })
          .catch((error) => console.warn("[POS] Cash drawer auto-open failed (non-fatal):", error)),
      )
      .catch((error) => console.warn("[POS] Failed to import cash drawer manager:", error));
  }

  if (printsReceipt(automatic)) {
    const pager = useOrdersStore.getState().orders.find((o) => o.id === order.id)?.pagerNumber;
    const receipt = {
      ...order,
      items: [...lines],
      pagerNumber: pager ?? order.pagerNumber,
      // What was handed over prints tender by tender, with the change.
      tenders: tenders.map(({ method, amount }) => ({ method, amount })),
    };
    const print = printReceiptCounted(receipt, t, toast, { mode: "original" }).then((result) => {
      noteReceiptOutcome(done.id, result.ok ? "printed" : "failed");
      return result;
    });
    print.catch(() => noteReceiptOutcome(done.id, "failed"));
    if (perfFlag("backgroundPrint")) {
      pmark("checkout:print-start");
      void print
        .then((result) => {
          if (!result.ok) throw new Error(result.reason ?? "not printed");
        })
        .catch((error) => {
          console.error("[POS] Auto-print failed:", error);
          toastError(t("warning"), t("receipt_print_failed"));
        })
        .finally(() => pmeasure("checkout:print", "checkout:print-start"));
    } else {
      await print
        .then((result) => {
          if (!result.ok) throw new Error(result.reason ?? "not printed");
        })
        .catch((error) => console.error("[POS] Auto-print failed:", error));
    }
  }

  if (fires) {
    // The one kitchen send: only the units not sent yet, as a card and the stations' tickets.
    const pager = useOrdersStore.getState().orders.find((o) => o.id === order.id)?.pagerNumber;
    void (async () => {
      const { received } = await sendToKitchen(lines, {
        orderId: order.id,
        orderNumber: order.orderNumber || "0000",
        orderType: order.orderType,
        tableName: order.tableName ?? "",
        customerName: order.customer?.name || t("walk_in_customer"),
        waiterName: order.waiterName,
        note: order.note || undefined,
        source: order.sourceType || "POS",
        pagerNumber: pager ?? order.pagerNumber,
        livreurId: order.livreurId ?? undefined,
        livreurName: order.livreurName,
      });
      if (received.length > 0)
        await useOrdersStore.getState().markLinesReceived(order.id, received);
    })().catch((error) => console.error("[POS] Kitchen send after the sale failed:", error));
  }
}

const printsReceipt = (automatic: boolean) => {
  const settings = useSettingsStore.getState();
  return automatic ? settings.printInvoiceAfterAutoCheckout : settings.autoPrintAfterPayment;
};

/**
 * The till's answer to a confirmed payment. Reports every outcome through toasts and the
 * success screen; never rejects. `change` is what the payment dialog showed as handed back.
 */
export async function handleConfirmPayment(
  tenders: Tender[],
  tip: number,
  isTerm = false,
  dueDate?: Date,
  registerId = "",
  automatic = false,
  change = 0,
): Promise<void> {
  if (running) return;
  const t = currentT();
  if (!validated(t, tenders, isTerm, dueDate, registerId)) return;
  running = true;
  useCheckoutStore.setState({ processing: true });
  const pos = usePosStore.getState();
  try {
    if (pos.selectedTable && !automatic) {
      const onTable = pos.pendingOrders.filter((o) => o.tableId === pos.selectedTable).length;
      if (onTable > 1)
        toast({
          title: t("shared_table_payment"),
          description: t("shared_table_payment_msg", undefined, { count: onTable - 1 }),
        });
    }
    pmark("checkout:start");
    const lines = [...pos.orderItems];
    const fires = firesKitchen(lines, automatic);
    // No save starts while the sale is written: one sale, one record.
    const release = usePosStore.getState()._blockPersist();
    let answer: CheckoutAnswer;
    try {
      await usePosStore.getState()._flushPersist();
      const liveId = usePosStore.getState().liveOrderId;
      const order = finalOrder(t, tip, isTerm, dueDate, fires);
      try {
        answer = await sendSale(t, {
          liveId,
          createId: usePosStore.getState()._createIdInFlight(),
          order,
          tenders,
          tip,
          term: isTerm,
          dueDate,
          registerId,
          promotionIds: pos.appliedPromotions.map((p) => p.promotionId),
        });
      } catch (error) {
        console.error("[POS] Transaction failed:", error);
        const code = routeErrorCode(error);
        // The cart stays as it is: a sale that does not add up is checked and paid again.
        const title =
          code === "total_mismatch"
            ? t("checkout.total_changed", "The total changed")
            : t("transaction_failed");
        toastError(title, t(`checkout.err_${code}`, messageOf(error)));
        return;
      }
      pmeasure("checkout:order-upsert", "checkout:start");
      keepAnswer(answer);
      if (pos.appliedPromotions.length > 0) await reloadPromotions();
      pmeasure("checkout:promo", "checkout:start");
      // The route settled the points hold: releasing it now would be refused as paid.
      usePosStore.getState().clearCart({ keepLoyaltyHold: true });
      setPaymentOpen(false);
      pmeasure("checkout:to-cart-clear", "checkout:start");
    } finally {
      release();
    }
    const done = paymentDone({
      orderNumber: answer.order.orderNumber,
      total: answer.order.total,
      tip: answer.order.tip ?? tip,
      tenders,
      term: isTerm,
      storedChange: storedChangeOf(answer.order),
      dialogChange: change,
      printsReceipt: printsReceipt(automatic),
    });
    showPaymentDone(done);
    await afterSale(t, answer.order, lines, tenders, automatic, fires, done);
  } catch (error) {
    console.error("[POS] Transaction failed:", error);
    toastError(t("transaction_failed"), messageOf(error));
  } finally {
    running = false;
    useCheckoutStore.setState({ processing: false });
  }
}

/**
 * The cart panel's pay button. With automatic checkout on and no customer the cart is paid at
 * once, in full, into the first active register; otherwise the payment dialog opens.
 */
export function quickPay(quick: boolean): void {
  const settings = useSettingsStore.getState();
  const pos = usePosStore.getState();
  if (!settings.autoCheckout || !quick || pos.selectedCustomer) return setPaymentOpen(true);
  const register = useCashRegisterStore.getState().registers.find((r) => r.status === "active");
  if (!register) {
    const t = currentT();
    toastError(t("error"), t("no_register_selected_msg"));
    return setPaymentOpen(true);
  }
  const tender = {
    method: settings.defaultPaymentMethod || "cash",
    amount: selectTotal(pos),
    registerId: register.id,
  };
  void handleConfirmPayment([tender], 0, false, undefined, register.id, true);
}
