import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type PocketBase from "pocketbase";
import { post, startServer, type TestServer } from "./server";
import { signInMembers } from "./fixtures";

// Points are held, settled, earned and reversed by the server alone.
let server: TestServer;
let admin: PocketBase;
let owner: PocketBase;
let owner2: PocketBase;
let cashier: PocketBase;
let settingsId: string;

async function customer(points: number) {
  const c = await admin.collection("customers").create({ name: "Guest", phone: "0600000000" });
  if (points)
    await post(owner, "/api/loyalty/adjust", {
      customerId: c.id,
      points,
      reason: "start",
      pin: "2468",
    });
  return c;
}

// An order named with a payment figure is the payment routes' (the server's) to write.
const order = (fields: Record<string, unknown> = {}) =>
  ("payment_method" in fields ? admin : owner).collection("orders").create({
    status: "pending",
    items: [
      {
        id: "soup",
        productId: "soup",
        categoryId: "starters",
        quantity: 4,
        totalPrice: 40,
      },
    ],
    subtotal: 40,
    total: 40,
    ...fields,
  });

const authorize = (pb: PocketBase, customerId: string, orderId: string, points: unknown) =>
  post(pb, "/api/loyalty/authorize-redeem", { customerId, orderId, points });

const pointsOf = async (id: string) =>
  (await admin.collection("customers").getOne(id)).loyalty_points;

const setSettings = (fields: Record<string, unknown>) =>
  owner.collection("loyalty_settings").update(settingsId, fields);

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  ({ owner, owner2, cashier } = await signInMembers(server, admin, {
    owner: { email: "owner@quenzo.test", name: "owner", role_key: "owner" },
    owner2: { email: "owner2@quenzo.test", name: "owner", role_key: "owner" },
    cashier: {
      email: "cashier@quenzo.test",
      name: "cashier",
      role_key: "cashier",
    },
  }));
  await post(owner, "/api/cash-drawer/set-pin", { pin: "2468" });
  settingsId = (await owner.collection("loyalty_settings").getFullList())[0].id;
  // One point is worth 0.10.
  await setSettings({ enabled: true, earn_rate: 1, redeem_rate: 0.1 });
});

afterAll(async () => {
  expect(await server.stop()).toBe(0);
});

describe("the settings row", () => {
  it("is seeded once and edited only with loyalty.settings", async () => {
    const rows = await cashier.collection("loyalty_settings").getFullList();
    expect(rows).toHaveLength(1);
    expect(rows[0]).toMatchObject({
      reservation_ttl_minutes: 30,
      expiration_days: 365,
      // Counted by the server at every save, the seeding ones included.
      version: expect.any(Number),
    });
    expect([403, 404]).toContain(
      (
        await cashier
          .collection("loyalty_settings")
          .update(settingsId, { enabled: false })
          .catch((e) => e)
      ).status,
    );
  });
});

describe("authorize-redeem", () => {
  it("lets one of two holds of 80 of 100 points through; the other is a reservation_conflict", async () => {
    const c = await customer(100);
    const [a, b] = [await order(), await order()];
    const out = await Promise.all([
      authorize(owner, c.id, a.id, 80),
      authorize(owner2, c.id, b.id, 80),
    ]);
    expect(out.map((o) => o.body.error ?? "ok").sort()).toEqual(["ok", "reservation_conflict"]);
    const held = out.find((o) => o.status === 200)!;
    expect(held.body).toMatchObject({ points: 80, value: 8 });
  });

  it("values a point at redeem_rate and caps it only at max_redeem_per_order", async () => {
    const c = await customer(100);
    for (const points of [1, 10, 20, 29]) {
      const o = await order({ total: 20.35 });
      expect(await authorize(owner, c.id, o.id, points)).toMatchObject({
        status: 200,
        body: { points, value: Math.round(points * 10) / 100 },
      });
    }
  });

  it.each([
    ["below_min", { min_redeem_points: 50 }, 20, {}],
    ["above_max", { max_redeem_per_order: 30 }, 40, {}],
    ["above_due", {}, 90, { total: 5 }],
    [
      "payment_not_eligible",
      { redeem_eligible_payment_methods: ["cash"] },
      20,
      { payment_method: "card" },
    ],
    [
      "products_not_eligible",
      { redeem_product_mode: "include", redeem_category_ids: ["drinks"] },
      20,
      {},
    ],
    ["insufficient_points", {}, 150, { total: 400 }],
  ])("refuses with %s", async (code, settings, points, orderFields) => {
    const c = await customer(100);
    const o = await order(orderFields);
    await setSettings(settings);
    try {
      expect(await authorize(owner, c.id, o.id, points)).toMatchObject({
        status: 409,
        body: { error: code },
      });
    } finally {
      await setSettings({
        min_redeem_points: 0,
        max_redeem_per_order: 0,
        redeem_eligible_payment_methods: [],
        redeem_product_mode: "all",
        redeem_category_ids: [],
      });
    }
  });

  it.each([[1.5], [-3], ["10"], [0]])("refuses points %j with 400", async (points) => {
    const c = await customer(0);
    const o = await order();
    expect(await authorize(owner, c.id, o.id, points)).toMatchObject({
      status: 400,
      body: { error: "invalid_points" },
    });
  });

  it("answers a missing customer with 404 and a cashier without loyalty.redeem with 403", async () => {
    const o = await order();
    expect((await authorize(owner, "nosuchcustomer1", o.id, 5)).status).toBe(404);
    expect((await authorize(cashier, "nosuchcustomer1", o.id, 5)).status).toBe(403);
  });
});

describe("settling and earning", () => {
  it("a paid order settles its hold and earns once; a cancel gives both back", async () => {
    const c = await customer(100);
    const o = await order({ customer_id: c.id });
    expect((await authorize(owner, c.id, o.id, 30)).status).toBe(200);
    expect(await pointsOf(c.id)).toBe(100); // a hold does not move the balance
    // Paid as the checkout route pays it.
    await admin.collection("orders").update(o.id, { payment_status: "paid", status: "completed" });
    expect(await post(owner, "/api/loyalty/release-redeem", { orderId: o.id })).toMatchObject({
      status: 409,
      body: { error: "order_paid" },
    });
    expect(await pointsOf(c.id)).toBe(100 - 30 + 40);
    expect((await admin.collection("orders").getOne(o.id)).loyalty_points_earned).toBe(40);
    await owner.collection("orders").update(o.id, { payment_status: "paid", note: "again" });
    expect(await pointsOf(c.id)).toBe(110);

    await owner.collection("orders").update(o.id, { status: "cancelled" });
    expect(await pointsOf(c.id)).toBe(100);
    const types = (
      await owner.collection("loyalty_transactions").getFullList({ filter: `order_id = "${o.id}"` })
    )
      .map((t) => t.type)
      .sort();
    expect(types).toEqual(["earn", "redeem", "reverse_earn", "reverse_redeem"]);
  });

  it("release-redeem frees the points for another order", async () => {
    const c = await customer(100);
    const [a, b] = [await order(), await order()];
    await authorize(owner, c.id, a.id, 80);
    expect(await post(owner, "/api/loyalty/release-redeem", { orderId: a.id })).toMatchObject({
      status: 200,
      body: { released: true },
    });
    expect((await authorize(owner, c.id, b.id, 80)).status).toBe(200);
  });
});

describe("adjust and rebuild", () => {
  it("needs the PIN beyond 100 points and refuses a balance below zero", async () => {
    const c = await customer(0);
    expect(
      await post(owner, "/api/loyalty/adjust", {
        customerId: c.id,
        points: 100,
        reason: "gift",
      }),
    ).toMatchObject({
      status: 200,
      body: { points: 100 },
    });
    expect(
      await post(owner, "/api/loyalty/adjust", {
        customerId: c.id,
        points: -101,
        reason: "x",
      }),
    ).toMatchObject({
      status: 403,
      body: { error: "pin_required" },
    });
    expect(
      await post(owner, "/api/loyalty/adjust", {
        customerId: c.id,
        points: -150,
        reason: "x",
        pin: "9999",
      }),
    ).toMatchObject({ status: 403, body: { error: "invalid_pin" } });
    expect(
      await post(owner, "/api/loyalty/adjust", {
        customerId: c.id,
        points: -150,
        reason: "x",
        pin: "2468",
      }),
    ).toMatchObject({ status: 409, body: { error: "insufficient_points" } });
    expect(
      (
        await post(cashier, "/api/loyalty/adjust", {
          customerId: c.id,
          points: 5,
        })
      ).status,
    ).toBe(403);
    expect(
      (
        await post(owner, "/api/loyalty/adjust", {
          customerId: "nosuchcustomer1",
          points: 5,
        })
      ).status,
    ).toBe(404);
  });

  it("rebuild recomputes the customer's fields from the history", async () => {
    const c = await customer(60);
    await admin
      .collection("customers")
      .update(c.id, { loyalty_points: 5, loyalty_lifetime_earned: 999 });
    const out = await post(owner, "/api/loyalty/rebuild", { customerId: c.id });
    expect(out.body).toMatchObject({
      loyalty_points: 60,
      loyalty_lifetime_redeemed: 0,
      loyalty_lifetime_expired: 0,
    });
    expect(await pointsOf(c.id)).toBe(60);
  });
});
