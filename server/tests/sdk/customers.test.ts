import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type PocketBase from "pocketbase";
import { failure, newMember, signIn, startServer, type TestServer } from "./server";
import { TINY_PNG } from "./fixtures";

let server: TestServer;
let admin: PocketBase;
let manager: PocketBase; // customers.*
let cashier: PocketBase; // customers.create, payments.apply, sales.complete_sale; no customers.edit
let waiter: PocketBase; // reads customers only

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  manager = await newMember(server, admin, "manager@quenzo.test", {
    role: "custom",
    role_key: "manager",
  });
  cashier = await newMember(server, admin, "cashier@quenzo.test", {
    role: "cashier",
    role_key: "cashier",
  });
  waiter = await newMember(server, admin, "waiter@quenzo.test", {
    role: "waiter",
    role_key: "waiter",
  });
});

afterAll(async () => {
  expect(await server.stop()).toBe(0);
});

const customers = (pb: PocketBase) => pb.collection("customers");
const delta = (pb: PocketBase, customerId: unknown, value: unknown, reason: unknown = "Recount") =>
  pb.send("/api/customers/balance-delta", {
    method: "POST",
    body: { customerId, delta: value, reason },
  });

describe("customer writes", () => {
  it("follow the create, edit and delete rights", async () => {
    const c = await customers(cashier).create({
      name: "Nadia",
      phone: "0550 11 22 33",
    });
    expect([403, 404]).toContain(
      (await failure(customers(cashier).update(c.id, { notes: "x" }))).status,
    );
    expect([400, 403]).toContain((await failure(customers(waiter).create({ name: "W" }))).status);
    await customers(manager).update(c.id, { notes: "prefers the terrace" });
    expect([403, 404]).toContain((await failure(customers(cashier).delete(c.id))).status);
    await customers(manager).delete(c.id);
  });

  it("never move the stored balance or the loyalty figures, but send them back unchanged", async () => {
    const c = await customers(manager).create({
      name: "Karim",
      current_balance: 0,
    });
    await admin.collection("customers").update(c.id, { current_balance: 12, loyalty_points: 40 });
    for (const [change, code] of [
      [{ current_balance: 0 }, "balance_read_only"],
      [{ "current_balance+": 1 }, "balance_read_only"],
      [{ loyalty_points: 1000 }, "loyalty_read_only"],
      [{ loyalty_tier: "gold" }, "loyalty_read_only"],
    ] as const) {
      const refused = await failure(customers(manager).update(c.id, change));
      expect(refused.status).toBe(400);
      expect(refused.response.data.code).toBe(code);
    }
    await customers(manager).update(c.id, {
      name: "Karim B.",
      current_balance: 12,
      loyalty_points: 40,
      opening_balance: 5,
    });
    const stored = await customers(admin).getOne(c.id);
    // The typed opening balance is what the customer owes now: they have no sales yet.
    expect([
      stored.name,
      stored.current_balance,
      stored.loyalty_points,
      stored.opening_balance,
    ]).toEqual(["Karim B.", 5, 40, 5]);
    const opened = await failure(customers(manager).create({ name: "Rich", current_balance: 500 }));
    expect(opened.response.data.code).toBe("balance_read_only");
  });

  it("keeps an avatar with a 100x100 thumb", async () => {
    const form = new FormData();
    form.append("name", "With photo");
    form.append("avatar", new Blob([TINY_PNG], { type: "image/png" }), "me.png");
    const c = await customers(manager).create(form);
    const thumb = await fetch(manager.files.getURL(c, c.avatar, { thumb: "100x100" }));
    expect(thumb.status).toBe(200);
    expect(thumb.headers.get("content-type")).toBe("image/png");
    await customers(manager).update(c.id, { avatar: null });
    expect((await customers(admin).getOne(c.id)).avatar).toBe("");
  });
});

describe("POST /api/customers/balance-delta", () => {
  it("from two terminals at once, 50 increments of 1 each add 100", async () => {
    const c = await customers(manager).create({ name: "Busy" });
    const other = await signIn(server, "manager@quenzo.test");
    await Promise.all(
      [manager, other].flatMap((pb) => Array.from({ length: 50 }, () => delta(pb, c.id, 1))),
    );
    expect((await customers(admin).getOne(c.id)).current_balance).toBe(100);
  });

  it("answers the customer, moved to the cent", async () => {
    const c = await customers(manager).create({ name: "Cents" });
    for (let i = 0; i < 3; i++) await delta(manager, c.id, 0.1);
    const answer = await delta(manager, c.id, -1.05);
    expect(answer.id).toBe(c.id);
    expect(answer.current_balance).toBe(-0.75);
  });

  it.each([
    ["no customer", undefined, 1, "customerId"],
    ["an unknown customer", "nosuchcustomer1", 1, "customerId"],
    ["a text delta", "known", "1", "delta"],
    ["a delta over 10^9", "known", 2e9, "delta"],
  ])("%s answers 400 naming the field and moves nothing", async (_, who, value, field) => {
    const c = await customers(manager).create({ name: "Steady" });
    const refused = await failure(delta(manager, who === "known" ? c.id : who, value));
    expect(refused.status).toBe(400);
    expect(refused.response.data[field]).toBeDefined();
    expect((await customers(admin).getOne(c.id)).current_balance).toBe(0);
  });

  it("needs customers.edit and a reason", async () => {
    const c = await customers(manager).create({ name: "Guarded" });
    for (const pb of [waiter, cashier]) {
      const refused = await failure(delta(pb, c.id, 5));
      expect(refused.status).toBe(403);
      expect(refused.response.error).toBe("forbidden");
    }
    for (const reason of [null, "", "  "]) {
      const refused = await failure(delta(manager, c.id, 5, reason));
      expect(refused.status).toBe(400);
      expect(refused.response.data.reason).toBeDefined();
    }
    expect((await customers(admin).getOne(c.id)).current_balance).toBe(0);
  });
});

describe("deleting a customer", () => {
  it("passes while orders, payments and points do not exist yet", async () => {
    const c = await customers(manager).create({ name: "Gone" });
    await customers(manager).delete(c.id);
  });

  it.each(["orders", "payments", "loyalty_transactions"])(
    "is refused while %s name the customer, which keep naming them",
    async (holder) => {
      const exists = await admin.collections.getOne(holder).catch(() => null);
      if (!exists)
        await admin.collections.create({
          name: holder,
          listRule: "",
          viewRule: "",
          fields: [
            {
              name: "customer_id",
              type: "relation",
              collectionId: "pbc_customers",
              maxSelect: 1,
            },
          ],
        });
      const c = await customers(manager).create({ name: "Held by " + holder });
      const row = await admin.collection(holder).create({ customer_id: c.id });
      const refused = await failure(customers(manager).delete(c.id));
      expect(refused.status).toBe(400);
      expect(refused.response.data.ri).toEqual({ [holder]: true });
      expect((await admin.collection(holder).getOne(row.id)).customer_id).toBe(c.id);
      await admin.collection(holder).delete(row.id);
      await customers(manager).delete(c.id);
    },
  );
});
