// @vitest-environment jsdom
import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Order } from "../pos/orders/orderTypes";
import { installAudioStandIn, type AudioRecord } from "../shell/testing/audioStandIn";
import type { KitchenDispatch } from "./kitchenDispatch";

// A data server behind the APIs the board reads: cards, orders and their realtime events.
const server = vi.hoisted(() => ({
  cards: [] as KitchenDispatch[],
  orders: [] as Partial<Order>[],
  orderListeners: [] as ((action: string, order: Partial<Order>) => void)[],
  cardListener: null as null | ((action: string, card: KitchenDispatch) => void),
}));
vi.mock("./kitchenDispatchesApi", () => ({
  kitchenDispatchesApi: {
    getActive: async () => server.cards.filter((c) => !c.archived),
    update: async (id: string, patch: Partial<KitchenDispatch>) => {
      const card = server.cards.find((c) => c.id === id)!;
      Object.assign(card, patch);
      return card;
    },
    subscribe: async (cb: (action: string, card: KitchenDispatch) => void) => {
      server.cardListener = cb;
      return () => (server.cardListener = null);
    },
  },
}));
vi.mock("../pos/orders/ordersApi", async (actual) => {
  const { checkedUpdate } = await actual<typeof import("../pos/orders/ordersApi")>();
  const update = async (id: string, patch: object) =>
    ({ ...server.orders.find((o) => o.id === id), ...patch }) as Order;
  const getById = async (id: string) => server.orders.find((o) => o.id === id) as Order;
  return {
    ordersApi: {
      getAll: async () => server.orders,
      update,
      updateIfUnchanged: checkedUpdate(update, getById),
      subscribeToOrders: async (cb: (action: string, order: Partial<Order>) => void) => {
        server.orderListeners.push(cb);
        return () => (server.orderListeners = server.orderListeners.filter((l) => l !== cb));
      },
    },
  };
});
vi.mock("../printing/kitchenStationsApi", () => ({
  kitchenStationsApi: { getAll: async () => [], subscribe: async () => () => {} },
}));
const toasts = vi.hoisted(() => [] as { title: string; variant?: string }[]);
vi.mock("../shell/providers/toast", () => ({
  toast: (t: { title: string; variant?: string }) => toasts.push(t),
}));

const { useKdsBoard } = await import("./useKdsBoard");
const { useKitchenDispatchStore } = await import("./useKitchenDispatchStore");

const card = (id: string, orderId: string): KitchenDispatch => ({
  id,
  dispatchBatchId: "b",
  orderId,
  orderNumber: `N-${id}`,
  status: "new",
  items: [{ name: "Soup", quantity: 1 }],
  archived: false,
  timestamp: new Date(),
});

let audio: AudioRecord;
const settle = () => act(async () => void (await vi.advanceTimersByTimeAsync(10)));

beforeEach(() => {
  vi.useFakeTimers();
  audio = installAudioStandIn();
  toasts.length = 0;
  server.orderListeners = [];
  server.cards = [card("c1", "o1"), card("c2", "o1"), card("c3", "o2")];
  server.orders = [
    { id: "o1", orderNumber: "A1", status: "sent_to_kitchen", items: [] },
    { id: "o2", orderNumber: "A2", status: "sent_to_kitchen", items: [] },
  ];
  useKitchenDispatchStore.setState({ dispatches: [] });
});
afterEach(() => vi.useRealTimers());

const emitOrder = (action: string, order: Partial<Order>) =>
  act(async () => {
    for (const listener of server.orderListeners) listener(action, { items: [], ...order });
    await vi.advanceTimersByTimeAsync(10);
  });

describe("the kitchen board", () => {
  it("announces the first load's new cards once each, with one chime for the batch; a second visit announces nothing", async () => {
    const first = renderHook(() => useKdsBoard());
    await settle();
    expect(toasts.map((t) => t.title)).toEqual(Array(3).fill("New Kitchen Ticket"));
    expect(audio.chimes).toHaveLength(1);
    expect([...first.result.current.highlights.getState().ids].sort()).toEqual(["c1", "c2", "c3"]);
    await act(async () => void (await vi.advanceTimersByTimeAsync(20_000)));
    expect(first.result.current.highlights.getState().ids.size).toBe(0);
    first.unmount();
    await settle();
    expect(server.orderListeners).toEqual([]);

    const second = renderHook(() => useKdsBoard());
    await settle();
    expect(toasts).toHaveLength(3);
    await act(async () => server.cardListener!("create", card("c4", "o2")));
    await settle();
    expect(toasts).toHaveLength(4);
    expect(audio.chimes).toHaveLength(2);
    expect(second.result.current.highlights.getState().ids.has("c4")).toBe(true);
    second.unmount();
  });

  it("a cancelled order gives one cancel chime and one toast and takes all its cards off", async () => {
    const board = renderHook(() => useKdsBoard());
    await settle();
    toasts.length = 0;
    audio.chimes.length = 0;
    await emitOrder("update", { id: "o1", orderNumber: "A1", status: "cancelled" });
    expect(toasts).toEqual([
      expect.objectContaining({ title: "Order #A1 Cancelled", variant: "destructive" }),
    ]);
    expect(audio.chimes.map((notes) => notes[0].wave)).toEqual(["sawtooth"]);
    const live = board.result.current.dispatches.filter((c) => !c.archived).map((c) => c.id);
    expect(live).toEqual(["c3"]);
    await emitOrder("update", { id: "o1", orderNumber: "A1", status: "cancelled" });
    expect(toasts).toHaveLength(1);
    board.unmount();
  });

  it("a completed or deleted order's cards leave; only the deletion sounds", async () => {
    const board = renderHook(() => useKdsBoard());
    await settle();
    audio.chimes.length = 0;
    toasts.length = 0;
    await emitOrder("update", { id: "o1", status: "completed" });
    expect([audio.chimes.length, toasts.length]).toEqual([0, 0]);
    await emitOrder("delete", { id: "o2", orderNumber: "A2", status: "sent_to_kitchen" });
    expect(toasts.map((t) => t.title)).toEqual(["Order #A2 Cancelled"]);
    expect(board.result.current.dispatches.every((c) => c.archived)).toBe(true);
    board.unmount();
  });

  it("Mark All Ready moves every card given, with one chime and a count toast", async () => {
    const board = renderHook(() => useKdsBoard());
    await settle();
    audio.chimes.length = 0;
    toasts.length = 0;
    const cards = board.result.current.dispatches;
    await act(() => board.result.current.bulk(cards, "ready"));
    expect(server.cards.map((c) => c.status)).toEqual(["ready", "ready", "ready"]);
    expect(audio.chimes).toHaveLength(1);
    expect(toasts.map((t) => t.title)).toEqual(["3 tickets marked ready"]);
    board.unmount();
  });
});
