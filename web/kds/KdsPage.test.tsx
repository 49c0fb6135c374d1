// @vitest-environment jsdom
import { act, render, screen } from "@testing-library/react";
import { createElement } from "react";
import { MemoryRouter } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { KitchenDispatch } from "./kitchenDispatch";

vi.mock("./kitchenDispatchesApi", () => ({
  kitchenDispatchesApi: {
    getActive: async () => useKitchenDispatchStore.getState().dispatches,
    subscribe: async () => () => {},
  },
}));
vi.mock("../pos/orders/ordersApi", () => ({
  ordersApi: { getAll: async () => [], subscribeToOrders: async () => () => {} },
}));
vi.mock("../printing/kitchenStationsApi", () => ({
  kitchenStationsApi: { getAll: async () => [], subscribe: async () => () => {} },
}));
vi.mock("../shell/access/usePermission", () => ({
  usePermission: () => ({ check: () => true, checkAny: () => true, isMounted: true }),
}));

const { default: KdsPage } = await import("./KdsPage");
const { useKitchenDispatchStore } = await import("./useKitchenDispatchStore");

const NOW = Date.parse("2026-03-01T12:00:00Z");
const card = (id: string, ageMs: number): KitchenDispatch => ({
  id,
  dispatchBatchId: "b",
  orderNumber: id,
  status: "preparing",
  items: [{ name: "Soup", quantity: 1 }],
  archived: false,
  timestamp: new Date(NOW - ageMs),
});
const articleOf = (number: string) => screen.getByText(`#${number}`).closest("article")!;
const tick = (ms = 1000) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));

beforeEach(() => {
  vi.useFakeTimers({ now: NOW });
});
afterEach(() => vi.useRealTimers());

describe("the board's one-second clock", () => {
  it("moves each card's time and colour, and drops a card when it turns 12 hours old", async () => {
    useKitchenDispatchStore.setState({
      dispatches: [
        card("A7", 7 * 60_000 - 1000),
        card("R15", 15 * 60_000 - 1000),
        card("OLD", 12 * 3_600_000 - 900),
      ],
    });
    const view = render(createElement(MemoryRouter, null, createElement(KdsPage)));
    await tick(10);
    expect(articleOf("A7").textContent).toContain("6:59");
    expect(articleOf("A7").className).toContain("border-white/10");
    expect(articleOf("OLD").textContent).toContain("719:59");

    await tick();
    expect(articleOf("A7").textContent).toContain("7:00");
    expect(articleOf("A7").className).toContain("border-amber-500");
    expect(articleOf("R15").textContent).toContain("15:00");
    expect(articleOf("R15").className).toContain("border-red-500");
    expect(screen.queryByText("#OLD")).toBeNull();
    view.unmount();
  });
});
