import { describe, expect, it, vi } from "vitest";
import type { StatementOrder } from "../../pos/orders/ordersApi";
import type { Payment } from "../../pos/payment/paymentsApi";
import {
  feedHasMore,
  newSource,
  sourcesFor,
  takeFromFeed,
  type ActivityItem,
} from "./activityFeed";
import { cached, cacheKey, dropCustomer } from "./historyCache";
import { collectForExport, historyCsvName } from "./historyExport";
import { buildLedger } from "./ledger";

const at = (minute: number) => new Date(2026, 2, 5, 12, minute);
const item = (kind: ActivityItem["kind"], id: string, minute: number): ActivityItem => ({
  id: `${kind}:${id}`,
  kind,
  date: at(minute),
  amount: 1,
  badge: "",
  raw: {},
});
/** A fake source of `count` items, one a minute going back, failing on the pages listed. */
function source(kind: ActivityItem["kind"], count: number, failOn: number[] = []) {
  const all = Array.from({ length: count }, (_, i) =>
    item(kind, String(i).padStart(3, "0"), 1000 - i),
  );
  const fetchPage = vi.fn(async (page: number) => {
    if (failOn.includes(page)) throw new Error("down");
    return all.slice((page - 1) * 25, page * 25);
  });
  return { s: newSource(kind, fetchPage), fetchPage };
}

describe("the merged feed", () => {
  it("puts loyalty, then the order, then the payment on equal times", async () => {
    const sources = [
      newSource("payments", async () => [item("payment", "a", 5)]),
      newSource("orders", async () => [item("order", "b", 5)]),
      newSource("loyalty", async () => [item("loyalty", "c", 5)]),
    ];
    expect((await takeFromFeed(sources, 25)).map((i) => i.kind)).toEqual([
      "loyalty",
      "order",
      "payment",
    ]);
  });

  it("shows 25 of 30 orders, then the other 5 and the end", async () => {
    const orders = source("order", 30);
    const payments = source("payment", 0);
    const sources = [orders.s, payments.s];
    expect(await takeFromFeed(sources, 25)).toHaveLength(25);
    expect(feedHasMore(sources)).toBe(true);
    expect(await takeFromFeed(sources, 25)).toHaveLength(5);
    expect(feedHasMore(sources)).toBe(false);
    expect(orders.fetchPage).toHaveBeenCalledTimes(2);
  });

  it("keeps a source's first page when its second fails, and marks it", async () => {
    const orders = source("order", 40, [2]);
    const first = await takeFromFeed([orders.s], 25);
    const rest = await takeFromFeed([orders.s], 25);
    expect(first).toHaveLength(25);
    expect(rest).toHaveLength(0);
    expect(orders.s.error).toBe("down");
  });

  it.each([
    ["payments", "orders_unpaid", false, [{ key: "orders", paymentStatus: "unpaid" }]],
    ["loyalty", "all", true, []],
    ["all", "all", true, [{ key: "orders" }, { key: "payments" }]],
    [
      "loyalty",
      "adjust",
      false,
      [{ key: "loyalty", loyaltyTypes: ["manual_adjust", "refund_adjust"] }],
    ],
  ] as const)("tab %s chip %s filtered %s reads %j", (tab, chip, filtered, plan) => {
    expect(sourcesFor(tab, chip, filtered)).toEqual(plan);
  });
});

describe("the ledger", () => {
  const order = (
    id: string,
    minute: number,
    total: number,
    status = "completed",
    tip = 0,
  ): StatementOrder => ({
    id,
    orderNumber: id,
    timestamp: at(minute),
    total,
    tip,
    status,
    paymentStatus: "",
    isTermPayment: true,
    note: "",
  });
  const payment = (id: string, minute: number, amount: number, orderId = ""): Payment => ({
    id,
    orderId,
    customerId: "c",
    amount,
    method: "cash",
    status: "completed",
    reference: "",
    notes: "",
    createdAt: at(minute),
    updatedAt: undefined,
    balance: 0,
  });

  it("runs from the opening balance: an order of 80 with 30 paid, then a standalone 50", () => {
    const { rows, stats } = buildLedger(
      100,
      [order("o1", 1, 80)],
      [payment("p1", 2, 30, "o1"), payment("p2", 3, 50)],
    );
    expect(rows.map((r) => [r.type, r.balance])).toEqual([
      ["merged", 150],
      ["payment", 100],
    ]);
    expect(stats).toEqual({ totalOrders: 80, totalPaid: 80, balance: 100 });
  });

  it("charges the tip with the total; a cancelled order's payment counts paid but moves nothing", () => {
    const { rows, stats } = buildLedger(
      0,
      [order("o1", 1, 40, "cancelled"), order("o2", 2, 20, "completed", 2.5)],
      [payment("p1", 1, 40, "o1")],
    );
    expect(rows.map((r) => r.balance)).toEqual([0, 22.5]);
    expect(stats).toEqual({ totalOrders: 22.5, totalPaid: 40, balance: 22.5 });
  });

  it("sums to what the server keeps: term rests, overpayments, refunds and loose payments", () => {
    const sale = (id: string, minute: number, total: number, fields: object) => ({
      ...order(id, minute, total),
      ...fields,
    });
    const { rows, stats } = buildLedger(
      10,
      [
        sale("term", 1, 40, {}),
        sale("paid", 2, 20, { isTermPayment: false }),
        sale("over", 3, 2.5, { isTermPayment: false }),
        sale("open", 4, 30, { isTermPayment: false }),
        sale("back", 5, 30, { status: "refunded", paymentStatus: "refunded" }),
      ],
      [
        payment("p1", 1, 15, "term"),
        payment("p2", 2, 20, "paid"),
        payment("p3", 3, 5, "over"),
        payment("p4", 6, 5),
      ],
    );
    // 10 + (40 - 15) - (5 - 2.5) - 5: the open walk-in rest and the refunded sale stay off.
    expect(rows.map((r) => r.balance)).toEqual([35, 35, 32.5, 32.5, 32.5, 27.5]);
    expect(stats.balance).toBe(27.5);
  });
});

describe("history cache and export", () => {
  it("shares a request in flight, keeps a value a minute and forgets a customer's keys", async () => {
    let now = 0;
    const load = vi.fn(async () => 7);
    const key = cacheKey("cust1", "pstats", 0, 0, "all");
    expect(key).toBe("cust1::pstats::0::0::all");
    await Promise.all([cached(key, load, () => now), cached(key, load, () => now)]);
    now = 59_999;
    await cached(key, load, () => now);
    expect(load).toHaveBeenCalledTimes(1);
    dropCustomer("cust1");
    await cached(key, load, () => now);
    expect(load).toHaveBeenCalledTimes(2);
  });

  it("stops at 20,000 rows and names the file after the customer", async () => {
    const many = {
      fetchPage: async (_page: number, perPage: number) => ({
        items: Array.from({ length: perPage }, (_, i) => item("order", String(i), 0)),
        totalItems: 50_000,
      }),
    };
    const { items, truncated } = await collectForExport([many]);
    expect([items.length, truncated]).toEqual([20_000, true]);
    expect(historyCsvName("payments", "Blue Door & Co", new Date(2026, 2, 5))).toBe(
      "financial-payments-Blue-Door-Co-20260305.csv",
    );
  });
});
