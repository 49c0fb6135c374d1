import { afterEach, describe, expect, it, vi } from "vitest";

const answers = vi.hoisted(() => ({ ids: [] as (string | null)[], calls: [] as string[] }));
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

const { clearWaitingCards, deliverWaitingCards, keepCardForLater, waitingCards } =
  await import("./cardOutbox");

afterEach(() => {
  clearWaitingCards();
  answers.calls = [];
});

describe("cards kept while the data server was away", () => {
  it("are written with their own id once it answers; one refused again waits for the next time", async () => {
    const line = { cartId: "a", name: "Soup", quantity: 1 } as never;
    keepCardForLater("card1", [line], { orderId: "o1" });
    keepCardForLater("card1", [line], { orderId: "o1" });
    keepCardForLater("card2", [line], { orderId: "o2" });
    answers.ids = ["card1", null];
    await deliverWaitingCards();
    expect(answers.calls).toEqual(["card1", "card2"]);
    expect(waitingCards().map((c) => c.id)).toEqual(["card2"]);
    answers.ids = ["card2"];
    await deliverWaitingCards();
    expect(waitingCards()).toEqual([]);
  });
});
