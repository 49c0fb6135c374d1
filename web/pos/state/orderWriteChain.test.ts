import type { RecordModel } from "pocketbase";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { pb } from "../../shell/pb";
import type { CartLine } from "../orders/cartLines";
import { createLiveOrderSync } from "./liveOrderSync";
import { routeErrorCode } from "../../shell/errorMessage";
import { ORDER_CHANGED, ordersApi } from "../orders/ordersApi";
import { resetOrderWriteChains } from "../orders/orderWriteChain";
import { listedOrder, useOrdersStore } from "../orders/useOrdersStore";
import type { PosState } from "./usePosStore";

// The orders collection as the data server keeps it: each accepted write moves `updated` (in the
// server's own date form) and a write naming another `updated` is refused as stale.
const server = {
  rows: new Map<string, Record<string, unknown>>(),
  accepted: [] as Record<string, unknown>[],
  refused: [] as Record<string, unknown>[],
  clock: Date.UTC(2026, 2, 5, 10),
};
const serverStamp = () => new Date((server.clock += 1000)).toISOString().replace("T", " ");

function stale() {
  return Object.assign(new Error("The order was changed on another terminal."), {
    status: 409,
    response: { error: "order_changed" },
  });
}

const collection = {
  async create(body: Record<string, unknown>) {
    const row = { ...body, updated: serverStamp() };
    server.rows.set(String(body.id), row);
    return { ...row } as unknown as RecordModel;
  },
  async getOne(id: string) {
    await Promise.resolve();
    return { ...server.rows.get(id) } as RecordModel;
  },
  async update(id: string, body: Record<string, unknown>) {
    // The answer comes later than the request leaves, as over a network.
    await new Promise((resolve) => setTimeout(resolve, 5));
    const row = server.rows.get(id)!;
    const read = body.if_updated as string | undefined;
    if (
      read &&
      Date.parse(read.replace(" ", "T")) !== Date.parse(String(row.updated).replace(" ", "T"))
    ) {
      server.refused.push(body);
      throw stale();
    }
    const { if_updated: _read, updated: _client, ...fields } = body;
    const next: Record<string, unknown> = { ...row, ...fields, updated: serverStamp() };
    if (fields["print_count+"]) {
      delete next["print_count+"];
      next.print_count = Number(row.print_count ?? 0) + 1;
    }
    server.rows.set(id, next);
    server.accepted.push(body);
    return { ...next } as RecordModel;
  },
};
vi.spyOn(pb, "collection").mockReturnValue(collection as never);
// The routes an edit's cash follow-up calls answer nothing here.
vi.spyOn(pb, "send").mockResolvedValue({} as never);

const line = (cartId: string, quantity: number): CartLine =>
  ({
    cartId,
    id: cartId,
    name: cartId,
    quantity,
    basePrice: 5,
    totalPrice: 5 * quantity,
    selectedAddons: [],
    kitchenStatus: "pending",
  }) as CartLine;

/** The till with its live order `o1` saved once, as both of its stores read it. */
async function tillWithLiveOrder(cart: CartLine[] = [line("a", 2)]) {
  server.rows.set("o1", {
    id: "o1",
    order_number: "260305#0001",
    status: "pending",
    payment_status: "unpaid",
    items: [line("a", 2)],
    total: 10,
    updated: serverStamp(),
  });
  const stored = await ordersApi.getById("o1");
  useOrdersStore.setState({ orders: [listedOrder(stored)] });
  let state = {
    orderItems: cart,
    liveOrderId: "o1",
    currentOrderNumber: "260305#0001",
    currentOrderDate: null,
    selectedTable: null,
    selectedTableName: null,
    selectedWaiter: null,
    selectedLivreur: null,
    selectedCustomer: null,
    orderType: "takeaway",
    cartDiscount: 0,
    discountType: "%",
    discountValue: "0",
    guests: 2,
    expectedDuration: 60,
    clientId: "till-1",
    appliedPromotions: [],
    orderNote: "",
    currentOrderSource: "POS",
    orderStatus: "pending",
    loyaltyRedeemPoints: 0,
    loyaltyRedeemValue: 0,
    pendingOrders: [stored],
    activeCollaborators: {},
    sourceType: "POS",
    _needsPersistence: false,
    isPersisting: false,
    clearCart: () => {},
  } as unknown as PosState;
  const sync = createLiveOrderSync({
    get: () => state,
    set: (partial) => {
      state = { ...state, ...(typeof partial === "function" ? partial(state) : partial) };
    },
  });
  server.accepted = [];
  server.refused = [];
  return { sync, state: () => state };
}

beforeEach(() => {
  server.rows.clear();
  resetOrderWriteChains();
  vi.spyOn(console, "error").mockImplementation(() => {});
});

describe("one terminal's writes of one order", () => {
  it("go one after another after a kitchen send: the save, the status and the print count", async () => {
    const { sync } = await tillWithLiveOrder();
    // As the Kitchen button does: the cart marks what was received and saves, the status goes,
    // and the invoice counts one more print, all started before any answer came.
    sync.markSent([line("a", 2)]);
    await Promise.all([
      sync.flush(),
      useOrdersStore.getState().updateOrderStatus("o1", "sent_to_kitchen"),
      ordersApi.raisePrintCount("o1"),
    ]);
    expect(server.refused).toEqual([]);
    expect(server.accepted).toHaveLength(3);
    const row = server.rows.get("o1")!;
    expect(row).toMatchObject({ status: "sent_to_kitchen", print_count: 1 });
    expect((row.items as CartLine[])[0]).toMatchObject({ sentQuantity: 2 });
  });

  it("marks the received lines on the order as its save in flight left it", async () => {
    // A line added after the last save goes with the save the send starts.
    const { sync } = await tillWithLiveOrder([line("a", 2), line("b", 1)]);
    sync.markSent([line("a", 2)]);
    await Promise.all([
      sync.flush(),
      useOrdersStore.getState().markLinesReceived("o1", [line("a", 2)]),
      useOrdersStore.getState().updateOrderStatus("o1", "sent_to_kitchen"),
    ]);
    expect(server.refused).toEqual([]);
    const row = server.rows.get("o1")!;
    expect(row.status).toBe("sent_to_kitchen");
    expect((row.items as CartLine[]).map((l) => [l.cartId, l.sentQuantity ?? 0])).toEqual([
      ["a", 2],
      ["b", 0],
    ]);
  });

  it("start from a new order's own answer: a print counted first leaves its save current", async () => {
    const created = await ordersApi.create({
      id: "o2",
      orderNumber: "260305#0002",
      status: "pending",
      sourceType: "POS",
    });
    await Promise.all([
      ordersApi.raisePrintCount("o2"),
      ordersApi.update("o2", { note: "by the window", ifUpdated: created.updated }),
    ]);
    expect(server.refused).toEqual([]);
    expect(server.rows.get("o2")).toMatchObject({ print_count: 1, note: "by the window" });
  });

  it("is still refused after another terminal's write, and re-applied on the order read again", async () => {
    const { sync } = await tillWithLiveOrder();
    sync.markSent([line("a", 2)]);
    await sync.flush();
    // Another terminal takes a payment meanwhile; this till has not heard of it.
    const row = server.rows.get("o1")!;
    server.rows.set("o1", { ...row, amount_paid: 4, updated: serverStamp() });
    await useOrdersStore.getState().updateOrderStatus("o1", "ready");
    expect(server.refused).toHaveLength(1);
    expect(server.rows.get("o1")).toMatchObject({ status: "ready", amount_paid: 4 });
  });
});

describe("a write another terminal overtook", () => {
  /** Another terminal's write of o1, which this till has not heard of. */
  const elsewhere = (fields: Record<string, unknown>) =>
    server.rows.set("o1", { ...server.rows.get("o1")!, ...fields, updated: serverStamp() });
  const itemsOf = () => (server.rows.get("o1")!.items as CartLine[]).map((l) => l.cartId);

  it.each([
    ["the kitchen moved it on", { status: "ready" }, true, "ready"],
    [
      "it was completed with a rest still owed",
      { status: "completed", payment_status: "partial" },
      false,
      "completed",
    ],
    ["it was paid", { payment_status: "paid" }, false, "pending"],
  ])(
    "the live order's save, when %s, goes again only on an open order",
    async (_, change, again, status) => {
      const { sync } = await tillWithLiveOrder([line("a", 2), line("b", 1)]);
      elsewhere(change);
      await sync.persist();
      expect(server.refused).toHaveLength(1);
      expect([server.accepted.length > 0, itemsOf(), server.rows.get("o1")!.status]).toEqual([
        again,
        again ? ["a", "b"] : ["a"],
        status,
      ]);
    },
  );

  it("a status goes again on a paid order: the kitchen's state still moves", async () => {
    await tillWithLiveOrder();
    elsewhere({ status: "in_preparation", payment_status: "paid" });
    await useOrdersStore.getState().updateOrderStatus("o1", "ready");
    expect(server.rows.get("o1")).toMatchObject({ status: "ready", payment_status: "paid" });
  });

  it.each([
    ["the kitchen moved it on", { status: "ready" }, "cancelled"],
    ["it was paid", { payment_status: "paid" }, "refused"],
    ["it was completed", { status: "completed" }, "refused"],
  ])("a cancel, when %s, cancels an open unpaid order", async (_, change, outcome) => {
    await tillWithLiveOrder();
    const listed = useOrdersStore.getState().orders[0];
    elsewhere(change);
    const cancel = useOrdersStore
      .getState()
      .updateOrder({ ...listed, status: "cancelled", cancelNote: "no driver" })
      .then(
        () => "cancelled",
        (error) => (routeErrorCode(error) === ORDER_CHANGED ? "refused" : String(error)),
      );
    expect(await cancel).toBe(outcome);
    // The list shows the order as the server holds it, whatever the outcome.
    expect(useOrdersStore.getState().orders[0].status).toBe(server.rows.get("o1")!.status);
  });
});
