// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { createElement } from "react";
import { MemoryRouter } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useCashRegisterStore } from "../cash/useCashRegisterStore";
import { useCustomerStore } from "../customers/useCustomerStore";
import type { Order } from "../pos/orders/orderTypes";
import { useOrdersStore } from "../pos/orders/useOrdersStore";
import { useUserStore } from "../shell/access/userStore";
import { useToastStore } from "../shell/providers/toast";
import { testMember } from "../shell/access/testing/member";

const rights = vi.hoisted(() => new Set<string>());
const stored = vi.hoisted(() => ({ order: null as unknown }));
vi.mock("../shell/access/usePermission", () => ({
  usePermission: () => ({
    check: (x: string) => rights.has(x),
    checkAny: (xs: string[]) => xs.some((x) => rights.has(x)),
    isMounted: true,
  }),
}));
/** The order page's realtime follower: other terminals' changes, as the server sends them. */
const followers = vi.hoisted(() => [] as ((action: string, order: { id: string }) => void)[]);
// The data server's answer to a write: the order as written, unless `stale` says another terminal
// wrote first (the order then reads as `stored.order`).
const server = vi.hoisted(() => ({ stale: false, writes: [] as Record<string, unknown>[] }));
vi.mock("../pos/orders/ordersApi", async (actual) => {
  const real = await actual<typeof import("../pos/orders/ordersApi")>();
  const getById = async () => stored.order as Order;
  const update = async (_id: string, change: Record<string, unknown>) => {
    server.writes.push(change);
    if (server.stale) {
      server.stale = false;
      throw Object.assign(new Error("stale"), { response: { error: real.ORDER_CHANGED } });
    }
    return { ...(stored.order as Order), ...change } as Order;
  };
  return {
    ...real,
    ordersApi: {
      getById,
      subscribeToOrders: async (follow: (action: string, order: { id: string }) => void) => {
        followers.push(follow);
        return () => followers.splice(followers.indexOf(follow), 1);
      },
      updateIfUnchanged: (...args: Parameters<typeof real.ordersApi.updateIfUnchanged>) =>
        real.checkedUpdate(update, getById)(...args),
    },
  };
});
vi.mock("../pos/payment/receiptPrintsApi", () => ({
  receiptPrintsApi: { listByOrder: async () => [] },
}));
vi.mock("../pos/payment/usePaymentStore", () => ({
  usePaymentStore: { getState: () => ({ syncPayments: async () => {} }) },
}));
vi.mock("./InvoicePreview", () => ({ InvoicePreview: () => null }));
// The kitchen a send reaches: whether its card is written and how many copies print.
const kitchen = vi.hoisted(() => ({
  card: "card1" as string | null,
  printed: 1,
  cards: [] as unknown[],
}));
vi.mock("../kds/useKitchenDispatchStore", () => ({
  useKitchenDispatchStore: {
    getState: () => ({
      createDispatch: async (lines: unknown[], info: unknown) => {
        kitchen.cards.push({ lines, info });
        return kitchen.card;
      },
    }),
  },
}));
vi.mock("../kds/kitchenRouting", async (actual) => ({
  ...(await actual<typeof import("../kds/kitchenRouting")>()),
  printKitchenGroups: async (order: { items: unknown[] }) => [
    { key: "k1", lines: order.items, printerName: "Hot", printed: kitchen.printed },
  ],
}));
vi.mock("../kds/cardOutbox", () => ({ keepCardForLater: async () => {} }));
// The pay button stands in as what it reads: the amount paid.
vi.mock("./OrderPayment", async () => {
  const { createElement: element } = await import("react");
  return {
    OrderPayment: ({ order }: { order: { amountPaid: number } }) =>
      element("span", { "data-testid": "paid" }, String(order.amountPaid)),
  };
});

import OrderViewPage from "./OrderViewPage";
import { useCatalogueStore } from "../catalogue/useCatalogueStore";
import { usePrintersStore } from "../printing/usePrintersStore";

const storeUpdateOrder = useOrdersStore.getState().updateOrder;

const order = (status: string) =>
  ({
    id: "o1",
    orderNumber: "0042",
    status,
    items: [
      {
        cartId: "c1",
        id: "p1",
        name: "Tajine",
        quantity: 2,
        basePrice: 20,
        totalPrice: 40,
        selectedAddons: [],
        kitchenStatus: "pending",
        sentQuantity: 0,
      },
    ],
    subtotal: 40,
    discount: 5,
    tax: 2,
    tip: 1,
    total: 37,
    amountPaid: 0,
    customer: null,
    customerName: "",
    table: null,
    tableName: "",
    orderType: "takeaway",
    sourceType: "POS",
    appliedPromotions: [],
    timestamp: new Date(2026, 2, 5),
  }) as unknown as Order;

const open = (query: string) =>
  render(
    createElement(
      MemoryRouter,
      { initialEntries: [`/orders/view?${query}`] },
      createElement(OrderViewPage),
    ),
  );

const updateOrder = vi.fn(async (_order: Order) => {});

beforeEach(() => {
  rights.clear();
  updateOrder.mockClear();
  useOrdersStore.setState({ updateOrder, syncOrders: async () => {} } as never);
  useCustomerStore.setState({ syncCustomers: async () => {} } as never);
  useCashRegisterStore.setState({ syncRegisters: async () => {} } as never);
  useUserStore.setState({ currentUser: testMember({ name: "Amina" }) });
  Object.assign(kitchen, { card: "card1", printed: 1, cards: [] });
  useCatalogueStore.setState({ categories: [] });
  usePrintersStore.setState({
    kitchenStations: [],
    kitchenPrinters: [{ id: "k1", name: "Hot", isEnabled: true }] as never,
  });
  useToastStore.setState({ toasts: [] });
});
afterEach(() => cleanup());

describe("the order page's edit mode", () => {
  it("enters with edit=true for the edit right, whatever the status, without offering Edit", async () => {
    rights.add("sales.invoices.edit");
    stored.order = order("completed");
    open("id=o1&edit=true");
    await screen.findByText("Save Changes");
    expect(screen.queryByText("Edit Order")).toBeNull();
  });

  it("stays in view mode without the edit right", async () => {
    stored.order = order("pending");
    open("id=o1&edit=true");
    await screen.findByText("Order Summary");
    expect(screen.queryByText("Save Changes")).toBeNull();
    expect(screen.queryByText("Edit Order")).toBeNull();
  });

  it("writes a step at once with the stamp and the total before the tip", async () => {
    rights.add("sales.invoices.edit");
    stored.order = order("pending");
    open("id=o1");
    fireEvent.click(await screen.findByText("Edit Order"));
    fireEvent.click(await screen.findByTestId("line-plus"));
    await waitFor(() => expect(updateOrder).toHaveBeenCalledTimes(1));
    const written = updateOrder.mock.calls[0][0];
    expect(written).toMatchObject({ subtotal: 60, total: 57, tip: 1, amountPaid: 0 });
    expect(written.updatedBy).toMatch(/^Amina:[^:]+:order_edit$/);
    expect(written.items[0]).toMatchObject({ quantity: 3, totalPrice: 60, sentQuantity: 0 });
  });
});

describe("the order page's number fields", () => {
  it.each([
    ["line-price", "1o0", "25"],
    ["edit-discount", "-3", "4"],
    ["edit-tax", "2.555", "3"],
    ["edit-tip", "2x", "2"],
  ])(
    "a refused %s keeps Save Changes disabled, the text as typed and nothing written",
    async (testId, bad, good) => {
      rights.add("sales.invoices.edit");
      stored.order = order("pending");
      open("id=o1&edit=true");
      const field = (await screen.findByTestId(testId)) as HTMLInputElement;
      const save = screen.getByTestId("edit-save") as HTMLButtonElement;
      fireEvent.change(field, { target: { value: bad } });
      expect(field.value).toBe(bad);
      expect(field.getAttribute("aria-invalid")).toBe("true");
      expect(save.disabled).toBe(true);
      expect(updateOrder).not.toHaveBeenCalled();

      fireEvent.change(field, { target: { value: good } });
      expect(field.value).toBe(good);
      expect(save.disabled).toBe(false);
    },
  );

  it("a line's mended price is written at once", async () => {
    rights.add("sales.invoices.edit");
    stored.order = order("pending");
    open("id=o1&edit=true");
    const field = await screen.findByTestId("line-price");
    fireEvent.change(field, { target: { value: "2o" } });
    fireEvent.change(field, { target: { value: "25" } });
    await waitFor(() => expect(updateOrder).toHaveBeenCalledTimes(1));
    expect(updateOrder.mock.calls[0][0].items[0]).toMatchObject({ basePrice: 25, totalPrice: 50 });
  });
});

describe("the order page's Send to Kitchen", () => {
  const sendLine = async () => {
    rights.add("sales.invoices.edit");
    stored.order = order("pending");
    updateOrder.mockImplementation(async (o: Order) => o as never);
    open("id=o1");
    fireEvent.click(await screen.findByText("Edit Order"));
    fireEvent.click(await screen.findByTestId("line-send"));
  };
  const toastText = () =>
    useToastStore.getState().toasts.map((t) => `${String(t.title)}: ${String(t.description)}`);

  it.each([
    ["the card is written", "card1", 0],
    ["only the printer took it", null, 1],
  ])("marks the line sent when %s", async (_, card, printed) => {
    Object.assign(kitchen, { card, printed });
    await sendLine();
    await waitFor(() => expect(updateOrder).toHaveBeenCalledTimes(1));
    expect(updateOrder.mock.calls[0][0].items[0]).toMatchObject({
      sentQuantity: 2,
      kitchenStatus: "sent",
    });
    expect(kitchen.cards).toHaveLength(1);
    expect(kitchen.cards[0]).toMatchObject({ info: { orderId: "o1", orderNumber: "0042" } });
  });

  it("leaves the line pending and says so when the kitchen received nothing", async () => {
    Object.assign(kitchen, { card: null, printed: 0 });
    await sendLine();
    await waitFor(() => expect(toastText()[0]).toMatch(/^Not sent to the kitchen: 2 × Tajine/));
    expect(updateOrder).not.toHaveBeenCalled();
  });

  it("refuses with no kitchen printer or display set up, and marks nothing", async () => {
    usePrintersStore.setState({ kitchenPrinters: [] });
    await sendLine();
    await waitFor(() =>
      expect(toastText()).toEqual([
        "Not sent: No kitchen printer or kitchen display is set up. Add one in Settings, Kitchen.",
      ]),
    );
    expect([kitchen.cards.length, updateOrder.mock.calls.length]).toEqual([0, 0]);
  });
});

describe("the order page beside other terminals", () => {
  it("reads the order again when another terminal pays it, and not for another order", async () => {
    stored.order = order("pending");
    open("id=o1");
    await waitFor(() => expect(screen.getByTestId("paid").textContent).toBe("0"));
    stored.order = { ...order("pending"), amountPaid: 37, paymentStatus: "paid" };
    followers.forEach((follow) => follow("update", { id: "o2" }));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(screen.getByTestId("paid").textContent).toBe("0");
    followers.forEach((follow) => follow("update", { id: "o1" }));
    await waitFor(() => expect(screen.getByTestId("paid").textContent).toBe("37"));
  });
});

describe("an edit meeting an order paid meanwhile", () => {
  const paid = () =>
    ({
      ...order("pending"),
      amountPaid: 38,
      paymentStatus: "paid",
      updated: new Date(2026, 2, 5, 12, 30),
    }) as Order;
  // Another terminal takes the payment after this page read the order; the page then adds one.
  const stepAfterPayment = async () => {
    rights.add("sales.invoices.edit");
    useOrdersStore.setState({ updateOrder: storeUpdateOrder, orders: [] } as never);
    stored.order = { ...order("pending"), updated: new Date(2026, 2, 5, 12, 0) };
    open("id=o1");
    fireEvent.click(await screen.findByText("Edit Order"));
    stored.order = paid();
    Object.assign(server, { stale: true, writes: [] });
    fireEvent.click(await screen.findByTestId("line-plus"));
    return screen.findByTestId("order-paid-edit-dialog");
  };
  const quantityShown = () => screen.getByTestId("line-qty").textContent;

  it("asks with what it would then owe and, confirmed, writes it on the paid order", async () => {
    const dialog = await stepAfterPayment();
    // 3 × 20 − 5 + 2 = 57, with the tip 58, of which 38 is paid.
    expect(dialog.textContent).toMatch(/would owe [^.]*20\.00/);
    expect(server.writes).toHaveLength(1);
    fireEvent.click(screen.getByText("Save change"));
    await waitFor(() => expect(server.writes).toHaveLength(2));
    expect(server.writes[1]).toMatchObject({ total: 57, ifUpdated: paid().updated });
    expect((server.writes[1].items as { quantity: number }[])[0].quantity).toBe(3);
  });

  it("cancelled, writes nothing and shows the order as stored", async () => {
    fireEvent.click(within(await stepAfterPayment()).getByText("Cancel"));
    await waitFor(() => expect(quantityShown()).toContain("2"));
    expect(screen.queryByTestId("order-paid-edit-dialog")).toBeNull();
    expect(server.writes).toHaveLength(1);
  });

  it("on an order read as paid, asks before the first write", async () => {
    rights.add("sales.invoices.edit");
    useOrdersStore.setState({ updateOrder: storeUpdateOrder, orders: [] } as never);
    stored.order = paid();
    Object.assign(server, { stale: false, writes: [] });
    open("id=o1");
    fireEvent.click(await screen.findByText("Edit Order"));
    fireEvent.click(await screen.findByTestId("line-plus"));
    const dialog = await screen.findByTestId("order-paid-edit-dialog");
    expect(server.writes).toHaveLength(0);
    fireEvent.click(within(dialog).getByText("Cancel"));
    await waitFor(() => expect(quantityShown()).toContain("2"));
    expect(server.writes).toHaveLength(0);
  });
});
