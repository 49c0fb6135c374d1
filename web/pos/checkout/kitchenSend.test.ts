import { beforeEach, describe, expect, it, vi } from "vitest";
import type { CartLine } from "../orders/cartLines";
import { useCatalogueStore } from "../../catalogue/useCatalogueStore";
import { usePrintersStore } from "../../printing/usePrintersStore";

// The cart, the kitchen card store, the printers and the toasts, as far as a send reaches them.
const fake = vi.hoisted(() => ({
  pos: {} as Record<string, unknown>,
  marked: [] as string[][],
  kept: [] as string[][],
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

vi.mock("../state/usePosStore", () => ({
  usePosStore: { getState: () => fake.pos },
  selectSubtotal: () => 20,
  selectDiscountAmount: () => 0,
  selectTaxAmount: () => 0,
  selectTotal: () => 20,
}));
vi.mock("../payment/printReceiptCounted", () => ({
  printReceiptCounted: async (order: { items: unknown[]; total: number }) => {
    fake.invoices.push({ order, holdsBefore: fake.holds });
    return { ok: true, ordinal: 1, copies: 1 };
  },
}));
vi.mock("../orders/useOrdersStore", () => ({
  useOrdersStore: {
    getState: () => ({
      orders: [],
      updateOrderStatus: async (_id: string, status: string) => void fake.statuses.push(status),
    }),
  },
}));
vi.mock("../../kds/useKitchenDispatchStore", () => ({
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
vi.mock("../../kds/kitchenRouting", async (actual) => ({
  ...(await actual<typeof import("../../kds/kitchenRouting")>()),
  printKitchenGroups: async (order: { items: unknown[] }) => {
    fake.printCalls += 1;
    return [{ key: "p1", lines: order.items, printerName: "Hot", printed: fake.printed }];
  },
}));
vi.mock("../../shell/providers/toast", () => ({
  toast: (o: { title: string }) => void fake.toasts.push(o.title),
  toastError: (title: string, description?: string) =>
    void fake.toasts.push(description ? `${title}: ${description}` : title),
}));
vi.mock("../../kds/cardOutbox", () => ({
  keepCardForLater: (_id: string, lines: CartLine[]) =>
    void fake.kept.push(lines.map((l) => l.cartId)),
}));

const { useSettingsStore } = await import("../../settings/useSettingsStore");
const { handleSendToKitchen } = await import("./kitchenSend");
const { kitchenDelta } = await import("../../kds/sendToKitchen");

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
    markItemsAsSent: (received: CartLine[]) =>
      void fake.marked.push(received.map((l) => `${l.cartId}×${l.quantity}`)),
    _flushPersist: async () => {},
    _kitchenOrder: () => ({
      orderId: fake.pos.liveOrderId,
      orderNumber: fake.pos.currentOrderNumber,
      orderType: "dine-in",
    }),
    holdOrder: () => {
      fake.holds += 1;
      (fake.pos as { orderItems: CartLine[] }).orderItems = [];
    },
  };
}

beforeEach(() => {
  Object.assign(fake, {
    marked: [],
    kept: [],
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
    autoHoldAfterKitchen: false,
  });
  useCatalogueStore.setState({ categories: [] });
  usePrintersStore.setState({
    kitchenStations: [],
    kitchenPrinters: [{ id: "p1", name: "Hot", isEnabled: true }] as never,
  });
});

describe("kitchen delta", () => {
  it("sends what is not yet sent, at its share of the line total, and keeps out what never goes", () => {
    const { routable, keptOut } = kitchenDelta(
      [
        line("a", { quantity: 5, sentQuantity: 2, totalPrice: 50 }),
        line("b", { kitchenStatus: "sent" }),
        line("c", { kitchenPrinterId: "never" }),
        line("d", { kitchenPrinterId: "none" }),
      ],
      [],
      [],
    );
    expect(routable.map((l) => [l.cartId, l.quantity, l.totalPrice, l._routedPrinterId])).toEqual([
      ["a", 3, 30, "p1"],
      ["d", 1, 10, "default"],
    ]);
    expect(keptOut.map((l) => l.cartId)).toEqual(["c"]);
  });
});

describe("sending to the kitchen", () => {
  it("writes a card, prints, marks what was sent and moves the order on", async () => {
    cart([line("a", { quantity: 3, sentQuantity: 1 }), line("b", { kitchenPrinterId: "never" })]);
    await handleSendToKitchen();
    expect(fake.cards).toHaveLength(1);
    expect(fake.printCalls).toBe(1);
    expect(fake.marked).toEqual([["a×2"]]);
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

  it("leaves lines set never to go to the kitchen alone, and says so", async () => {
    cart([line("a", { kitchenPrinterId: "never" })]);
    await handleSendToKitchen();
    expect([fake.cards.length, fake.printCalls, fake.toasts]).toEqual([0, 0, ["All Sent"]]);
    expect(fake.marked).toEqual([]);
  });

  it("with no kitchen printer and no station refuses, writes nothing and marks nothing", async () => {
    usePrintersStore.setState({ kitchenPrinters: [{ id: "p1", isEnabled: false }] as never });
    cart([line("a", { kitchenPrinterId: "" })]);
    await handleSendToKitchen();
    expect([fake.cards.length, fake.printCalls, fake.marked, fake.statuses]).toEqual([
      0,
      0,
      [],
      [],
    ]);
    expect(fake.toasts).toEqual([
      "Not sent: No kitchen printer or kitchen display is set up. Add one in Settings, Kitchen.",
    ]);
  });

  it("with a station but no enabled printer writes the card, says so and marks", async () => {
    usePrintersStore.setState({
      kitchenPrinters: [{ id: "p1", isEnabled: false }] as never,
      kitchenStations: [
        { id: "s1", name: "Grill", code: "G", active: true, isDefault: true, displayOrder: 0 },
      ],
    });
    cart([line("a", { kitchenPrinterId: "" })]);
    await handleSendToKitchen();
    expect([fake.cards.length, fake.printCalls, fake.toasts]).toEqual([
      1,
      0,
      ["Printer Offline: No enabled kitchen printers found. Please check your settings."],
    ]);
    expect(fake.marked).toEqual([["a×1"]]);
  });

  it("keeps the lines pending and names them when neither the card nor a ticket reached the kitchen", async () => {
    fake.cardId = null;
    fake.printed = 0;
    cart([line("a", { name: "Soup", quantity: 2 })]);
    await handleSendToKitchen();
    expect(fake.marked).toEqual([]);
    expect(fake.statuses).toEqual([]);
    expect(fake.toasts).toEqual([
      "Not sent to the kitchen: 2 × Soup did not reach the kitchen (the kitchen display could not be reached; Hot did not print). They are still pending.",
    ]);
  });

  it("printed but without a card: marks what printed and keeps the card to write later", async () => {
    fake.cardId = null;
    cart([line("a")]);
    await handleSendToKitchen();
    expect(fake.marked).toEqual([["a×1"]]);
    expect(fake.kept).toEqual([["a"]]);
    expect(fake.statuses).toEqual(["sent_to_kitchen"]);
    // Never "Not sent" for what the printer took.
    expect(fake.toasts).toEqual(["Printed; the display gets it when the connection is back"]);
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
