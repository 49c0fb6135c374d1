import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type PocketBase from "pocketbase";
import { expectAccountAgrees } from "./accounts";
import { post, startServer, type TestServer } from "./server";
import { checkoutBody, newRegister, recordId, signInMember, TILL_STAFF } from "./fixtures";

// A points discount is paid for with points when the sale is paid, whatever became of the hold
// behind it: debited then from what the order carries, or the payment refused.
let server: TestServer;
let admin: PocketBase;
let owner: PocketBase;
let till: string;
let tagine: string;

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  owner = await signInMember(server, admin, TILL_STAFF.owner);
  await post(owner, "/api/cash-drawer/set-pin", { pin: "2468" });
  const settings = (await owner.collection("loyalty_settings").getFullList())[0];
  // 10 points are worth 1.00; nothing earned, so balances move by redemptions alone.
  await owner
    .collection("loyalty_settings")
    .update(settings.id, { enabled: true, earn_rate: 0, redeem_rate: 0.1 });
  till = await newRegister(owner, 0);
  tagine = (await admin.collection("products").create({ name: "Tagine", price: 50 })).id;
});

afterAll(async () => {
  expect(await server.stop()).toBe(0);
});

async function customer(points: number) {
  const c = await owner.collection("customers").create({
    name: "Nadia",
    phone: String(Math.random()).slice(2, 12),
    enable_credit: true,
    credit_limit: 500,
  });
  await post(owner, "/api/loyalty/adjust", {
    customerId: c.id,
    points,
    reason: "start",
    pin: "2468",
  });
  return c.id;
}
const pointsOf = async (id: string) =>
  (await admin.collection("customers").getOne(id)).loyalty_points;
const redemptionsOf = (orderId: string) =>
  admin
    .collection("loyalty_transactions")
    .getFullList({ filter: `order_id = "${orderId}" && type = "redeem"` });

// A 50.00 Tagine less a points discount of `points`, held for the customer as the till holds it.
const sale = (customerId: string, points: number) => ({
  items: [{ id: tagine, name: "Tagine", quantity: 1, basePrice: 50 }],
  order_type: "takeaway",
  subtotal: 50,
  discount: points / 10,
  total: 50 - points / 10,
  customer_id: customerId,
  loyalty_points_redeemed: points,
  loyalty_redeem_value: points / 10,
  source: "POS",
});
const heldOrder = async (customerId: string, points: number) => {
  const order = await owner
    .collection("orders")
    .create({ status: "pending", ...sale(customerId, points) });
  const held = await post(owner, "/api/loyalty/authorize-redeem", {
    customerId,
    orderId: order.id,
    points,
  });
  expect(held.status).toBe(200);
  return order.id;
};
const checkout = (orderId: string, customerId: string, points: number, extra = {}) =>
  post(
    owner,
    "/api/pos/checkout",
    checkoutBody({
      orderId,
      create: false,
      order: sale(customerId, points),
      tenders: [{ method: "cash", amount: 50 - points / 10 }],
      registerId: till,
      customerId,
      ...extra,
    }),
  );
const payHeld = (orderId: string) =>
  post(owner, "/api/orders/pay-held", {
    orderId,
    method: "cash",
    registerId: till,
  });

// What becomes of the order's hold before it is paid.
const lapse = async (orderId: string) => {
  const [hold] = await admin
    .collection("loyalty_holds")
    .getFullList({ filter: `order_id = "${orderId}"` });
  await admin
    .collection("loyalty_holds")
    .update(hold.id, { expires_at: "2020-01-01 00:00:00.000Z" });
};
const release = (orderId: string) => post(owner, "/api/loyalty/release-redeem", { orderId });
// Another order redeems the points meanwhile, paid at the till.
const spendElsewhere = async (customerId: string, points: number) => {
  const other = await heldOrder(customerId, points);
  expect((await checkout(other, customerId, points)).status).toBe(200);
};

describe("a points discount at payment", () => {
  const paths = [
    ["checkout", (id: string, c: string) => checkout(id, c, 40)],
    ["pay-held", (id: string) => payHeld(id)],
    [
      "a term checkout",
      (id: string, c: string) =>
        checkout(id, c, 40, { tenders: [], term: true, dueDate: "2030-01-31" }),
    ],
  ] as const;
  const befores = [
    ["lapsed", lapse],
    ["released", release],
  ] as const;

  for (const [path, pay] of paths)
    for (const [what, before] of befores)
      it(`${path} with a ${what} hold spends the order's points once`, async () => {
        const c = await customer(100);
        const order = await heldOrder(c, 40);
        await before(order);
        const paid = await pay(order, c);
        expect(paid.status).toBe(200);
        expect(await pointsOf(c)).toBe(60);
        expect((await redemptionsOf(order)).map((r) => [r.points, r.value])).toEqual([[-40, 4]]);
        await expectAccountAgrees(admin, c);
      });

  for (const [path, pay] of paths)
    it(`${path} is refused when the points were spent elsewhere after the hold was released`, async () => {
      const c = await customer(100);
      const order = await heldOrder(c, 40);
      await release(order);
      await spendElsewhere(c, 70);
      const before = await admin.collection("cash_registers").getOne(till);
      const refused = await pay(order, c);
      expect(refused).toMatchObject({
        status: 409,
        body: { error: "points_unavailable" },
      });
      // Nothing of the payment was written: the order still owes, the points and register stand.
      const stored = await admin.collection("orders").getOne(order);
      expect([stored.payment_status || "unpaid", stored.amount_paid]).toEqual(["unpaid", 0]);
      expect(await pointsOf(c)).toBe(30);
      expect(await redemptionsOf(order)).toEqual([]);
      expect((await admin.collection("cash_registers").getOne(till)).current_balance).toBe(
        before.current_balance,
      );
      await expectAccountAgrees(admin, c);
    });

  it("is refused while another order's live hold takes the points", async () => {
    const c = await customer(100);
    const order = await heldOrder(c, 40);
    await release(order);
    await heldOrder(c, 80);
    expect(await checkout(order, c, 40)).toMatchObject({
      status: 409,
      body: { error: "points_unavailable" },
    });
    expect(await pointsOf(c)).toBe(100);
  });

  it("is refused when the order claims more money than its points are worth", async () => {
    const c = await customer(100);
    const order = await heldOrder(c, 40);
    const inflated = {
      ...sale(c, 40),
      discount: 9,
      total: 41,
      loyalty_redeem_value: 9,
    };
    expect(
      await checkout(order, c, 40, {
        order: inflated,
        tenders: [{ method: "cash", amount: 41 }],
      }),
    ).toMatchObject({ status: 409, body: { error: "points_unavailable" } });
    expect(await pointsOf(c)).toBe(100);
  });

  it("a new sale with no hold at all redeems what it carries", async () => {
    const c = await customer(100);
    const paid = await checkout(recordId(), c, 30, { create: true });
    expect(paid.status).toBe(200);
    expect(await pointsOf(c)).toBe(70);
  });
});
