import { create } from "zustand";
import { persist } from "zustand/middleware";
import { recordDate } from "../shell/recordFields";
import { useOrdersStore } from "../pos/orders/useOrdersStore";
import { genPbRecordId } from "../shell/genPbRecordId";
import type {
  DispatchLine,
  KitchenDispatch,
  KitchenDispatchStatus,
  KitchenDispatchWrite,
} from "./kitchenDispatch";
import { deferredStorage } from "../shell/deferredStorage";
import { kitchenDispatchesApi } from "./kitchenDispatchesApi";
import {
  holdsLiveLine,
  ROLL_UP_FINAL_STATUSES,
  rollUpTarget,
  strikeOut,
} from "./kitchenDispatchRules";

export const KITCHEN_DISPATCH_STORAGE_KEY = "kitchen-dispatch-storage";
const KEPT_CARDS = 200;
/** The kept copy only serves a reload, which fetches the cards again anyway. */
const KEEP_EVERY_MS = 5000;

/** The order a card belongs to, as the till or the kiosk knows it when sending. */
export type DispatchOrderInfo = Partial<
  Pick<
    KitchenDispatch,
    "orderType" | "tableName" | "customerName" | "waiterName" | "note" | "source"
  >
> & { orderId?: string | null; orderNumber?: string | null };

export interface KitchenDispatchState {
  /** In arrival order: an update replaces a card where it stands, a new one is appended. */
  dispatches: KitchenDispatch[];
  isLoading: boolean;
  syncDispatches: () => Promise<void>;
  subscribeToDispatches: () => Promise<() => void>;
  createDispatch: (
    lines: DispatchLine[] | null | undefined,
    info: DispatchOrderInfo,
    id?: string,
  ) => Promise<string | null>;
  /**
   * A card printed while the data server was away, written with its send time and marked so;
   * the only create that throws, so its keeper can tell a refusal from no answer.
   */
  createLateDispatch: (card: {
    id: string;
    lines: DispatchLine[];
    info: DispatchOrderInfo;
    sentAt: string;
  }) => Promise<void>;
  setStatus: (id: string, status: KitchenDispatchStatus) => Promise<void>;
  rollUpOrderStatus: (orderId: string | null | undefined) => void;
  markItemsRemoved: (
    orderId: string | null | undefined,
    cartId: string,
    quantity?: number,
  ) => Promise<void>;
  /** The only action that throws: when the order's own status cannot be written. */
  rollbackToPreparing: (orderId: string | null | undefined) => Promise<void>;
  archive: (id: string) => Promise<void>;
  archiveByOrderId: (orderId: string | null | undefined) => Promise<void>;
}

export function upserted(list: KitchenDispatch[], card: KitchenDispatch): KitchenDispatch[] {
  const at = list.findIndex((c) => c.id === card.id);
  if (at < 0) return [...list, card];
  const next = list.slice();
  next[at] = card;
  return next;
}

/** "DSP-", the send time in milliseconds, "-" and six characters of a-z and 0-9. */
export function newDispatchBatchId(now: number = Date.now()): string {
  return `DSP-${now}-${genPbRecordId().slice(0, 6)}`;
}

function withoutRemovalMarks(line: DispatchLine): DispatchLine {
  const copy = { ...line };
  delete copy.removed;
  delete copy.removedAt;
  return copy;
}

/** A new card of these lines for the order, sent now. */
function newCard(
  lines: DispatchLine[],
  info: DispatchOrderInfo,
  id?: string,
): KitchenDispatchWrite {
  return {
    ...(id ? { id } : {}),
    dispatchBatchId: newDispatchBatchId(),
    orderId: info.orderId ?? undefined,
    orderNumber: info.orderNumber ?? undefined,
    orderType: info.orderType,
    tableName: info.tableName,
    customerName: info.customerName,
    waiterName: info.waiterName,
    note: info.note,
    items: lines.map(withoutRemovalMarks),
    status: "new",
    source: info.source || "POS",
    archived: false,
    timestamp: new Date(),
  };
}

export const useKitchenDispatchStore = create<KitchenDispatchState>()(
  persist(
    (set, get) => {
      const patchLocal = (id: string, patch: Partial<KitchenDispatch>) =>
        set((s) => ({
          dispatches: s.dispatches.map((c) => (c.id === id ? { ...c, ...patch } : c)),
        }));
      const upsertAll = (cards: KitchenDispatch[]) =>
        set((s) => ({ dispatches: cards.reduce(upserted, s.dispatches) }));
      const liveCardsOf = (orderId: string) =>
        get().dispatches.filter((c) => c.orderId === orderId && !c.archived);

      return {
        dispatches: [],
        isLoading: false,

        async syncDispatches() {
          set({ isLoading: true });
          try {
            set({ dispatches: await kitchenDispatchesApi.getActive() });
          } catch (error) {
            console.error("[KitchenDispatch] syncDispatches failed:", error);
          } finally {
            set({ isLoading: false });
          }
        },

        subscribeToDispatches() {
          return kitchenDispatchesApi.subscribe((action, card) => {
            if (action === "delete")
              set((s) => ({ dispatches: s.dispatches.filter((c) => c.id !== card.id) }));
            else set((s) => ({ dispatches: upserted(s.dispatches, card) }));
          });
        },

        async createDispatch(lines, info, id) {
          if (!lines || lines.length === 0) return null;
          try {
            const card = await kitchenDispatchesApi.create(newCard(lines, info, id));
            set((s) => ({ dispatches: upserted(s.dispatches, card) }));
            return card.id;
          } catch (error) {
            console.error("[KitchenDispatch] createDispatch failed:", error);
            return null;
          }
        },

        async createLateDispatch({ id, lines, info, sentAt }) {
          const card = await kitchenDispatchesApi.create({
            ...newCard(lines, info, id),
            timestamp: sentAt,
            printedOffline: true,
          });
          set((s) => ({ dispatches: upserted(s.dispatches, card) }));
        },

        async setStatus(id, status) {
          const orderId = get().dispatches.find((c) => c.id === id)?.orderId;
          patchLocal(id, { status });
          try {
            await kitchenDispatchesApi.update(id, { status });
          } catch (error) {
            console.error("[KitchenDispatch] setStatus failed:", error);
            void get().syncDispatches();
          }
          if (orderId) get().rollUpOrderStatus(orderId);
        },

        rollUpOrderStatus(orderId) {
          if (!orderId) return;
          const cards = liveCardsOf(orderId);
          if (cards.length === 0) return;
          const orders = useOrdersStore.getState();
          const order = orders.orders.find((o) => o.id === orderId);
          if (!order || ROLL_UP_FINAL_STATUSES.includes(order.status)) return;
          const target = rollUpTarget(cards.map((c) => c.status));
          if (target === order.status) return;
          orders
            .updateOrderStatus(orderId, target)
            .catch((error) =>
              console.error("[KitchenDispatch] rollUpOrderStatus update failed:", error),
            );
        },

        async markItemsRemoved(orderId, cartId, quantity) {
          if (!orderId) return;
          if (!liveCardsOf(orderId).some((c) => holdsLiveLine(c, cartId))) {
            try {
              upsertAll(await kitchenDispatchesApi.getByOrderId(orderId));
            } catch (error) {
              console.error("[KitchenDispatch] markItemsRemoved: backend fetch failed:", error);
            }
          }
          const holders = liveCardsOf(orderId).filter((c) => holdsLiveLine(c, cartId));
          if (holders.length === 0) return;
          const struck = strikeOut(holders, cartId, quantity, new Date().toISOString());
          for (const card of struck) {
            patchLocal(card.id, {
              items: card.items,
              ...(card.archived ? { archived: true } : {}),
            });
            try {
              await kitchenDispatchesApi.update(card.id, {
                items: card.items,
                ...(card.archived ? { archived: true } : {}),
              });
            } catch (error) {
              console.error("[KitchenDispatch] markItemsRemoved failed:", error);
            }
          }
          get().rollUpOrderStatus(orderId);
        },

        async rollbackToPreparing(orderId) {
          if (!orderId) return;
          let fetched: KitchenDispatch[] = [];
          try {
            fetched = await kitchenDispatchesApi.getByOrderId(orderId);
            upsertAll(fetched);
          } catch (error) {
            console.error("[KitchenDispatch] rollbackToPreparing: card fetch failed:", error);
          }
          for (const card of fetched) {
            if (card.archived || (card.status !== "ready" && card.status !== "completed")) continue;
            patchLocal(card.id, { status: "preparing" });
            try {
              await kitchenDispatchesApi.update(card.id, { status: "preparing" });
            } catch (error) {
              console.error("[KitchenDispatch] rollbackToPreparing: card update failed:", error);
            }
          }
          await useOrdersStore.getState().updateOrderStatus(orderId, "in_preparation");
        },

        async archive(id) {
          patchLocal(id, { archived: true });
          try {
            await kitchenDispatchesApi.update(id, { archived: true });
          } catch (error) {
            console.error("[KitchenDispatch] archive failed:", error);
          }
        },

        async archiveByOrderId(orderId) {
          if (!orderId) return;
          for (const card of liveCardsOf(orderId)) await get().archive(card.id);
        },
      };
    },
    {
      name: KITCHEN_DISPATCH_STORAGE_KEY,
      storage: deferredStorage("[KitchenDispatch]", KEEP_EVERY_MS),
      // The newest cards: the store carries them across page changes within one run.
      partialize: (state) => ({ dispatches: state.dispatches.slice(-KEPT_CARDS) }),
      // Dates come back from storage as texts.
      merge: (persisted, current) => ({
        ...current,
        dispatches: (
          (persisted as { dispatches?: KitchenDispatch[] } | undefined)?.dispatches ??
          current.dispatches
        ).map((c) => ({ ...c, timestamp: recordDate(c.timestamp) ?? new Date(NaN) })),
      }),
    },
  ),
);
