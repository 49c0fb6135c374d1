// Kitchen cards a till could not write while the data server was away, although a printer
// already printed their lines: written, with the id they were made with, once it answers again.
// They are kept in the device's own store until the server has them. A late card is honest: it
// keeps its send time and is marked as printed during the outage; one whose order was finished
// meanwhile, or that the server refuses, is dropped and the till says so (it is never tried
// again under whoever signs in next).
import { waitingOrders } from "../pos/state/orderOutbox";
import { cardOrderText } from "../pos/orders/orderNumbers";
import { ordersApi } from "../pos/orders/ordersApi";
import type { Order } from "../pos/orders/orderTypes";
import { deliverWhenReachable, deviceOutbox } from "../shell/deviceOutbox";
import { isNotFound, messageOf } from "../shell/errorMessage";
import { getTranslator, useLanguageStore } from "../i18n/translation";
import { toastError } from "../shell/providers/toast";
import { isUnreachable } from "../shell/sync/connection";
import type { DeviceStore } from "../shell/sqlStorage";
import type { DispatchLine } from "./kitchenDispatch";
import { kitchenDispatchesApi } from "./kitchenDispatchesApi";
import { useKitchenDispatchStore, type DispatchOrderInfo } from "./useKitchenDispatchStore";

export const WAITING_CARDS_KEY = "kitchen_cards_waiting";

interface WaitingCard {
  id: string;
  lines: DispatchLine[];
  info: DispatchOrderInfo;
  /** When its lines were sent (printed); a card kept by an older page has none. */
  sentAt?: string;
}

const outbox = deviceOutbox<WaitingCard>(WAITING_CARDS_KEY);

export function keepCardForLater(
  id: string,
  lines: DispatchLine[],
  info: DispatchOrderInfo,
): Promise<void> {
  if (lines.length === 0) return Promise.resolve();
  return outbox.keep({ id, lines, info, sentAt: new Date().toISOString() });
}

export const waitingCards = outbox.waiting;

/** Whether the server already holds the card (its create landed, its answer did not). */
async function alreadyWritten(card: WaitingCard): Promise<boolean> {
  if (!card.info.orderId) return false;
  try {
    const cards = await kitchenDispatchesApi.getByOrderId(card.info.orderId);
    return cards.some((c) => c.id === card.id);
  } catch {
    return false;
  }
}

/** Why a late card is not put on the display, as the till says it. */
type Dropped = "completed" | "cancelled" | "refunded" | "removed" | { refused: string };

function tellDropped(card: WaitingCard, why: Dropped, order?: Order) {
  const t = getTranslator(useLanguageStore.getState().language);
  const num = cardOrderText(card.info as { orderId?: string; orderNumber?: string }, order);
  const description =
    typeof why === "object"
      ? t(
          "kds.late.refused",
          "The card printed during the outage for order {{num}} was refused by the data server ({{reason}}). It is not on the kitchen display.",
          { num, reason: why.refused },
        )
      : t(`kds.late.dropped_${why}`, DROPPED_TEXTS[why], { num });
  toastError(t("kds.late.dropped_title", "Kitchen card not shown"), description);
}

const DROPPED_TEXTS: Record<Exclude<Dropped, object>, string> = {
  completed:
    "The card printed during the outage for order {{num}} was not put on the kitchen display: the order was completed meanwhile.",
  cancelled:
    "The card printed during the outage for order {{num}} was not put on the kitchen display: the order was cancelled meanwhile.",
  refunded:
    "The card printed during the outage for order {{num}} was not put on the kitchen display: the order was refunded meanwhile.",
  removed:
    "The card printed during the outage for order {{num}} was not put on the kitchen display: the order was removed meanwhile.",
};

/**
 * Whether the card's order still wants it: "wait" while the server does not answer or the
 * order is still kept on this device, not created yet; why it is dropped once the order was
 * finished or removed meanwhile.
 */
async function orderVerdict(
  card: WaitingCard,
): Promise<{ verdict: "write" | "wait" | Dropped; order?: Order }> {
  const orderId = card.info.orderId;
  if (!orderId) return { verdict: "write" };
  try {
    const order = await ordersApi.getById(orderId);
    const status = order.status as Dropped;
    const closed = status === "completed" || status === "cancelled" || status === "refunded";
    return { verdict: closed ? status : "write", order };
  } catch (error) {
    if (!isNotFound(error)) return { verdict: "wait" };
    return { verdict: waitingOrders().some((o) => o.id === orderId) ? "wait" : "removed" };
  }
}

/** Writes every waiting card once; one that gets no answer again waits for the next call. */
export function deliverWaitingCards(): Promise<void> {
  return outbox.deliverEach(async (card) => {
    const { verdict, order } = await orderVerdict(card);
    if (verdict === "wait") return false;
    if (verdict !== "write") {
      tellDropped(card, verdict, order);
      return true;
    }
    try {
      await useKitchenDispatchStore.getState().createLateDispatch({
        id: card.id,
        lines: card.lines,
        info: card.info,
        sentAt: card.sentAt ?? new Date().toISOString(),
      });
      return true;
    } catch (error) {
      if (await alreadyWritten(card)) return true;
      if (isUnreachable(error) || (error as { isAbort?: unknown })?.isAbort) return false;
      tellDropped(card, { refused: messageOf(error) }, order);
      return true;
    }
  });
}

/**
 * Delivers the kept cards now (those of an earlier page, a reload during an outage), at each
 * sign-in and each time the data server answers again; `first` (the kept orders the cards
 * name) before them.
 */
export function installCardOutbox(first: () => Promise<void> = async () => {}): () => void {
  return deliverWhenReachable(async () => {
    await first().catch((error) => console.error("[Kitchen] Kept orders not delivered:", error));
    await deliverWaitingCards();
  });
}

/** For tests: an empty list, read again from the given device store. */
export function clearWaitingCards(store?: DeviceStore) {
  outbox.reset(store);
}
