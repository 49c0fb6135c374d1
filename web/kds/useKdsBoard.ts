// The kitchen display's live wiring: subscriptions, announcements, the one-second tick and the
// card actions. KdsPage draws what this hands it.
import { useCallback, useEffect, useRef, useState } from "react";
import { ordersApi, type OrderAction } from "../pos/orders/ordersApi";
import { cardOrderText, getDisplayOrderNumber } from "../pos/orders/orderNumbers";
import type { Order } from "../pos/orders/orderTypes";
import { useOrdersStore } from "../pos/orders/useOrdersStore";
import { onRealtimeReconnect } from "../shell/sync/realtimeReconnect";
import { kitchenStationsApi } from "../printing/kitchenStationsApi";
import { useSettingsStore } from "../settings/useSettingsStore";
import { useTranslation } from "../i18n/translation";
import { toast } from "../shell/providers/toast";
import { CHIMES, chime, chimeSoon } from "./chimes";
import type { KitchenDispatch, KitchenDispatchStatus } from "./kitchenDispatch";
import { routeOrderToKitchenPrinters } from "./kitchenRouting";
import { useKitchenDispatchStore } from "./useKitchenDispatchStore";
import { createHighlights, highlight, unhighlight } from "./highlights";
import { endSubscriptions } from "../shell/sync/safeUnsubscribe";
import { usePrintersStore } from "../printing/usePrintersStore";

const HIGHLIGHT_MS = 20_000;

const NEW_TICKET_FAILED = "Audio chime playback failed:";
export const newTicketChime = () => chime(CHIMES.newTicket, NEW_TICKET_FAILED);
const cancelChime = () => chime(CHIMES.cancelled, "Cancel chime failed:");

const hasLiveCard = (orderId: string) =>
  useKitchenDispatchStore.getState().dispatches.some((c) => c.orderId === orderId && !c.archived);

function without(set: ReadonlySet<string>, id: string): Set<string> {
  const next = new Set(set);
  next.delete(id);
  return next;
}

/** A card's order in a message, by the order as this terminal holds it. */
const cardNumberText = (card: KitchenDispatch) =>
  cardOrderText(
    card,
    useOrdersStore.getState().orders.find((o) => o.id === card.orderId),
  );

export function useKdsBoard() {
  const { t } = useTranslation();
  const tRef = useRef(t);
  tRef.current = t;
  const dispatches = useKitchenDispatchStore((s) => s.dispatches);
  const [firstLoad, setFirstLoad] = useState(false);
  const [highlights] = useState(createHighlights);
  const [reprinting, setReprinting] = useState<ReadonlySet<string>>(new Set());
  const [bulkRunning, setBulkRunning] = useState(false);
  const seen = useRef<Set<string> | null>(null);
  if (seen.current === null)
    seen.current = new Set(useKitchenDispatchStore.getState().dispatches.map((c) => c.id));
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());

  const clearHighlight = useCallback((id: string) => unhighlight(highlights, id), [highlights]);

  useEffect(() => {
    let alive = true;
    // The shell's orders subscription keeps the orders store live; this one only reacts to the
    // orders whose cards are on the board, from the event's own copy of the order.
    const stops: Promise<() => void>[] = [];
    stops.push(
      ordersApi.subscribeToOrders((action: OrderAction, order: Order) => {
        const dispatch = useKitchenDispatchStore.getState();
        if (!hasLiveCard(order.id)) return;
        if (action === "delete" || order.status === "cancelled") {
          cancelChime();
          toast({
            title: tRef.current("kds.toast.cancelled_title", "Order #{{num}} Cancelled", {
              num: getDisplayOrderNumber(order),
            }),
            description: tRef.current(
              "kds.toast.cancelled_desc",
              "Its kitchen tickets were removed.",
            ),
            variant: "destructive",
          });
          void dispatch.archiveByOrderId(order.id);
        } else if (order.status === "completed") void dispatch.archiveByOrderId(order.id);
      }),
    );
    setFirstLoad(true);
    void Promise.all([
      useKitchenDispatchStore.getState().syncDispatches(),
      useOrdersStore.getState().syncOrders(),
    ])
      .catch((error) => console.error("Failed initial KDS sync:", error))
      .finally(() => {
        if (!alive) return;
        setFirstLoad(false);
        stops.push(useKitchenDispatchStore.getState().subscribeToDispatches());
        // Cards written while the stream was down come in no event: the full load again.
        stops.push(
          Promise.resolve(
            onRealtimeReconnect(() => {
              if (alive) void useKitchenDispatchStore.getState().syncDispatches();
            }),
          ),
        );
        void usePrintersStore.getState().syncStations();
        stops.push(
          kitchenStationsApi.subscribe(() => {
            if (alive) void usePrintersStore.getState().syncStations();
          }),
        );
      });
    const pending = timers.current;
    return () => {
      alive = false;
      for (const timer of pending) clearTimeout(timer);
      endSubscriptions(stops);
    };
  }, []);

  // Cards the board has not met yet: a new one is announced once.
  useEffect(() => {
    const known = seen.current!;
    const present = new Set(dispatches.map((c) => c.id));
    for (const id of known) if (!present.has(id)) known.delete(id);
    for (const card of dispatches) {
      if (known.has(card.id)) continue;
      known.add(card.id);
      if (card.archived || card.status !== "new") continue;
      chimeSoon(CHIMES.newTicket, NEW_TICKET_FAILED);
      toast({
        title: tRef.current("kds.toast.new_ticket_title", "New Kitchen Ticket"),
        description: tRef.current("kds.toast.new_ticket_desc", "Order #{{num}} dispatched.", {
          num: cardNumberText(card),
        }),
      });
      highlight(highlights, card.id);
      const timer = setTimeout(() => {
        timers.current.delete(timer);
        clearHighlight(card.id);
      }, HIGHLIGHT_MS);
      timers.current.add(timer);
    }
  }, [dispatches, highlights, clearHighlight]);

  const setStatus = (card: KitchenDispatch, status: KitchenDispatchStatus) =>
    useKitchenDispatchStore.getState().setStatus(card.id, status);

  const start = async (card: KitchenDispatch) => {
    clearHighlight(card.id);
    await setStatus(card, "preparing");
    toast({
      title: t("kds.toast.started_title", "Ticket Started"),
      description: t("kds.toast.started_desc", "Card moved to Preparing."),
    });
  };

  const ready = async (card: KitchenDispatch) => {
    clearHighlight(card.id);
    await setStatus(card, "ready");
    if (useSettingsStore.getState().enablePickupSound) newTicketChime();
    toast({
      title: t("kds.toast.ready_title", "Ticket #{{num}} Ready", {
        num: cardNumberText(card),
      }),
      description: t("kds.toast.ready_desc", "Moved to Ready state."),
    });
  };

  const bulkRun = useRef(false);
  const bulk = async (cards: readonly KitchenDispatch[], status: "preparing" | "ready") => {
    if (bulkRun.current) return;
    bulkRun.current = true;
    setBulkRunning(true);
    let moved = 0;
    try {
      for (const card of cards) {
        clearHighlight(card.id);
        try {
          await setStatus(card, status);
          moved += 1;
        } catch (error) {
          console.error("[KDS] bulk status change failed:", error);
        }
      }
    } finally {
      bulkRun.current = false;
      setBulkRunning(false);
    }
    if (status === "ready" && moved > 0 && useSettingsStore.getState().enablePickupSound)
      newTicketChime();
    toast({
      title:
        status === "preparing"
          ? t("kds.bulk_start_done", "{{count}} tickets started", { count: moved })
          : t("kds.bulk_ready_done", "{{count}} tickets marked ready", { count: moved }),
    });
  };

  const recall = async (card: KitchenDispatch) => {
    await setStatus(card, "preparing");
    toast({
      title: t("kds.toast.recalled_title", "Ticket Recalled"),
      description: t("kds.toast.recalled_desc", "Returned to Preparing column."),
    });
  };

  const reprint = async (card: KitchenDispatch, order: Order | undefined) => {
    if (reprinting.has(card.id)) return;
    setReprinting((s) => new Set(s).add(card.id));
    try {
      await routeOrderToKitchenPrinters(
        {
          id: card.id,
          orderNumber: card.orderNumber,
          items: card.items.filter((l) => !l.removed),
          orderType: card.orderType,
          customerName: card.customerName,
          tableName: card.tableName,
          waiterName: card.waiterName,
          note: card.note,
          timestamp: card.timestamp,
          sourceType: card.source,
          status: "pending",
          pagerNumber: order?.pagerNumber,
        },
        usePrintersStore.getState().kitchenPrinters,
      );
      toast({
        title: t("kds.toast.printed_title", "Ticket Printed"),
        description: t(
          "kds.toast.printed_desc",
          "Order #{{num}} kitchen ticket has been reprinted.",
          { num: cardNumberText(card) },
        ),
      });
    } finally {
      setReprinting((s) => without(s, card.id));
    }
  };

  const refresh = () => void useKitchenDispatchStore.getState().syncDispatches();

  return {
    dispatches,
    firstLoad,
    highlights,
    reprinting,
    bulkRunning,
    clearHighlight,
    start,
    ready,
    bulk,
    recall,
    reprint,
    refresh,
  };
}
