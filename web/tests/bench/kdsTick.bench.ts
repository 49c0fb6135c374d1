// @vitest-environment jsdom
// How long the kitchen display's one-second tick takes with 300 cards shown: the re-render of
// the board (elapsed texts, colours, fading lines) measured around each tick in jsdom, which is
// slower than the web view, so the figures are an upper bound. Goal: p95 under 16 ms.
// Run with `npm run bench -- tests/bench/kdsTick.bench.ts`; not part of the test suite.
import { act, render } from "@testing-library/react";
import { createElement } from "react";
import { MemoryRouter } from "react-router";
import { afterAll, describe, expect, it, vi } from "vitest";
import type { KitchenDispatch } from "../../kds/kitchenDispatch";

const CARDS = 300;
const TICKS = 60;

const cards: KitchenDispatch[] = Array.from({ length: CARDS }, (_, i) => ({
  id: `card${String(i).padStart(11, "0")}`,
  dispatchBatchId: `DSP-${i}`,
  orderNumber: `P-${i}`,
  status: i % 2 ? "new" : "preparing",
  timestamp: new Date(Date.now() - i * 7_000),
  archived: false,
  items: Array.from({ length: 6 }, (_, l) => ({
    cartId: `c${l}`,
    name: `Dish ${l}`,
    quantity: 1 + (l % 3),
    stationId: l % 2 ? "S1" : "S2",
    selectedAddons: [{ name: "Extra cheese" }],
    ...(l === 5 ? { removed: true, removedAt: new Date().toISOString() } : {}),
  })),
}));

vi.mock("../../kds/kitchenDispatchesApi", () => ({
  kitchenDispatchesApi: { getActive: async () => cards, subscribe: async () => () => {} },
}));
vi.mock("../../pos/ordersApi", () => ({
  ordersApi: { getAll: async () => [], subscribeToOrders: async () => () => {} },
}));
vi.mock("../../printing/kitchenStationsApi", () => ({
  kitchenStationsApi: { getAll: async () => [], subscribe: async () => () => {} },
}));
vi.mock("../../shell/access/usePermission", () => ({
  usePermission: () => ({ check: () => true, checkAny: () => true, isMounted: true }),
}));

const { default: KdsPage } = await import("../../kds/KdsPage");
const { useKitchenDispatchStore } = await import("../../kds/useKitchenDispatchStore");

afterAll(() => vi.useRealTimers());

describe("kitchen display tick", () => {
  it(`re-renders ${CARDS} cards each second`, async () => {
    vi.useFakeTimers({
      toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date"],
    });
    // Taken as seen, so the run measures the tick and not the announcements.
    useKitchenDispatchStore.setState({ dispatches: cards });
    const view = render(createElement(MemoryRouter, null, createElement(KdsPage)));
    await act(async () => void (await vi.advanceTimersByTimeAsync(50)));
    expect(view.container.querySelectorAll("article")).toHaveLength(CARDS);

    const times: number[] = [];
    for (let i = 0; i < TICKS; i++) {
      const start = performance.now();
      act(() => void vi.advanceTimersByTime(1000));
      times.push(performance.now() - start);
    }
    times.sort((a, b) => a - b);
    const at = (q: number) => times[Math.min(times.length - 1, Math.floor(q * times.length))];
    console.log(
      `kds tick over ${CARDS} cards: p50 ${at(0.5).toFixed(1)} ms, p95 ${at(0.95).toFixed(1)} ms, max ${times[times.length - 1].toFixed(1)} ms`,
    );
    view.unmount();
  });
});
