// The pages' customer store against the real data server: the held copy's balance and loyalty
// figures never travel back, and balance deltas from many callers all land.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type PocketBase from "pocketbase";
import { signInOwner, startServer, type TestServer } from "./server";
import { pb } from "../../../web/shell/pb";
import { useCustomerStore } from "../../../web/customers/useCustomerStore";

let server: TestServer;
let admin: PocketBase;

const store = () => useCustomerStore.getState();

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  await signInOwner(server, admin, pb);
});

afterAll(async () => {
  pb.authStore.clear();
  expect(await server.stop()).toBe(0);
});

describe("the customer store on the data server", () => {
  it("saving a stale held copy keeps the server's balance and points", async () => {
    const id = await store().addCustomer({
      name: "Lina",
      phone: "0550",
      status: "active",
    });
    await admin.collection("customers").update(id, { current_balance: 75, loyalty_points: 12 });
    const held = store().getCustomer(id)!;
    expect([held.currentBalance, held.loyaltyPoints]).toEqual([0, 0]);
    await store().updateCustomer({
      ...held,
      name: "Lina B.",
      status: "inactive",
    });
    const stored = await admin.collection("customers").getOne(id);
    expect([stored.name, stored.is_active, stored.current_balance, stored.loyalty_points]).toEqual([
      "Lina B.",
      false,
      75,
      12,
    ]);
    expect(store().getCustomer(id)).toMatchObject({
      status: "inactive",
      currentBalance: 75,
    });
  });

  it("50 deltas of +1 sent at once raise the balance by 50", async () => {
    const id = await store().addCustomer({ name: "Omar", status: "active" });
    await Promise.all(Array.from({ length: 50 }, () => store().updateCustomerBalance(id, 1)));
    expect((await admin.collection("customers").getOne(id)).current_balance).toBe(50);
    expect(store().activeOps).toBe(0);
  });
});
