// The day's orders as the counts read them: a paid order the kitchen has finished is completed,
// from whichever terminal the last step came; the till starts each order clean, and a cart
// emptied before the kitchen saw it leaves no order behind.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type PocketBase from "pocketbase";
import {
  newMember,
  signInOwner,
  startServer,
  until,
  type TestServer,
} from "./server";
import { pb } from "../../../web/shell/pb";
import {
  currentUserOf,
  useUserStore,
} from "../../../web/shell/access/userStore";
import { usePosStore } from "../../../web/pos/usePosStore";

let server: TestServer;
let admin: PocketBase;
let cashier: PocketBase;
let pizza: string; // the catalogue's Pizza, at 12
const store = () => usePosStore.getState();
const initial = usePosStore.getState();

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  cashier = await newMember(server, admin, "cashier@quenzo.test", {
    name: "Carl",
    role: "cashier",
    role_key: "cashier",
  });
  pizza = (
    await admin.collection("products").create({ name: "Pizza", price: 12 })
  ).id;
  await signInOwner(server, admin, pb);
  useUserStore.setState({
    currentUser: currentUserOf(pb.authStore.record as Record<string, unknown>),
  });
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
const statusOf = async (id: string) =>
  (await admin.collection("orders").getOne(id)).status as string;

describe("paid means done", () => {
  it("paid, then marked ready on the kitchen's display: completed", async () => {
    const o = await order({});
    await admin
      .collection("orders")
      .update(o.id, { payment_status: "paid", amount_paid: 12 });
    expect(await statusOf(o.id)).toBe("sent_to_kitchen");
    // The display's Ready, from another terminal.
    await cashier.collection("orders").update(o.id, { status: "ready" });
    const done = await admin.collection("orders").getOne(o.id);
    expect([done.status, Boolean(done.completed_at)]).toEqual([
      "completed",
      true,
    ]);
  });

  it.each([
    // Finished by the kitchen, then paid: completed at payment.
    [
      { status: "ready" },
      { payment_status: "paid", amount_paid: 12 },
      "completed",
    ],
    [
      { status: "served" },
      { payment_status: "paid", amount_paid: 12 },
      "completed",
    ],
    // Paid while cooking: the cards stay on the display.
    [
      { status: "in_preparation" },
      { payment_status: "paid", amount_paid: 12 },
      "in_preparation",
    ],
    // Partly paid and ready: still owed.
    [
      { status: "ready" },
      { payment_status: "partial", amount_paid: 5 },
      "ready",
    ],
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

  it("an emptied cart never sent leaves no order; one the kitchen has stays", async () => {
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
      orderItems: [
        {
          cartId: "c1",
          id: pizza,
          name: "Pizza",
          quantity: 1,
          basePrice: 12,
          totalPrice: 12,
          selectedAddons: [],
          kitchenStatus: "sent",
          sentQuantity: 1,
        },
      ],
    });
    await store().clearItems();
    await until(
      async () =>
        (await admin.collection("orders").getOne(sent.id)).items.length === 0,
      "the emptied sent order",
    );
  });
});
