// @vitest-environment jsdom
import { act, renderHook, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { invalidateOwnerAnalyticsCache } from "../pos/orders/analyticsCache";
import { emptyOwnerAnalytics, type OwnerAnalytics, type OwnerFilters } from "./ownerAnalyticsApi";

const server = vi.hoisted(() => ({
  loads: [] as { filters: OwnerFilters; answer: (revenue: number) => void }[],
}));
vi.mock("./ownerAnalyticsApi", async (original) => ({
  ...(await original<typeof import("./ownerAnalyticsApi")>()),
  ownerAnalyticsApi: {
    load: (filters: OwnerFilters) =>
      new Promise<OwnerAnalytics>((resolve) =>
        server.loads.push({
          filters,
          answer: (revenue) => {
            const figures = emptyOwnerAnalytics();
            figures.profitability.revenue = revenue;
            resolve(figures);
          },
        }),
      ),
  },
}));
vi.mock("./dayChanges", () => ({ followDayChanges: () => () => {} }));

import { useOwnerAnalytics } from "./useOwnerAnalytics";

const day = (d: number) => ({ start: new Date(2026, 2, d), end: new Date(2026, 2, d, 23, 59) });
const filters = (d: number, method = ""): OwnerFilters => ({
  ...day(d),
  registerId: "",
  userId: "",
  method,
});

beforeEach(() => {
  server.loads = [];
  invalidateOwnerAnalyticsCache();
});

async function shown() {
  const hook = renderHook(({ f }) => useOwnerAnalytics(f), {
    initialProps: { f: filters(5) },
  });
  await waitFor(() => expect(server.loads).toHaveLength(1));
  await act(async () => server.loads[0].answer(100));
  expect(hook.result.current.profitability.revenue).toBe(100);
  expect(hook.result.current.meta.loading).toBe(false);
  return hook;
}

describe("the owner's figures while the filters change", () => {
  it("keep the figures on screen until the filtered ones arrive", async () => {
    const hook = await shown();
    hook.rerender({ f: filters(5, "card") });
    await waitFor(() => expect(server.loads).toHaveLength(2));
    expect(server.loads[1].filters.method).toBe("card");
    expect(hook.result.current.meta.loading).toBe(false);
    expect(hook.result.current.profitability.revenue).toBe(100);
    await act(async () => server.loads[1].answer(40));
    expect(hook.result.current.profitability.revenue).toBe(40);
  });

  it("answer a filter chosen again within the minute without asking the data server", async () => {
    const hook = await shown();
    hook.rerender({ f: filters(5, "card") });
    await waitFor(() => expect(server.loads).toHaveLength(2));
    await act(async () => server.loads[1].answer(40));
    hook.rerender({ f: filters(5) });
    await waitFor(() => expect(hook.result.current.profitability.revenue).toBe(100));
    expect(server.loads).toHaveLength(2);
  });

  it("make the user wait when the range itself changes", async () => {
    const hook = await shown();
    hook.rerender({ f: filters(6) });
    await waitFor(() => expect(hook.result.current.meta.loading).toBe(true));
    await act(async () => server.loads[1].answer(70));
    expect(hook.result.current.meta.loading).toBe(false);
    expect(hook.result.current.profitability.revenue).toBe(70);
  });
});
