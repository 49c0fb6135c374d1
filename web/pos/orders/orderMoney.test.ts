import { afterEach, describe, expect, it, vi } from "vitest";
import { describeInZones } from "../../shell/testing/timeZones";
import {
  cachedBundle,
  getOwnerAnalyticsCacheGeneration,
  invalidateOwnerAnalyticsCache,
} from "./analyticsCache";
import cases from "./orderMoney.cases.json";
import { collected, computePendingMetrics, isRefundedOrCancelled, pending } from "./orderMoney";

describeInZones("order money", () => {
  // The data server's reports read the same table (server/reports/order_money_test.cpp).
  it.each(cases)("$why", ({ order, collected: c, pending: p, refundedOrCancelled }) => {
    expect(collected(order)).toBe(c);
    expect(pending(order)).toBe(p);
    expect(isRefundedOrCancelled(order)).toBe(refundedOrCancelled);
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
