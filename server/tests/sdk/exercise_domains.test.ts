import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type PocketBase from "pocketbase";
import { newMember, post, startServer, type TestServer } from "./server";

// A new exercise as the landed domains register it: sales records emptied, open orders blocking,
// registers, customer accounts and (when carried) points reopening at what they closed on.
let server: TestServer;
let admin: PocketBase;
let owner: PocketBase;

const PIN = "2468";

async function rollover(carry: Record<string, boolean>) {
  const preview = await post(owner, "/api/admin/exercise/preview");
  return post(owner, "/api/admin/exercise/rollover", {
    newName: `year ${Date.now()}`,
    carry,
    archiveFile: "/tmp/quenzo-exercise.qbk",
    pin: PIN,
    expectedActiveExerciseId: preview.body.activeId,
    confirm: "NEW EXERCISE",
  });
}

const count = async (collection: string) =>
  (await admin.collection(collection).getList(1, 1)).totalItems;

const addPoints = (customerId: string, points: number) =>
  post(owner, "/api/loyalty/adjust", {
    customerId,
    points,
    reason: "welcome",
    pin: PIN,
  });

const register = (id: string) => admin.collection("cash_registers").getOne(id);
const customer = (id: string) => admin.collection("customers").getOne(id);

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  owner = await newMember(server, admin, "owner@quenzo.test", {
    name: "owner",
    role: "custom",
    role_key: "owner",
  });
  await post(owner, "/api/cash-drawer/set-pin", { pin: PIN });
  const settings = (await owner.collection("loyalty_settings").getFullList())[0];
  await owner.collection("loyalty_settings").update(settings.id, { enabled: true });
});

afterAll(async () => {
  expect(await server.stop()).toBe(0);
});

describe("a new fiscal exercise", () => {
  it("is blocked by an open order, then empties the sales and reopens the balances", async () => {
    const till = await owner.collection("cash_registers").create({
      name: "Till",
      initial_balance: 100,
      current_balance: 100,
      is_active: true,
    });
    // A sale's movement, as the checkout route writes it.
    await admin.collection("cash_transactions").create({
      register_id: till.id,
      type: "encaissement",
      operation_type: "sale",
      amount: 30,
    });
    const guest = await owner.collection("customers").create({ name: "Nadia", phone: "0550" });
    await post(owner, "/api/customers/balance-delta", {
      customerId: guest.id,
      delta: 50,
      reason: "Opening account",
    });
    await addPoints(guest.id, 40);
    const open = await owner.collection("orders").create({ status: "pending", total: 20 });
    await owner.collection("kitchen_dispatches").create({
      order_id: open.id,
      items: [{ cartId: "cart-soup", name: "Soup", quantity: 1 }],
      status: "new",
      timestamp: new Date().toISOString(),
    });
    await owner.collection("orders").create({ status: "completed", total: 10 });
    await admin.collection("cloud_orders").create({ cloud_id: "c-last-year", status: "mirrored" });

    expect((await post(owner, "/api/admin/exercise/preview")).body.preflight).toEqual({
      ok: false,
      heldOrders: 1,
      openSessions: 0,
    });
    expect((await rollover({})).body.error).toBe("blockers_open");
    expect((await post(owner, "/api/admin/exercise/resolve-blockers", { pin: PIN })).body).toEqual({
      ok: true,
      heldOrders: 1,
      openSessions: 0,
    });
    expect((await admin.collection("orders").getOne(open.id)).status).toBe("completed");

    expect((await rollover({})).status).toBe(200);
    for (const c of [
      "orders",
      "payments",
      "cash_transactions",
      "loyalty_transactions",
      "kitchen_dispatches",
      "cloud_orders",
    ])
      expect([c, await count(c)]).toEqual([c, 0]);
    expect(await register(till.id)).toMatchObject({
      initial_balance: 130,
      current_balance: 130,
      total_in: 0,
      total_out: 0,
    });
    // Points start afresh unless carried; the account balance carries by default.
    expect(await customer(guest.id)).toMatchObject({
      opening_balance: 50,
      current_balance: 50,
      loyalty_points: 0,
    });
  });

  it("reopens carried points as one adjustment the ledger adds up to, and empties registers", async () => {
    const guest = await owner.collection("customers").create({ name: "Omar", phone: "0551" });
    await addPoints(guest.id, 25);
    const till = (await admin.collection("cash_registers").getFullList())[0];
    const rent = await owner.collection("expense_categories").create({ name: "Rent" });
    await owner.collection("expenses").create({
      amount: 10,
      category: rent.id,
      source_id: till.id,
      description: "March",
    });

    expect((await rollover({ loyaltyPoints: true, cashBalances: false })).status).toBe(200);
    const rows = await admin
      .collection("loyalty_transactions")
      .getFullList({ filter: `customer_id = "${guest.id}"` });
    expect(rows.map((r) => [r.type, r.points, r.remaining_points])).toEqual([["adjust", 25, 25]]);
    expect(
      (await post(owner, "/api/loyalty/rebuild", { customerId: guest.id })).body,
    ).toMatchObject({ loyalty_points: 25 });
    expect(await register(till.id)).toMatchObject({
      initial_balance: 0,
      current_balance: 0,
    });
    // Expenses and their history go; their categories are carried.
    expect([await count("expenses"), await count("expense_audit_logs")]).toEqual([0, 0]);
    expect((await admin.collection("expense_categories").getOne(rent.id)).name).toBe("Rent");
  });

  it("closes open shifts at their expected cash and carries tables and staff as chosen", async () => {
    const till = await owner
      .collection("cash_registers")
      .create({ name: "Bar", initial_balance: 0, is_active: true });
    const opened = await post(owner, "/api/cash/sessions/open", {
      registerId: till.id,
      openingBalance: 60,
    });
    const sessionId = opened.body.session.id;
    await post(owner, "/api/cash/sessions/movement", {
      sessionId,
      direction: "in",
      amount: 15,
    });
    expect((await post(owner, "/api/admin/exercise/preview")).body.preflight).toEqual({
      ok: false,
      heldOrders: 0,
      openSessions: 1,
    });
    expect((await rollover({})).body).toMatchObject({
      error: "blockers_open",
      openSessions: 1,
    });
    expect((await post(owner, "/api/admin/exercise/resolve-blockers", { pin: PIN })).body).toEqual({
      ok: true,
      heldOrders: 0,
      openSessions: 1,
    });
    expect(await admin.collection("cash_sessions").getOne(sessionId)).toMatchObject({
      status: "closed",
      expected: 75,
      counted: 75,
      difference: 0,
      closed_by_name: "owner",
    });

    const floor = await owner.collection("floors").create({ name: "Terrace" });
    const table = await owner.collection("tables").create({
      name: "T1",
      floor_id: floor.id,
      status: "occupied",
      order_id: "gone",
    });
    await owner.collection("waiters").create({ name: "Walt" });
    await owner.collection("livreurs").create({ name: "Dina" });

    expect((await rollover({ tables: true, staff: false })).status).toBe(200);
    expect(await count("cash_sessions")).toBe(0);
    // Carried tables start free: the orders that sat at them are gone.
    expect(await admin.collection("tables").getOne(table.id)).toMatchObject({
      name: "T1",
      floor_id: floor.id,
      status: "available",
      order_id: "",
    });
    expect([await count("waiters"), await count("livreurs")]).toEqual([0, 0]);

    await owner.collection("waiters").create({ name: "Wafa" });
    expect((await rollover({ tables: false })).status).toBe(200);
    expect([await count("tables"), await count("floors")]).toEqual([0, 0]);
    expect(await count("waiters")).toBe(1);
  });
});
