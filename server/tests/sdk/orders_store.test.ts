// The pages' orders layer against the real data server: numbers and queue numbers come from the
// server's transactions, a retried create finds its order, a payment moves the order's status
// through the server's recompute, and a delete takes the payments with it.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type PocketBase from "pocketbase";
import { startServer, type TestServer } from "./server";
import { pb } from "../../../web/shell/pb";
import { signPagesInAsBoss } from "./pagesSession";
import { useSettingsStore } from "../../../web/settings/useSettingsStore";
import { genPbRecordId } from "../../../web/shell/genPbRecordId";
import { generateOrderNumber, todayStamp } from "../../../web/pos/orders/orderNumbers";
import { ordersApi } from "../../../web/pos/orders/ordersApi";
import { useOrdersStore } from "../../../web/pos/orders/useOrdersStore";
import { recalcOrderAfterPaymentChange } from "../../../web/pos/payment/usePaymentStore";

let server: TestServer;
let admin: PocketBase;

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  await signPagesInAsBoss(server, admin);
  useSettingsStore.setState({
    enableQueueSystem: true,
    autoAssignQueueNumber: true,
  });
});

afterAll(async () => {
  pb.authStore.clear();
  expect(await server.stop()).toBe(0);
});

describe("orders against the data server", () => {
  it("numbers each source's orders of the terminal's day in turn", async () => {
    const stamp = todayStamp();
    expect(await generateOrderNumber("POS")).toBe(`${stamp}#0001`);
    expect(await generateOrderNumber("POS")).toBe(`${stamp}#0002`);
    expect(await generateOrderNumber("KIOSK")).toBe(`${stamp}#K0001`);
    expect(await generateOrderNumber("ONLINE")).toBe(`${stamp}#N0001`);
  });

  it("the store's orders get their number and queue number from the server", async () => {
    const store = useOrdersStore.getState();
    const first = await store.addOrder({
      sourceType: "POS",
      status: "sent_to_kitchen",
      total: 30,
    });
    const second = await store.addOrder({
      sourceType: "POS",
      status: "sent_to_kitchen",
      total: 5,
    });
    const listed = useOrdersStore.getState().orders;
    const a = listed.find((o) => o.id === first)!;
    const b = listed.find((o) => o.id === second)!;
    expect(a.orderNumber).toMatch(new RegExp(`^${todayStamp()}#\\d{4}$`));
    expect(a.orderNumber).not.toBe(b.orderNumber);
    expect([a.queueNumber, b.queueNumber]).toEqual(["001", "002"]);
  });

  it("a create retried under the same id finds the order it made", async () => {
    const id = genPbRecordId();
    const made = await ordersApi.create({ id, sourceType: "POS", total: 12 });
    const again = await ordersApi.create({ id, sourceType: "POS", total: 12 });
    expect(again.id).toBe(made.id);
    expect(again.orderNumber).toBe(made.orderNumber);
  });

  it("a payment makes the order partial through the server's recompute, a delete takes it", async () => {
    const id = await useOrdersStore.getState().addOrder({
      sourceType: "POS",
      status: "pending",
      paymentStatus: "unpaid",
      total: 30,
    });
    // The payment as a payment route writes it; the page asks for the recompute.
    await admin.collection("payments").create({ order_id: id, amount: 10, method: "cash" });
    await recalcOrderAfterPaymentChange(id);
    const order = await ordersApi.getById(id);
    expect([order.amountPaid, order.balance, order.paymentStatus]).toEqual([10, 20, "partial"]);
    await useOrdersStore.getState().deleteOrder(order);
    const left = await pb.collection("payments").getFullList({ filter: `order_id = "${id}"` });
    expect(left).toEqual([]);
    await expect(ordersApi.getById(id)).rejects.toMatchObject({ status: 404 });
  });

  it("a final status frees the pager and the event is logged", async () => {
    const id = await useOrdersStore.getState().addOrder({
      sourceType: "POS",
      status: "ready",
      paymentStatus: "unpaid",
      total: 8,
    });
    await useOrdersStore.getState().assignPager(id, " 12 ");
    await useOrdersStore.getState().updateOrderStatus(id, "served");
    const stored = await ordersApi.getById(id);
    expect([stored.pagerNumber, stored.pagerStatus]).toEqual(["12", "released"]);
    // The pager log is written after the order, without holding it up.
    const events = () =>
      pb.collection("pager_events").getFullList({ filter: `order_id = "${id}"`, sort: "created" });
    let logged = await events();
    for (let i = 0; i < 50 && logged.length < 2; i++) {
      await new Promise((r) => setTimeout(r, 20));
      logged = await events();
    }
    expect(logged.map((e) => e.action)).toEqual(["assigned", "auto_released"]);
    expect(logged[0].user_name).toBe("Boss");
  });

  it("the order desk's filters and counts run on the server", async () => {
    const page = await ordersApi.getPage({
      from: new Date(),
      to: new Date(),
      search: 'x"',
    });
    expect(page.totalItems).toBe(0);
    const counts = await ordersApi.getCounts({
      from: new Date(),
      to: new Date(),
    });
    expect(counts.all).toBeGreaterThanOrEqual(4);
    expect(counts.unpaid).toBeGreaterThanOrEqual(1);
  });
});

describe("an order-page edit another terminal overtook", () => {
  const line = (name: string, quantity = 1) => ({
    cartId: `c-${name}`,
    id: `p-${name}`,
    name,
    quantity,
    basePrice: 5,
    totalPrice: 5 * quantity,
    selectedAddons: [],
    kitchenStatus: "pending",
  });

  it("goes again as its own changes only: the other terminal's new line stays", async () => {
    const created = await admin.collection("orders").create({
      items: [line("Soup"), line("Tea")],
      subtotal: 10,
      total: 10,
      status: "pending",
      note: "",
    });
    const opened = await ordersApi.getById(created.id);
    // Another terminal adds Cake and notes the order before this editor saves.
    await admin.collection("orders").update(created.id, {
      items: [...created.items, line("Cake")],
      subtotal: 15,
      total: 15,
      note: "window seat",
    });
    let conflicts = 0;
    // This editor took Tea away and made Soup two.
    const edited = {
      ...opened,
      items: [line("Soup", 2)],
      subtotal: 10,
      total: 10,
    } as typeof opened;
    const stored = await useOrdersStore
      .getState()
      .updateOrder(edited, { base: opened, onConflict: () => conflicts++ });
    expect(
      stored.items.map(
        (l) => `${(l as { name: string }).name}×${(l as { quantity: number }).quantity}`,
      ),
    ).toEqual(["Soup×2", "Cake×1"]);
    expect([stored.total, stored.note, conflicts]).toEqual([15, "window seat", 0]);
  });
});
