import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type PocketBase from "pocketbase";
import { post, startServer, type TestServer } from "./server";
import { checkoutBody, newRegister, signInMembers, takeawayOrder, TILL_STAFF } from "./fixtures";

// A promotion is counted once per order on every road a sale is paid by, so a coupon capped at
// one use is not used twice; an online delivery's fee stays in what its sale charges.
let server: TestServer;
let admin: PocketBase;
let owner: PocketBase;
let cashier: PocketBase;
let dish = { id: "", name: "Pastilla", price: 20 };

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  ({ owner, cashier } = await signInMembers(server, admin, TILL_STAFF));
  dish = {
    ...dish,
    id: (await admin.collection("products").create({ name: "Pastilla", price: 20 })).id,
  };
});

afterAll(async () => {
  expect(await server.stop()).toBe(0);
});

const coupon = async () =>
  (
    await admin.collection("promotions").create({
      name: "One-off",
      type: "coupon",
      usage_limit: 1,
      isActive: true,
    })
  ).id;
const applied = (promotionId: string) => [
  {
    promotionId,
    name: "One-off",
    type: "coupon",
    discountAmount: 0,
    details: "",
  },
];
const usageCount = async (id: string) =>
  (await admin.collection("promotions").getOne(id)).usage_count;
const heldOrder = (promotionId: string, fields: Record<string, unknown> = {}) =>
  admin.collection("orders").create({
    ...takeawayOrder(dish),
    status: "pending",
    payment_status: "unpaid",
    applied_promotions: applied(promotionId),
    ...fields,
  });

describe("a capped coupon", () => {
  it.each([
    [
      "Pay All",
      async (promotionId: string, registerId: string) => {
        const o = await heldOrder(promotionId);
        return post(cashier, "/api/orders/pay-held", {
          orderId: o.id,
          method: "cash",
          registerId,
        });
      },
    ],
    [
      "Confirm & Pay, sending no promotion ids",
      (promotionId: string, registerId: string) =>
        post(
          cashier,
          "/api/pos/checkout",
          checkoutBody({
            order: takeawayOrder(dish, {
              applied_promotions: applied(promotionId),
            }),
            registerId,
            tenders: [{ method: "cash", amount: 20 }],
          }),
        ),
    ],
    [
      "the driver's collection",
      async (promotionId: string, registerId: string) => {
        const o = await heldOrder(promotionId, {
          order_type: "delivery",
          livreur_name: "Ali",
        });
        return post(cashier, "/api/deliveries/collect", {
          orderId: o.id,
          registerId,
          tenders: [{ method: "cash", amount: 20 }],
          tip: 0,
          expectedAmountPaid: 0,
        });
      },
    ],
  ])("paid by %s counts once, and the next sale gets no second use", async (_, pay) => {
    const promotionId = await coupon();
    const till = await newRegister(owner, 0);
    const paid = await pay(promotionId, till);
    expect(paid.status, JSON.stringify(paid.body)).toBe(200);
    expect(paid.body.claims).toMatchObject([{ promotionId, counted: true }]);
    expect(await usageCount(promotionId)).toBe(1);

    const again = await post(
      cashier,
      "/api/pos/checkout",
      checkoutBody({
        order: takeawayOrder(dish),
        registerId: till,
        tenders: [{ method: "cash", amount: 20 }],
        promotionIds: [promotionId],
      }),
    );
    expect(again.body.claims).toMatchObject([{ promotionId, counted: false }]);
    expect(await usageCount(promotionId)).toBe(1);
  });
});

describe("a restored online delivery", () => {
  it("is charged its delivery fee, and a total without it is refused", async () => {
    const till = await newRegister(owner, 0);
    const online = await admin.collection("orders").create({
      ...takeawayOrder(dish),
      order_type: "delivery",
      status: "pending",
      payment_status: "unpaid",
      delivery_fee: 5,
      total: 25,
    });
    const pay = (total: number) =>
      post(cashier, "/api/pos/checkout", {
        ...checkoutBody({
          order: { ...takeawayOrder(dish), total },
          registerId: till,
          tenders: [{ method: "cash", amount: total }],
        }),
        orderId: online.id,
        create: false,
      });
    const short = await pay(20);
    expect([short.status, short.body.data?.code]).toEqual([409, "total_mismatch"]);
    const paid = await pay(25);
    expect(paid.status).toBe(200);
    expect(paid.body.order).toMatchObject({
      total: 25,
      delivery_fee: 5,
      amount_paid: 25,
      payment_status: "paid",
    });
  });
});
