import { beforeEach, describe, expect, it, vi } from "vitest";
import { useSettingsStore } from "../../settings/useSettingsStore";
import type { CartLine } from "../orders/cartLines";
import type { KioskOrder } from "../state/kioskOrdersApi";

// The data server as far as an approval reaches it: the orders and the kiosk orders.
const server = vi.hoisted(() => ({
  rows: new Map<string, Record<string, unknown>>(),
  writes: [] as { op: string; body: Record<string, unknown> }[],
  kiosk: [] as Record<string, unknown>[],
}));
vi.mock("../orders/orderService", () => ({
  orderService: {
    create: async (order: Record<string, unknown>) => {
      server.writes.push({ op: "create", body: order });
      const stored = { ...order, id: "o1", updated: new Date(1) };
      server.rows.set("o1", stored);
      return stored;
    },
    update: async (id: string, partial: Record<string, unknown>) => {
      server.writes.push({ op: "update", body: partial });
      const { ifUpdated: _read, ...fields } = partial;
      const stored = { ...server.rows.get(id), ...fields, id, updated: new Date(2) };
      server.rows.set(id, stored);
      return stored;
    },
  },
}));
vi.mock("../orders/ordersApi", () => ({
  ORDER_CHANGED: "order_changed",
  ordersApi: { getById: async (id: string) => server.rows.get(id) },
}));
vi.mock("../state/kioskOrdersApi", () => ({
  kioskOrdersApi: { update: async (_id: string, body: never) => void server.kiosk.push(body) },
}));
// The kitchen send the till's Kitchen button uses: which units the kitchen takes.
const kitchen = vi.hoisted(() => ({
  sent: [] as { lines: CartLine[]; order: Record<string, unknown> }[],
  takes: (lines: CartLine[]) => lines,
}));
vi.mock("../../kds/sendToKitchen", () => ({
  sendToKitchen: async (lines: CartLine[], order: Record<string, unknown>) => {
    kitchen.sent.push({ lines, order });
    const received = kitchen.takes(lines);
    const missed = lines.filter((l) => !received.includes(l));
    return { received, missed, keptOut: [], noKitchen: false };
  },
}));

const { approveKioskOrder } = await import("./kioskApproval");

const line = (cartId: string, quantity: number): CartLine => ({
  cartId,
  id: "p1",
  name: cartId,
  quantity,
  basePrice: 4,
  totalPrice: 4 * quantity,
  selectedAddons: [],
  kitchenStatus: "pending",
});

const kioskOrder = {
  id: "k1",
  kioskOrderNumber: "K-012",
  orderNumber: "",
  items: [line("soup", 2), line("bread", 1)],
  total: 12,
  subtotal: 12,
  discount: 0,
  tax: 0,
  status: "pending",
  timestamp: undefined,
  orderType: "takeaway",
  note: "",
} as unknown as KioskOrder;

const stored = () =>
  (server.rows.get("o1")?.items as CartLine[]).map((l) => [l.cartId, l.sentQuantity ?? 0]);

beforeEach(() => {
  server.rows.clear();
  server.writes = [];
  server.kiosk = [];
  kitchen.sent = [];
  kitchen.takes = (lines) => lines;
  useSettingsStore.setState({ enableQueueSystem: false });
});

describe("approving a kiosk order", () => {
  it("stores its lines pending, sends them as the till does and marks what the kitchen took", async () => {
    kitchen.takes = (lines) => lines.filter((l) => l.cartId === "soup");
    const approval = await approveKioskOrder(kioskOrder, true);
    expect(approval).toEqual({ orderNumber: "K-012", notAllReceived: true });
    const created = server.writes[0].body.items as CartLine[];
    expect(created.map((l) => l.sentQuantity ?? 0)).toEqual([0, 0]);
    expect(kitchen.sent[0].order).toMatchObject({ orderId: "o1", source: "KIOSK" });
    expect(kitchen.sent[0].lines.map((l) => [l.cartId, l.quantity])).toEqual([
      ["soup", 2],
      ["bread", 1],
    ]);
    expect(stored()).toEqual([
      ["soup", 2],
      ["bread", 0],
    ]);
    expect(server.kiosk).toEqual([{ status: "approved", orderNumber: "K-012" }]);
  });

  it("with nothing received marks nothing; without the kitchen sends nothing", async () => {
    kitchen.takes = () => [];
    await approveKioskOrder(kioskOrder, true);
    expect(server.writes.map((w) => w.op)).toEqual(["create"]);
    kitchen.sent = [];
    expect(await approveKioskOrder(kioskOrder, false)).toEqual({
      orderNumber: "K-012",
      notAllReceived: false,
    });
    expect(kitchen.sent).toEqual([]);
    expect(stored()).toEqual([
      ["soup", 0],
      ["bread", 0],
    ]);
  });
});
