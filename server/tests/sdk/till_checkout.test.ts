// The till's checkout against the data server: the cart's live order becomes one paid sale,
// even when its first save is still in flight; a refused sale keeps the cart.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type PocketBase from "pocketbase";
import { sleep, startServer, type TestServer } from "./server";
import { pb } from "../../../web/shell/pb";
import { newRegister } from "./fixtures";
import { signPagesInAsBoss } from "./pagesSession";
import { useToastStore } from "../../../web/shell/providers/toast";
import { handleConfirmPayment, useCheckoutStore } from "../../../web/pos/checkout/checkout";
import { orderService } from "../../../web/pos/orders/orderService";
import { useOrdersStore } from "../../../web/pos/orders/useOrdersStore";
import { usePosStore } from "../../../web/pos/state/usePosStore";

let server: TestServer;
let admin: PocketBase;
let till: string;

const store = () => usePosStore.getState();
const initial = usePosStore.getState();
const burger = { id: "p-burger", name: "Burger", price: 12 };
const fries = { id: "p-fries", name: "Fries", price: 18 };
const orderCount = async () => (await admin.collection("orders").getList(1, 1)).totalItems;
const movementsOf = (orderId: string) =>
  admin.collection("cash_transactions").getFullList({ filter: `related_order_id = "${orderId}"` });

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  till = await newRegister(admin, 0);
  await signPagesInAsBoss(server, admin);
});

afterAll(async () => {
  pb.authStore.clear();
  expect(await server.stop()).toBe(0);
});

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
  usePosStore.setState(initial, true);
  useToastStore.setState({ toasts: [] });
  useCheckoutStore.setState({ processing: false, paymentOpen: true });
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("checkout at the till", () => {
  it("during the first create completes that record: one sale, one record, split tenders", async () => {
    const before = await orderCount();
    const create = orderService.create.bind(orderService);
    // The create lands at once but its answer comes late: checkout must wait for it.
    vi.spyOn(orderService, "create").mockImplementation(async (order) => {
      const stored = await create(order);
      await sleep(300);
      return stored;
    });
    store().addToCart(burger);
    await vi.advanceTimersByTimeAsync(500);
    store().addToCart(fries);
    expect([store().isPersisting, store().liveOrderId]).toEqual([true, null]);

    await handleConfirmPayment(
      [
        { method: "cash", amount: 20, registerId: till },
        { method: "card", amount: 10, registerId: till },
      ],
      0,
      false,
      undefined,
      till,
    );

    expect(await orderCount()).toBe(before + 1);
    const [sale] = useOrdersStore.getState().orders;
    const record = await admin.collection("orders").getOne(sale.id);
    expect(record).toMatchObject({
      payment_status: "paid",
      payment_method: "Split",
      status: "completed",
      total: 30,
    });
    expect(record.items).toHaveLength(2);
    const descriptions = (await movementsOf(sale.id)).map((m) => m.description).sort();
    expect(descriptions).toEqual([
      `POS Order #${record.order_number} - Walk-in Customer (card)`,
      `POS Order #${record.order_number} - Walk-in Customer (cash)`,
    ]);
    expect([store().orderItems, store().liveOrderId]).toEqual([[], null]);
    expect(useCheckoutStore.getState()).toEqual({
      processing: false,
      paymentOpen: false,
    });
  });

  it("refused by the server keeps the cart, the dialog and the live order", async () => {
    store().addToCart(burger);
    await vi.advanceTimersByTimeAsync(500);
    await store()._flushPersist();
    const liveId = store().liveOrderId;
    vi.spyOn(console, "error").mockImplementation(() => {});
    await handleConfirmPayment(
      [{ method: "cash", amount: 12, registerId: "nosuchregister0" }],
      0,
      false,
      undefined,
      "nosuchregister0",
    );
    expect(useToastStore.getState().toasts[0]).toMatchObject({
      title: "Transaction Failed",
    });
    expect([store().orderItems.length, store().liveOrderId]).toEqual([1, liveId]);
    expect(useCheckoutStore.getState().paymentOpen).toBe(true);
    expect((await admin.collection("orders").getOne(liveId!)).payment_status).toBe("unpaid");
  });
});
