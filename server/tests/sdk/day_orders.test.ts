// The day's orders as the counts read them: a paid table order the kitchen display has
// finished is completed, from whichever terminal the last step came; the till starts each
// order clean, and a cart emptied before the kitchen saw it leaves no order behind, while
// one the kitchen has is cancelled.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type PocketBase from "pocketbase";
import { startServer, until, type TestServer } from "./server";
import { pb } from "../../../web/shell/pb";
import { kitchenWithDisplay, OFFICE_STAFF, signInMember } from "./fixtures";
import { signPagesInAsBoss } from "./pagesSession";
import { usePosStore } from "../../../web/pos/state/usePosStore";

let server: TestServer;
let admin: PocketBase;
let cashier: PocketBase;
let pizza: string; // the catalogue's Pizza, at 12
const store = () => usePosStore.getState();
const initial = usePosStore.getState();

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  cashier = await signInMember(server, admin, OFFICE_STAFF.cashier);
  pizza = (await admin.collection("products").create({ name: "Pizza", price: 12 })).id;
  await signPagesInAsBoss(server, admin);
});

afterAll(async () => {
  pb.authStore.clear();
  expect(await server.stop()).toBe(0);
});

const order = (fields: Record<string, unknown>) =>
  cashier.collection("orders").create({
    status: "sent_to_kitchen",
    payment_status: "unpaid",
    total: 12,
    items: [{ id: pizza, name: "Pizza", quantity: 1, basePrice: 12 }],
    ...fields,
  });
/** The catalogue's Pizza as a till line the kitchen has. */
const sentPizza = () => ({
  cartId: "c1",
  id: pizza,
  name: "Pizza",
  quantity: 1,
  basePrice: 12,
  totalPrice: 12,
  selectedAddons: [],
  kitchenStatus: "sent" as const,
  sentQuantity: 1,
});
const statusOf = async (id: string) =>
  (await admin.collection("orders").getOne(id)).status as string;

describe("paid means done", () => {
  // The kitchen works from a display.
  beforeAll(() => kitchenWithDisplay(admin));

  it("paid, then marked ready on the kitchen's display: completed", async () => {
    const o = await order({});
    await admin.collection("orders").update(o.id, { payment_status: "paid", amount_paid: 12 });
    expect(await statusOf(o.id)).toBe("sent_to_kitchen");
    // The display's Ready, from another terminal.
    await cashier.collection("orders").update(o.id, { status: "ready" });
    const done = await admin.collection("orders").getOne(o.id);
    expect([done.status, Boolean(done.completed_at)]).toEqual(["completed", true]);
  });

  it.each([
    // Finished by the kitchen, then paid: completed at payment.
    [{ status: "ready" }, { payment_status: "paid", amount_paid: 12 }, "completed"],
    [{ status: "served" }, { payment_status: "paid", amount_paid: 12 }, "completed"],
    // Paid while cooking: the cards stay on the display.
    [{ status: "in_preparation" }, { payment_status: "paid", amount_paid: 12 }, "in_preparation"],
    // Partly paid and ready: still owed.
    [{ status: "ready" }, { payment_status: "partial", amount_paid: 5 }, "ready"],
    // A queue number waits for the pickup board's hand-over.
    [
      { status: "ready", queue_number: "007" },
      { payment_status: "paid", amount_paid: 12 },
      "ready",
    ],
  ])("%j then %j is %s", async (start, payment, expected) => {
    const o = await order(start);
    await admin.collection("orders").update(o.id, payment);
    expect(await statusOf(o.id)).toBe(expected);
  });
});

describe("a done order's pager", () => {
  const released = (orderId: string) =>
    admin.collection("pager_events").getFullList({ filter: `order_id = "${orderId}"` });

  it("stays with the guest of a paid order the kitchen finished, and goes back at the hand-over", async () => {
    const o = await order({ pager_number: "7", pager_status: "assigned" });
    await admin.collection("orders").update(o.id, { payment_status: "paid", amount_paid: 12 });
    await cashier.collection("orders").update(o.id, { status: "ready" });
    const ready = await admin.collection("orders").getOne(o.id);
    expect([ready.status, ready.pager_status]).toEqual(["ready", "assigned"]);
    // The pickup board's hand-over names the status only.
    await cashier.collection("orders").update(o.id, { status: "completed" });
    const done = await admin.collection("orders").getOne(o.id);
    expect([done.status, done.pager_number, done.pager_status]).toEqual([
      "completed",
      "7",
      "released",
    ]);
    expect(await released(o.id)).toMatchObject([
      {
        action: "auto_released",
        pager_number: "7",
        order_number: done.order_number,
      },
    ]);
  });

  it.each([
    ["cancelled", { status: "cancelled" }],
    ["served", { status: "served" }],
  ])("goes back when the order is %s", async (_, write) => {
    const o = await order({ pager_number: "8", pager_status: "assigned" });
    await admin.collection("orders").update(o.id, write);
    expect((await admin.collection("orders").getOne(o.id)).pager_status).toBe("released");
    expect(await released(o.id)).toHaveLength(1);
  });

  it("is logged once when the page gives it back itself, and stays while cooking", async () => {
    const o = await order({ pager_number: "9", pager_status: "assigned" });
    await cashier.collection("orders").update(o.id, { status: "in_preparation" });
    expect((await admin.collection("orders").getOne(o.id)).pager_status).toBe("assigned");
    // The till's own release writes the status and the pager together and logs it itself.
    await cashier
      .collection("orders")
      .update(o.id, { status: "completed", pager_status: "released" });
    expect(await released(o.id)).toEqual([]);
  });
});

describe("a new order starts clean", () => {
  beforeEach(() => usePosStore.setState(initial, true));

  it("the guests of a table's order are not the next order's", async () => {
    usePosStore.setState({
      guests: 2,
      selectedTable: "t1",
      selectedWaiter: { id: "w" } as never,
    });
    store().clearCart();
    expect(store()).toMatchObject({
      guests: 0,
      selectedTable: null,
      selectedWaiter: null,
    });
  });

  it("an emptied cart never sent leaves no order; one the kitchen has is cancelled", async () => {
    store().addToCart({ id: "p-tea", name: "Tea", price: 3 });
    await until(() => Boolean(store().liveOrderId), "the live order");
    const id = store().liveOrderId!;
    await store().clearItems();
    expect(store().liveOrderId).toBeNull();
    await expect(admin.collection("orders").getOne(id)).rejects.toMatchObject({
      status: 404,
    });

    const sent = await order({ status: "sent_to_kitchen" });
    usePosStore.setState({
      liveOrderId: sent.id,
      orderStatus: "sent_to_kitchen",
      orderItems: [sentPizza()],
    });
    await store().clearItems();
    const cancelled = await admin.collection("orders").getOne(sent.id);
    // Kept as the kitchen had it, cancelled: no ghost at the shift's close.
    expect([cancelled.status, cancelled.items.length]).toEqual(["cancelled", 1]);
    expect(store()).toMatchObject({ liveOrderId: null, orderItems: [] });
    const audit = await admin
      .collection("order_audit_logs")
      .getFullList({ filter: `order_id = "${sent.id}"` });
    expect(audit.map((a) => a.action_type)).toContain("order_voided");
  });

  it("clearing a sent order without the right to cancel keeps it and the cart", async () => {
    const sent = await order({ status: "sent_to_kitchen" });
    const line = sentPizza();
    const boss = [pb.authStore.token, pb.authStore.record] as const;
    pb.authStore.save(cashier.authStore.token, cashier.authStore.record);
    usePosStore.setState({
      liveOrderId: sent.id,
      orderStatus: "sent_to_kitchen",
      orderItems: [line],
    });
    await store().clearItems();
    expect((await admin.collection("orders").getOne(sent.id)).status).toBe("sent_to_kitchen");
    expect(store()).toMatchObject({ liveOrderId: sent.id, orderItems: [line] });
    pb.authStore.save(...boss);
  });
});
