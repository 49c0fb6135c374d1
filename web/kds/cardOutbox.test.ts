import { afterEach, describe, expect, it, vi } from "vitest";
import { memoryDeviceStore } from "../shell/testing/memoryDeviceStore";

// The data server as far as a late card reaches it: the cards it takes, its orders' statuses.
const answers = vi.hoisted(() => ({
  /** Each create's failure in turn (null: written). */
  failures: [] as (unknown | null)[],
  calls: [] as { id: string; sentAt: string }[],
  onServer: [] as string[],
  orders: {} as Record<string, string>,
  keptOrders: [] as string[],
  toasts: [] as string[],
}));
vi.mock("./useKitchenDispatchStore", () => ({
  useKitchenDispatchStore: {
    getState: () => ({
      createLateDispatch: async (card: { id: string; sentAt: string }) => {
        answers.calls.push({ id: card.id, sentAt: card.sentAt });
        const failure = answers.failures.shift() ?? null;
        if (failure) throw failure;
      },
    }),
  },
}));
vi.mock("./kitchenDispatchesApi", () => ({
  kitchenDispatchesApi: {
    getByOrderId: async () => answers.onServer.map((id) => ({ id })),
  },
}));
vi.mock("../pos/orders/ordersApi", () => ({
  ordersApi: {
    getById: async (id: string) => {
      const status = answers.orders[id];
      if (status === undefined) throw Object.assign(new Error("missing"), { status: 404 });
      if (status === "unreachable") throw Object.assign(new Error("down"), { status: 0 });
      return { id, status };
    },
  },
}));
vi.mock("../pos/state/orderOutbox", () => ({
  waitingOrders: () => answers.keptOrders.map((id) => ({ id })),
}));
vi.mock("../shell/providers/toast", () => ({
  toastError: (title: string, description: string) =>
    void answers.toasts.push(`${title}: ${description}`),
}));

const {
  clearWaitingCards,
  deliverWaitingCards,
  keepCardForLater,
  waitingCards,
  WAITING_CARDS_KEY,
} = await import("./cardOutbox");

const line = { cartId: "a", name: "Soup", quantity: 1 } as never;
const noAnswer = Object.assign(new Error("down"), { status: 0 });

afterEach(() => {
  vi.useRealTimers();
  clearWaitingCards(memoryDeviceStore());
  Object.assign(answers, {
    failures: [],
    calls: [],
    onServer: [],
    orders: {},
    keptOrders: [],
    toasts: [],
  });
});

describe("cards kept while the data server was away", () => {
  it("are written with their own id and send time once it answers; one without an answer waits", async () => {
    vi.useFakeTimers({ now: new Date("2026-03-05T12:00:00Z"), toFake: ["Date"] });
    clearWaitingCards(memoryDeviceStore());
    answers.orders = { o1: "sent_to_kitchen", o2: "pending" };
    await keepCardForLater("card1", [line], { orderId: "o1" });
    await keepCardForLater("card1", [line], { orderId: "o1" });
    vi.setSystemTime(new Date("2026-03-05T12:01:00Z"));
    await keepCardForLater("card2", [line], { orderId: "o2" });
    vi.setSystemTime(new Date("2026-03-05T12:30:00Z"));
    answers.failures = [null, noAnswer];
    await deliverWaitingCards();
    expect(answers.calls).toEqual([
      { id: "card1", sentAt: "2026-03-05T12:00:00.000Z" },
      { id: "card2", sentAt: "2026-03-05T12:01:00.000Z" },
    ]);
    expect(waitingCards().map((c) => c.id)).toEqual(["card2"]);
    await deliverWaitingCards();
    expect(waitingCards()).toEqual([]);
    expect(answers.toasts).toEqual([]);
  });

  it("outlive a reload of the page until the server has them", async () => {
    const device = memoryDeviceStore();
    clearWaitingCards(device);
    answers.orders = { o1: "pending", o2: "pending" };
    await keepCardForLater("card1", [line], { orderId: "o1", orderNumber: "0007" });
    // The page reloads during the outage: its memory is gone, the device's table is not.
    clearWaitingCards(device);
    expect(waitingCards()).toEqual([]);
    await keepCardForLater("card2", [line], { orderId: "o2" });
    expect(waitingCards().map((c) => c.id)).toEqual(["card1", "card2"]);

    clearWaitingCards(device);
    await deliverWaitingCards();
    expect(answers.calls.map((c) => c.id)).toEqual(["card1", "card2"]);
    expect(device.rows.has(WAITING_CARDS_KEY)).toBe(false);
    clearWaitingCards(device);
    await deliverWaitingCards();
    expect(answers.calls).toHaveLength(2);
  });

  it("leaves out a card the server already holds, whose create landed without an answer", async () => {
    const device = memoryDeviceStore();
    clearWaitingCards(device);
    answers.orders = { o1: "pending" };
    await keepCardForLater("card1", [line], { orderId: "o1" });
    await keepCardForLater("card2", [line], { orderId: "o1" });
    answers.onServer = ["card1"];
    answers.failures = [noAnswer, noAnswer];
    await deliverWaitingCards();
    expect(waitingCards().map((c) => c.id)).toEqual(["card2"]);
    expect(JSON.parse(device.rows.get(WAITING_CARDS_KEY) ?? "[]")).toMatchObject([{ id: "card2" }]);
  });

  it.each([
    ["completed", "the order was completed meanwhile"],
    ["cancelled", "the order was cancelled meanwhile"],
    ["refunded", "the order was refunded meanwhile"],
    [undefined, "the order was removed meanwhile"],
  ])("are dropped with a word when their order is %s", async (status, word) => {
    clearWaitingCards(memoryDeviceStore());
    if (status) answers.orders = { o1: status };
    await keepCardForLater("card1", [line], { orderId: "o1", orderNumber: "OFFLINE 0001" });
    await deliverWaitingCards();
    expect(answers.calls).toEqual([]);
    expect(waitingCards()).toEqual([]);
    expect(answers.toasts).toEqual([
      `Kitchen card not shown: The card printed during the outage for order OFFLINE 0001 was not put on the kitchen display: ${word}.`,
    ]);
  });

  it("wait for an order still kept on this device, or a server that does not answer", async () => {
    clearWaitingCards(memoryDeviceStore());
    answers.keptOrders = ["o1"];
    answers.orders = { o2: "unreachable" };
    await keepCardForLater("card1", [line], { orderId: "o1" });
    await keepCardForLater("card2", [line], { orderId: "o2" });
    await deliverWaitingCards();
    expect([answers.calls, waitingCards().length, answers.toasts]).toEqual([[], 2, []]);
  });

  it("one the server refuses is dropped with its reason, never tried again under another member", async () => {
    clearWaitingCards(memoryDeviceStore());
    answers.orders = { o1: "pending" };
    await keepCardForLater("card1", [line], { orderId: "o1", orderNumber: "0042" });
    answers.failures = [
      Object.assign(new Error("Only members who may send to the kitchen."), { status: 403 }),
    ];
    await deliverWaitingCards();
    await deliverWaitingCards();
    expect(answers.calls).toHaveLength(1);
    expect(waitingCards()).toEqual([]);
    expect(answers.toasts).toEqual([
      "Kitchen card not shown: The card printed during the outage for order 0042 was refused by the data server (Only members who may send to the kitchen.). It is not on the kitchen display.",
    ]);
  });
});
