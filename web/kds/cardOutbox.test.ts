import { afterEach, describe, expect, it, vi } from "vitest";
import { memoryDeviceStore } from "../shell/testing/memoryDeviceStore";

const answers = vi.hoisted(() => ({
  ids: [] as (string | null)[],
  calls: [] as string[],
  onServer: [] as string[],
}));
vi.mock("./useKitchenDispatchStore", () => ({
  useKitchenDispatchStore: {
    getState: () => ({
      createDispatch: async (_lines: unknown[], _info: unknown, id: string) => {
        answers.calls.push(id);
        return answers.ids.shift() ?? null;
      },
    }),
  },
}));
vi.mock("./kitchenDispatchesApi", () => ({
  kitchenDispatchesApi: {
    getByOrderId: async () => answers.onServer.map((id) => ({ id })),
  },
}));

const {
  clearWaitingCards,
  deliverWaitingCards,
  keepCardForLater,
  waitingCards,
  WAITING_CARDS_KEY,
} = await import("./cardOutbox");

const deviceStore = memoryDeviceStore;

const line = { cartId: "a", name: "Soup", quantity: 1 } as never;

afterEach(() => {
  clearWaitingCards(deviceStore());
  Object.assign(answers, { ids: [], calls: [], onServer: [] });
});

describe("cards kept while the data server was away", () => {
  it("are written with their own id once it answers; one refused again waits for the next time", async () => {
    clearWaitingCards(deviceStore());
    await keepCardForLater("card1", [line], { orderId: "o1" });
    await keepCardForLater("card1", [line], { orderId: "o1" });
    await keepCardForLater("card2", [line], { orderId: "o2" });
    answers.ids = ["card1", null];
    await deliverWaitingCards();
    expect(answers.calls).toEqual(["card1", "card2"]);
    expect(waitingCards().map((c) => c.id)).toEqual(["card2"]);
    answers.ids = ["card2"];
    await deliverWaitingCards();
    expect(waitingCards()).toEqual([]);
  });

  it("outlive a reload of the page until the server has them", async () => {
    const device = deviceStore();
    clearWaitingCards(device);
    await keepCardForLater("card1", [line], { orderId: "o1", orderNumber: "0007" });
    // The page reloads during the outage: its memory is gone, the device's table is not.
    clearWaitingCards(device);
    expect(waitingCards()).toEqual([]);
    await keepCardForLater("card2", [line], { orderId: "o2" });
    expect(waitingCards().map((c) => c.id)).toEqual(["card1", "card2"]);

    clearWaitingCards(device);
    answers.ids = ["card1", "card2"];
    await deliverWaitingCards();
    expect(answers.calls).toEqual(["card1", "card2"]);
    expect(device.rows.has(WAITING_CARDS_KEY)).toBe(false);
    clearWaitingCards(device);
    await deliverWaitingCards();
    expect(answers.calls).toHaveLength(2);
  });

  it("leaves out a card the server already holds, whose create landed without an answer", async () => {
    const device = deviceStore();
    clearWaitingCards(device);
    await keepCardForLater("card1", [line], { orderId: "o1" });
    await keepCardForLater("card2", [line], { orderId: "o1" });
    answers.onServer = ["card1"];
    await deliverWaitingCards();
    expect(waitingCards().map((c) => c.id)).toEqual(["card2"]);
    expect(JSON.parse(device.rows.get(WAITING_CARDS_KEY) ?? "[]")).toMatchObject([{ id: "card2" }]);
  });
});
