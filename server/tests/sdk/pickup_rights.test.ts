// The pickup counter's order writes on the real data server, made through the pages' own store:
// each counter right passes them, a member without one is refused and the order stays as it was.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type PocketBase from "pocketbase";
import { failure, newMember, startServer, type TestServer } from "./server";
import { pb } from "../../../web/shell/pb";
import { useOrdersStore } from "../../../web/pos/orders/useOrdersStore";

let server: TestServer;
let admin: PocketBase;

const member = (email: string, grant: string[]) =>
  newMember(server, admin, email, {
    name: email.split("@")[0],
    role: "custom",
    role_key: "accountant",
    permission_overrides: { grant: ["orders.view", ...grant], revoke: [] },
  });

const readyOrder = () =>
  admin.collection("orders").create({
    status: "ready",
    total: 12.5,
    queue_number: "042",
    queue_called_at: new Date(Date.now() - 60_000).toISOString(),
    call_count: 0,
    pager_number: "7",
    pager_status: "assigned",
  });
const stored = (id: string) => admin.collection("orders").getOne(id);

/** Signs the pages' client in as `who` and loads the orders into the store, as a board does. */
async function actAs(who: PocketBase) {
  pb.authStore.save(who.authStore.token, who.authStore.record);
  await useOrdersStore.getState().syncOrders();
}

const orders = () => useOrdersStore.getState();
const pickupWrites: [string, (id: string) => Promise<unknown>][] = [
  ["hand over", (id) => orders().updateOrderStatus(id, "completed")],
  ["send back", (id) => orders().updateOrderStatus(id, "in_preparation")],
  ["call again", (id) => orders().updateOrderFull(id, { queueCalledAt: new Date(), callCount: 1 })],
];

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  pb.baseURL = server.url;
});

afterAll(async () => {
  pb.authStore.clear();
  expect(await server.stop()).toBe(0);
});

describe("pickup writes", () => {
  it.each(["sales.complete_sale", "orders.edit", "kds.manage"])(
    "a member holding %s hands over, sends back and calls again",
    async (right) => {
      await actAs(await member(`${right.replace(/\./g, "-")}@quenzo.test`, [right]));

      const handed = await readyOrder();
      await orders().syncOrders();
      await orders().updateOrderStatus(handed.id, "completed");
      const done = await stored(handed.id);
      expect([done.status, done.pager_status, Boolean(done.completed_at)]).toEqual([
        "completed",
        "released",
        true,
      ]);

      const back = await readyOrder();
      await orders().syncOrders();
      await orders().updateOrderStatus(back.id, "in_preparation");
      expect((await stored(back.id)).status).toBe("in_preparation");

      const called = await readyOrder();
      await orders().syncOrders();
      await orders().updateOrderFull(called.id, {
        queueCalledAt: new Date(),
        callCount: 1,
      });
      const again = await stored(called.id);
      expect(again.call_count).toBe(1);
      expect(new Date(again.queue_called_at).getTime()).toBeGreaterThan(
        new Date(called.queue_called_at).getTime(),
      );
    },
  );

  it.each(pickupWrites)("a member without a counter right cannot %s", async (_name, write) => {
    const order = await readyOrder();
    await actAs(await member(`outsider-${_name.replace(" ", "-")}@quenzo.test`, []));
    const err = await failure(write(order.id));
    expect(err.status).toBe(403);
    const after = await stored(order.id);
    expect([after.status, after.call_count, after.queue_called_at, after.pager_status]).toEqual([
      "ready",
      0,
      order.queue_called_at,
      "assigned",
    ]);
  });

  it("a member without a counter right still writes other fields of a ready order", async () => {
    const order = await readyOrder();
    await actAs(await member("note-writer@quenzo.test", []));
    await orders().updateOrderFull(order.id, { note: "no onions" });
    expect((await stored(order.id)).note).toBe("no onions");
  });
});
