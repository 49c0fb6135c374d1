import { beforeEach, describe, expect, it, vi } from "vitest";
import type { CartLine } from "./cartLines";

// The cart, the kitchen card store, the printers and the toasts, as far as a send reaches them.
const fake = vi.hoisted(() => ({
  pos: {} as Record<string, unknown>,
  marked: [] as string[][],
  cards: [] as unknown[][],
  cardOrders: [] as unknown[],
  cardId: "card" as string | null,
  printed: 1,
  printCalls: 0,
  toasts: [] as string[],
  statuses: [] as string[],
  holds: 0,
  invoices: [] as { order: { items: unknown[]; total: number }; holdsBefore: number }[],
}));

vi.mock("./usePosStore", () => ({
  usePosStore: { getState: () => fake.pos },
  selectSubtotal: () => 20,
  selectDiscountAmount: () => 0,
  selectTaxAmount: () => 0,
  selectTotal: () => 20,
}));
vi.mock("./printReceiptCounted", () => ({
  printReceiptCounted: async (order: { items: unknown[]; total: number }) => {
    fake.invoices.push({ order, holdsBefore: fake.holds });
    return { ok: true, ordinal: 1, copies: 1 };
  },
}));
vi.mock("./useOrdersStore", () => ({
  useOrdersStore: {
    getState: () => ({
      orders: [],
      updateOrderStatus: async (_id: string, status: string) => void fake.statuses.push(status),
    }),
  },
}));
vi.mock("../kds/useKitchenDispatchStore", () => ({
  useKitchenDispatchStore: {
    getState: () => ({
      createDispatch: async (lines: unknown[], meta: { orderId: unknown }) => {
        fake.cards.push(lines);
        fake.cardOrders.push(meta.orderId);
        return fake.cardId;
      },
    }),
  },
}));
vi.mock("../kds/kitchenRouting", async (actual) => ({
  ...(await actual<typeof import("../kds/kitchenRouting")>()),
  routeOrderToKitchenPrinters: async () => {
    fake.printCalls += 1;
    return fake.printed;
  },
}));
vi.mock("../shell/providers/toast", () => ({
  toast: (o: { title: string }) => void fake.toasts.push(o.title),
  toastError: (title: string) => void fake.toasts.push(title),
}));

const { useSettingsStore } = await import("../settings/useSettingsStore");
const { handleSendToKitchen, kitchenDelta } = await import("./kitchenSend");

const line = (cartId: string, fields: Partial<CartLine> = {}): CartLine => ({
  cartId,
  id: cartId,
  name: cartId,
  quantity: 1,
  basePrice: 10,
  totalPrice: 10,
  selectedAddons: [],
  kitchenStatus: "pending",
  kitchenPrinterId: "p1",
  ...fields,
});

function cart(lines: CartLine[]) {
  fake.pos = {
    orderItems: lines,
    tables: [],
    liveOrderId: "order1",
    currentOrderNumber: "0007",
    orderType: "dine-in",
    currentOrderSource: "POS",
    orderNote: "",
    markItemsAsSent: (ids: string[]) => void fake.marked.push(ids),
    _flushPersist: async () => {},
    holdOrder: () => {
      fake.holds += 1;
      (fake.pos as { orderItems: CartLine[] }).orderItems = [];
    },
  };
}

beforeEach(() => {
  Object.assign(fake, {
    marked: [],
    cards: [],
    cardOrders: [],
    cardId: "card",
    printed: 1,
    printCalls: 0,
    toasts: [],
    statuses: [],
    holds: 0,
    invoices: [],
  });
  useSettingsStore.setState({
    autoPrintInvoiceAfterSendToKitchen: false,
    categories: [],
    kitchenStations: [],
    kitchenPrinters: [{ id: "p1", name: "Hot", isEnabled: true }] as never,
    autoHoldAfterKitchen: false,
  });
});

describe("kitchen delta", () => {
  it("sends what is not yet sent, at its share of the line total", () => {
    const { pendingIds, routable } = kitchenDelta(
      [
        line("a", { quantity: 5, sentQuantity: 2, totalPrice: 50 }),
        line("b", { kitchenStatus: "sent" }),
        line("c", { kitchenPrinterId: "none" }),
      ],
      [],
      [],
    );
    expect(pendingIds).toEqual(["a", "c"]);
    expect(routable.map((l) => [l.cartId, l.quantity, l.totalPrice, l._routedPrinterId])).toEqual([
      ["a", 3, 30, "p1"],
    ]);
  });
});

describe("sending to the kitchen", () => {
  it("writes a card, prints, marks the pending lines and moves the order on", async () => {
    cart([line("a"), line("b", { kitchenPrinterId: "none" })]);
    await handleSendToKitchen();
    expect(fake.cards).toHaveLength(1);
    expect(fake.printCalls).toBe(1);
    expect(fake.marked).toEqual([["a", "b"]]);
    expect(fake.statuses).toEqual(["sent_to_kitchen"]);
  });

  it("waits for a new order's first save, so the card and the status carry its id", async () => {
    cart([line("a")]);
    Object.assign(fake.pos, {
      liveOrderId: null,
      _flushPersist: async () => void (fake.pos.liveOrderId = "order9"),
    });
    await handleSendToKitchen();
    expect(fake.cardOrders).toEqual(["order9"]);
    expect(fake.statuses).toEqual(["sent_to_kitchen"]);
  });

  it("marks lines routed nowhere as sent without card or ticket", async () => {
    cart([line("a", { kitchenPrinterId: "none" })]);
    await handleSendToKitchen();
    expect([fake.cards.length, fake.printCalls, fake.toasts]).toEqual([0, 0, ["All Sent"]]);
    expect(fake.marked).toEqual([["a"]]);
  });

  it("with no enabled printer writes the card, says so and marks", async () => {
    useSettingsStore.setState({ kitchenPrinters: [{ id: "p1", isEnabled: false }] as never });
    cart([line("a")]);
    await handleSendToKitchen();
    expect([fake.cards.length, fake.printCalls, fake.toasts]).toEqual([1, 0, ["Printer Offline"]]);
    expect(fake.marked).toEqual([["a"]]);
  });

  it("keeps the lines pending when neither the card nor a ticket reached the kitchen", async () => {
    fake.cardId = null;
    fake.printed = 0;
    cart([line("a")]);
    await handleSendToKitchen();
    expect(fake.marked).toEqual([]);
    expect(fake.statuses).toEqual([]);
    expect(fake.toasts).toEqual(["Error"]);
  });

  it("sends once on a double press, and holds the order when asked to", async () => {
    useSettingsStore.setState({ autoHoldAfterKitchen: true });
    cart([line("a")]);
    await Promise.all([handleSendToKitchen(), handleSendToKitchen()]);
    expect(fake.cards).toHaveLength(1);
    expect([fake.holds, fake.toasts]).toEqual([1, ["Order on Hold"]]);
  });

  it("prints the invoice of the cart as it was, after the automatic hold emptied it", async () => {
    useSettingsStore.setState({
      autoHoldAfterKitchen: true,
      autoPrintInvoiceAfterSendToKitchen: true,
    });
    cart([line("a"), line("b")]);
    await handleSendToKitchen();
    expect(fake.invoices).toHaveLength(1);
    const [{ order, holdsBefore }] = fake.invoices;
    expect(holdsBefore).toBe(1);
    expect(order).toMatchObject({
      id: "order1",
      orderNumber: "0007",
      total: 20,
      status: "pending",
    });
    expect(order.items).toHaveLength(2);
  });
});
