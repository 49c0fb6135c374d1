// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { createElement } from "react";
import { MemoryRouter } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Order } from "../pos/orders/orderTypes";

// A data server behind the orders API: what the board loads and what it writes.
const server = vi.hoisted(() => ({
  orders: [] as Partial<Order>[],
  writes: [] as { id: string; patch: Partial<Order> }[],
  refuse: false,
}));
vi.mock("../pos/orders/ordersApi", async (actual) => {
  const { checkedUpdate } = await actual<typeof import("../pos/orders/ordersApi")>();
  const update = async (id: string, patch: Partial<Order>) => {
    if (server.refuse) throw new Error("forbidden");
    server.writes.push({ id, patch });
    return { ...server.orders.find((o) => o.id === id), ...patch } as Order;
  };
  const getById = async (id: string) => server.orders.find((o) => o.id === id) as Order;
  return {
    ordersApi: {
      getAll: async () => server.orders,
      subscribeToOrders: async () => () => {},
      update,
      getById,
      updateIfUnchanged: checkedUpdate((id, patch) => update(id, patch as Partial<Order>), getById),
    },
  };
});
const rights = vi.hoisted(() => ({ granted: true }));
vi.mock("../shell/access/usePermission", () => ({
  usePermission: () => ({ check: () => rights.granted, isMounted: true }),
}));
const toasts = vi.hoisted(() => [] as { title: string; description?: string; variant?: string }[]);
vi.mock("../shell/providers/toast", () => ({
  toast: (t: { title: string; description?: string; variant?: string }) => toasts.push(t),
  toastError: (title: string, description: string) =>
    toasts.push({ title, description, variant: "destructive" }),
}));

const { default: PickupPage } = await import("./PickupPage");
const { useOrdersStore } = await import("../pos/orders/useOrdersStore");
const { useSettingsStore } = await import("../settings/useSettingsStore");

const NOW = Date.parse("2026-03-01T12:00:00Z");
const order = (fields: Partial<Order>): Partial<Order> => ({
  id: "o1",
  orderNumber: "A1",
  status: "ready",
  timestamp: new Date(NOW - 60_000),
  queueNumber: "007",
  paymentStatus: "paid",
  total: 20,
  amountPaid: 20,
  items: [],
  ...fields,
});

const settle = () => act(async () => void (await vi.advanceTimersByTimeAsync(10)));
async function openBoard() {
  render(createElement(MemoryRouter, null, createElement(PickupPage)));
  await settle();
}
async function scan(text: string) {
  const field = screen.getByLabelText("Barcode scanner") as HTMLInputElement;
  fireEvent.change(field, { target: { value: text } });
  fireEvent.submit(field.closest("form")!);
  await settle();
}
const completed = () =>
  server.writes.filter((w) => w.patch.status === "completed").map((w) => w.id);
const titles = () => toasts.map((t) => t.title);

beforeEach(() => {
  vi.useFakeTimers({ now: NOW, toFake: ["setTimeout", "clearTimeout", "Date"] });
  server.orders = [];
  server.writes = [];
  server.refuse = false;
  rights.granted = true;
  toasts.length = 0;
  useOrdersStore.setState({ orders: [] });
  useSettingsStore.setState({ currencySymbol: "DA", enableQueueSystem: true });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("pickup board", () => {
  it("asks before handing off an unpaid order, then completes it", async () => {
    server.orders = [order({ paymentStatus: "unpaid", amountPaid: 7.5 })];
    await openBoard();
    fireEvent.click(screen.getByRole("button", { name: "Handoff" }));
    await settle();
    const question = screen.getByRole("alertdialog");
    expect(question.textContent).toContain(
      "Order #A1 is UNPAID. Remaining balance: 12.50 DA. Hand off anyway?",
    );
    expect(completed()).toEqual([]);
    fireEvent.click(within(question).getByRole("button", { name: "Continue Pickup" }));
    await settle();
    expect(completed()).toEqual(["o1"]);
    expect(toasts.at(-1)).toMatchObject({
      title: "Pickup Confirmed",
      description: "Order #A1 marked as completed.",
    });
  });

  it("hands off all shown orders with one toast without the plural s", async () => {
    server.orders = [order({})];
    await openBoard();
    fireEvent.click(screen.getByRole("button", { name: "Handoff All (1)" }));
    await settle();
    const confirm = screen.getByRole("alertdialog");
    fireEvent.click(within(confirm).getByRole("button", { name: "Handoff All (1)" }));
    await settle();
    expect(completed()).toEqual(["o1"]);
    expect(toasts.at(-1)).toMatchObject({
      title: "Handed Off 1 Order",
      description: "All ready orders marked as completed.",
    });
  });

  it("refuses Handoff All without orders.edit", async () => {
    rights.granted = false;
    server.orders = [order({})];
    await openBoard();
    fireEvent.click(screen.getByRole("button", { name: "Handoff All (1)" }));
    await settle();
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(toasts.at(-1)).toMatchObject({ title: "Access Denied", variant: "destructive" });
  });

  it("a scan matches exactly, even an order too old to be listed; a partial one finds nothing", async () => {
    server.orders = [
      order({}),
      order({
        id: "o2",
        orderNumber: "A2",
        queueNumber: "123",
        timestamp: new Date(NOW - 13 * 3_600_000),
      }),
    ];
    await openBoard();
    expect(screen.queryByText("#A2")).toBeNull();

    await scan("12");
    expect(toasts.at(-1)).toMatchObject({
      title: "No Matching Order",
      description: `Could not find a 'Ready' order matching: "12"`,
      variant: "destructive",
    });
    await scan(" 123 ");
    expect(completed()).toEqual(["o2"]);
    expect((screen.getByLabelText("Barcode scanner") as HTMLInputElement).value).toBe("");
  });

  it("shows the Error toast when the data server refuses the hand-off", async () => {
    server.orders = [order({})];
    server.refuse = true;
    vi.spyOn(console, "error").mockImplementation(() => {});
    await openBoard();
    fireEvent.click(screen.getByRole("button", { name: "Handoff" }));
    await settle();
    expect(toasts.at(-1)).toMatchObject({
      title: "Error",
      description: "Failed to confirm pickup.",
      variant: "destructive",
    });
    expect(titles()).not.toContain("Pickup Confirmed");
  });
});
