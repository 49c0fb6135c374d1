// @vitest-environment jsdom
import { act, cleanup, render, screen, within } from "@testing-library/react";
import { createElement } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Order } from "../pos/orders/orderTypes";
import { installAudioStandIn, type AudioRecord } from "../shell/testing/audioStandIn";

const server = vi.hoisted(() => ({ orders: [] as Partial<Order>[] }));
vi.mock("../pos/orders/ordersApi", () => ({
  ordersApi: { getAll: async () => server.orders, subscribeToOrders: async () => () => {} },
}));

// The app room hands the shared stores' loads to the shell; the page reloads the orders through it.
await import("../app/syncRegistrations");
const { default: QueuePage } = await import("./QueuePage");
const { useOrdersStore, listedOrder } = await import("../pos/orders/useOrdersStore");
const { useSettingsStore } = await import("../settings/useSettingsStore");

const NOW = Date.parse("2026-03-01T12:00:00Z");
const order = (fields: Partial<Order>): Order =>
  listedOrder({
    id: "o1",
    orderNumber: "P-1",
    status: "in_preparation",
    timestamp: new Date(NOW - 60_000),
    queueNumber: "042",
    items: [],
    ...fields,
  } as Order);

let audio: AudioRecord;
const settle = (ms = 10) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));
/** What another terminal's write brings to the store, as the shell's subscription applies it. */
const arrives = (o: Order) =>
  act(() =>
    useOrdersStore.setState((s) => ({ orders: [o, ...s.orders.filter((x) => x.id !== o.id)] })),
  );
const sentences = () => audio.spoken.map((s) => s.text);
const readyColumn = () => within(screen.getByTestId("queue-ready"));

beforeEach(() => {
  vi.useFakeTimers({ now: NOW });
  audio = installAudioStandIn();
  server.orders = [];
  useOrdersStore.setState({ orders: [] });
  useSettingsStore.setState({
    enablePickupSound: true,
    queueAutoRemoveDelay: 5,
    queueDisplayColumns: 3,
  });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("queue board", () => {
  it("announces an order readied in the kitchen: chime at once, the sentence 500 ms later", async () => {
    render(createElement(QueuePage));
    await settle();
    arrives(order({}));
    expect(within(screen.getByTestId("queue-preparing")).getByText("042")).toBeTruthy();

    arrives(order({ status: "ready", queueCalledAt: new Date(Date.now()) }));
    expect(audio.chimes.map((notes) => notes.map((n) => n.frequency))).toEqual([
      [587.33, 698.46, 880],
    ]);
    await settle(490);
    expect(sentences()).toEqual([]);
    await settle(20);
    expect(sentences()).toEqual(["Order number 042 is ready for pickup"]);
    expect(readyColumn().getByText("042")).toBeTruthy();
  });

  it("a second visit announces nothing for orders already ready", async () => {
    server.orders = [order({ status: "ready", queueCalledAt: new Date(NOW - 1000) })];
    const first = render(createElement(QueuePage));
    await settle();
    first.unmount();
    render(createElement(QueuePage));
    await settle(1000);
    expect(audio.chimes).toHaveLength(0);
    expect(sentences()).toEqual([]);
  });

  it("keeps a ready number until hand-over, announces each Call Again, then leaves after the delay", async () => {
    server.orders = [order({ status: "ready", queueCalledAt: new Date(NOW - 60_000) })];
    render(createElement(QueuePage));
    await settle(1000);
    expect(readyColumn().getByText("042")).toBeTruthy();

    for (const count of [1, 2]) {
      arrives(order({ status: "ready", queueCalledAt: new Date(Date.now()), callCount: count }));
      await settle(6000);
      expect(readyColumn().getByText("042")).toBeTruthy();
    }
    expect(sentences()).toEqual([
      "Order number 042 is ready for pickup",
      "Order number 042 is ready for pickup",
    ]);
    arrives(
      order({
        status: "completed",
        queueCalledAt: new Date(Date.now() - 12_000),
        callCount: 2,
        completedAt: new Date(Date.now()).toISOString(),
      }),
    );
    await settle(3000);
    expect(readyColumn().getByText("042")).toBeTruthy();
    await settle(3000);
    expect(readyColumn().queryByText("042")).toBeNull();
  });

  it("with a delay of 0 the tile stays; an order without a queue number shows and stays silent", async () => {
    useSettingsStore.setState({ queueAutoRemoveDelay: 0 });
    render(createElement(QueuePage));
    await settle();
    arrives(order({ status: "ready", queueCalledAt: new Date(Date.now()) }));
    arrives(
      order({
        id: "o2",
        orderNumber: "P-77",
        queueNumber: "",
        status: "ready",
        queueCalledAt: new Date(Date.now()),
      }),
    );
    await settle(60_000);
    expect(readyColumn().getByText("042")).toBeTruthy();
    expect(readyColumn().getByText("P-77")).toBeTruthy();
    expect(sentences()).toEqual(["Order number 042 is ready for pickup"]);
  });

  it("stays silent with the pickup sound off, and shows the clock after the first tick", async () => {
    useSettingsStore.setState({ enablePickupSound: false });
    render(createElement(QueuePage));
    expect(screen.getByTestId("queue-clock").textContent).toBe("--:--:--");
    await settle(1000);
    expect(screen.getByTestId("queue-clock").textContent).toMatch(/^\d\d:\d\d:\d\d$/);
    arrives(order({ status: "ready", queueCalledAt: new Date(Date.now()) }));
    await settle(1000);
    expect(audio.chimes).toHaveLength(0);
    expect(sentences()).toEqual([]);
  });
});
