import { beforeEach, describe, expect, it, vi } from "vitest";

await vi.hoisted(async () =>
  (await import("../../shell/testing/pageStorage")).installPageStorage(),
);

// What the server answers per order: an amount charged, or a refusal with its code.
const server = vi.hoisted(() => ({
  answers: {} as Record<string, number | string>,
  asked: [] as string[],
}));
vi.mock("../orders/ordersApi", () => ({
  ordersApi: {
    payHeld: async ({ orderId }: { orderId: string }) => {
      server.asked.push(orderId);
      const answer = server.answers[orderId];
      if (typeof answer === "string")
        throw Object.assign(new Error(answer), { status: 409, response: { error: answer } });
      return { order: { id: orderId }, amount: answer, table: null };
    },
  },
}));
vi.mock("../checkout/checkout", () => ({ keepListedOrder: () => {} }));

const { payAllHeld, payAllReport } = await import("./payAllHeld");
const { deleteRefusal } = await import("./heldOrders");

const t = (_key: string, fallback?: string, vars?: Record<string, unknown>) =>
  Object.entries(vars ?? {}).reduce(
    (text, [name, value]) => text.split(`{{${name}}}`).join(String(value)),
    fallback ?? "",
  );
const fmt = (n: number) => `${n.toFixed(2)} DA`;
const held = (id: string) => ({ id, orderNumber: `N${id}` });

beforeEach(() => {
  server.answers = {};
  server.asked = [];
});

describe("Pay All reports what happened to each order", () => {
  it.each([
    [
      "every order paid: the sum charged, tips included, not the held totals",
      { a: 22.5, b: 10.1, c: 0.2 },
      { paid: 3, skipped: 0, failed: 0, charged: 32.8 },
      { title: "All held orders paid", description: "3 orders – 32.80 DA", destructive: false },
    ],
    [
      "one paid elsewhere meanwhile is skipped, not counted as charged",
      { a: 12, b: "already_paid" },
      { paid: 1, skipped: 1, failed: 0, charged: 12 },
      {
        title: "All held orders paid",
        description: "1 orders – 12.00 DA · 1 already paid elsewhere, skipped",
        destructive: false,
      },
    ],
    [
      "a failure is named and the report does not say all were paid",
      { a: 5, b: "order_changed", c: "settle_failed" },
      { paid: 1, skipped: 0, failed: 2, charged: 5 },
      {
        title: "Not every held order was paid",
        description: "1 orders – 5.00 DA · 2 could not be paid: #Nb, #Nc",
        destructive: true,
      },
    ],
    [
      "one whose loyalty points are gone is named apart, left held",
      { a: 5, b: "points_unavailable", c: "order_changed" },
      { paid: 1, skipped: 0, failed: 2, charged: 5 },
      {
        title: "Not every held order was paid",
        description:
          "1 orders – 5.00 DA · 1 could not be paid: #Nc · " +
          "1 kept a points discount whose points are gone: #Nb",
        destructive: true,
      },
    ],
  ])("%s", async (_, answers, counts, report) => {
    server.answers = answers;
    const ids = Object.keys(answers);
    const outcome = await payAllHeld(ids.map(held));
    expect(server.asked).toEqual(ids);
    expect(outcome).toMatchObject(counts);
    expect(outcome.results.map((r) => [r.id, r.result])).toEqual(
      ids.map((id) => [
        id,
        typeof answers[id as keyof typeof answers] === "number"
          ? "paid"
          : answers[id as keyof typeof answers] === "already_paid"
            ? "skipped"
            : answers[id as keyof typeof answers] === "points_unavailable"
              ? "points_unavailable"
              : "failed",
      ]),
    );
    expect(payAllReport(outcome, t, fmt)).toEqual(report);
  });
});

describe("Delete & Free says why it did not delete", () => {
  const refusal = (code: string) =>
    Object.assign(new Error("x"), { status: 409, response: { error: code } });
  it.each([
    [refusal("not_empty"), /sent to the kitchen, paid or changed/],
    [refusal("order_not_found"), /no longer exists/],
    [new Error("Failed to fetch"), /Could not delete the order/],
  ])("%s", (error, text) => {
    expect(deleteRefusal(error, t)).toMatch(text);
  });
});
