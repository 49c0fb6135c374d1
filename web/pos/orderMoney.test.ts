import { afterEach, describe, expect, it, vi } from "vitest";
import { describeInZones } from "../shell/testing/timeZones";
import {
  cachedBundle,
  getOwnerAnalyticsCacheGeneration,
  invalidateOwnerAnalyticsCache,
} from "./analyticsCache";
import { collected, computePendingMetrics, pending, type MoneyOrder } from "./orderMoney";

describeInZones("order money", () => {
  it.each<[string, MoneyOrder, number, number]>([
    ["paid, nothing recorded", { paymentStatus: "paid", total: 40, amountPaid: 0 }, 40, 0],
    ["paid with change kept", { paymentStatus: "paid", total: 40, amountPaid: 45 }, 45, 0],
    ["partial", { paymentStatus: "partial", total: 50, amountPaid: 20 }, 20, 30],
    [
      "overpaid but not marked paid",
      { paymentStatus: "partial", total: 50, amountPaid: 60 },
      50,
      0,
    ],
    ["cancelled", { status: "cancelled", paymentStatus: "paid", total: 50, amountPaid: 50 }, 0, 0],
    ["refunded payment", { paymentStatus: "refunded", total: 50, amountPaid: 50 }, 0, 0],
    ["no figures", {}, 0, 0],
  ])("%s: collected %d, pending %d", (_name, order, c, p) => {
    expect(collected(order)).toBe(c);
    expect(pending(order)).toBe(p);
  });

  it("sums the metrics with a rounding threshold", () => {
    const metrics = computePendingMetrics([
      { paymentStatus: "partial", total: 50, amountPaid: 20 },
      { paymentMethod: "term", paymentStatus: "unpaid", total: 80 },
      { status: "cancelled", total: 15 },
      { paymentStatus: "partial", total: 10.00005, amountPaid: 10 },
    ]);
    expect(metrics).toMatchObject({
      pendingOrders: 2,
      partialOrders: 1,
      partialRemaining: 30,
      outstandingCredit: 80,
      paidOrders: 1,
      totalOrders: 4,
      collectedSales: 30,
    });
    expect(metrics.pendingAmount).toBeCloseTo(110.00005, 8);
  });
});

describe("analytics memo", () => {
  afterEach(() => {
    vi.useRealTimers();
    invalidateOwnerAnalyticsCache();
  });

  it("runs a producer once within 60 seconds and again after", async () => {
    vi.useFakeTimers();
    const producer = vi.fn(async () => 7);
    const [a, b] = await Promise.all([cachedBundle("k", producer), cachedBundle("k", producer)]);
    expect([a, b, producer.mock.calls.length]).toEqual([7, 7, 1]);
    vi.advanceTimersByTime(59_000);
    await cachedBundle("k", producer);
    expect(producer).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(2_000);
    await cachedBundle("k", producer);
    expect(producer).toHaveBeenCalledTimes(2);
  });

  it("never keeps a failure, and an invalidation raises the generation", async () => {
    const failing = vi.fn().mockRejectedValueOnce(new Error("down")).mockResolvedValue(3);
    await expect(cachedBundle("f", failing)).rejects.toThrow("down");
    await expect(cachedBundle("f", failing)).resolves.toBe(3);
    const before = getOwnerAnalyticsCacheGeneration();
    invalidateOwnerAnalyticsCache();
    expect(getOwnerAnalyticsCacheGeneration()).toBe(before + 1);
    await cachedBundle("f", failing);
    expect(failing).toHaveBeenCalledTimes(3);
  });
});
