import { afterAll, beforeAll, describe, expect, it } from "vitest";
import PocketBase, { ClientResponseError } from "pocketbase";
import { newMember, startServer, type TestServer } from "./server";

let server: TestServer;
let admin: PocketBase;
let member: PocketBase;

interface Claim {
  promotionId: unknown;
  customerId?: string | null;
  sessionId?: string | null;
  orderId?: string | null;
}

async function claim(body: Claim): Promise<{ status: number; body: Record<string, unknown> }> {
  try {
    const out = await member.send("/api/promotions/claim-usage", {
      method: "POST",
      body,
    });
    return { status: 200, body: out };
  } catch (e) {
    const err = e as ClientResponseError;
    return { status: err.status, body: err.response };
  }
}

async function promotion(fields: Record<string, unknown>) {
  return admin.collection("promotions").create({ name: "P", type: "coupon", ...fields });
}

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  member = await newMember(server, admin, "till@quenzo.test");
});

afterAll(async () => {
  expect(await server.stop()).toBe(0);
});

describe("promotion usage claims", () => {
  it("gives exactly the limit's worth of successes to parallel claims", async () => {
    const p = await promotion({ usage_limit: 5 });
    const results = await Promise.all(
      Array.from({ length: 20 }, (_, i) => claim({ promotionId: p.id, orderId: "o" + i })),
    );
    const ok = results.filter((r) => r.status === 200);
    expect(ok).toHaveLength(5);
    expect(ok.map((r) => r.body.usageCount).sort()).toEqual([1, 2, 3, 4, 5]);
    for (const r of results.filter((r) => r.status !== 200))
      expect(r).toMatchObject({
        status: 409,
        body: {
          error: "usage_limit_reached",
          name: "P",
          usageCount: 5,
          usageLimit: 5,
        },
      });
    expect((await admin.collection("promotions").getOne(p.id)).usage_count).toBe(5);
    const rows = await admin.collection("promotion_usages").getFullList({
      filter: `promotion_id = "${p.id}"`,
    });
    expect(rows).toHaveLength(5);
  });

  it("answers a repeated order with its first usage and writes nothing", async () => {
    const p = await promotion({});
    const first = await claim({
      promotionId: p.id,
      orderId: "order-1",
      customerId: null,
    });
    expect(first).toMatchObject({ status: 200, body: { usageCount: 1 } });
    const again = await claim({ promotionId: p.id, orderId: "order-1" });
    expect(again).toEqual({
      status: 200,
      body: { usageCount: 1, usageId: first.body.usageId, duplicate: true },
    });
    expect((await admin.collection("promotions").getOne(p.id)).usage_count).toBe(1);
  });

  it("limits per customer, else per session", async () => {
    const p = await promotion({ usage_per_customer: 1 });
    expect((await claim({ promotionId: p.id, customerId: "c1" })).status).toBe(200);
    expect(await claim({ promotionId: p.id, customerId: "c1" })).toMatchObject({
      status: 409,
      body: { error: "customer_limit_reached", usageLimit: 1 },
    });
    expect((await claim({ promotionId: p.id, customerId: "c2" })).status).toBe(200);
    expect((await claim({ promotionId: p.id, sessionId: "s1" })).status).toBe(200);
    expect((await claim({ promotionId: p.id, sessionId: "s1" })).status).toBe(409);
  });

  it.each([
    ["a missing promotion", { promotionId: "nosuchpromotion" }, 409, "promotion_not_found"],
    ["no promotion id", { promotionId: 7 }, 400, "invalid_request"],
    [
      "a non-text order id",
      { promotionId: "x", orderId: 5 as unknown as string },
      400,
      "invalid_request",
    ],
  ])("refuses %s", async (_, body, status, error) => {
    expect(await claim(body as Claim)).toEqual({ status, body: { error } });
  });
});

describe("the usage counter outside the claim", () => {
  let manager: PocketBase;

  beforeAll(async () => {
    manager = await newMember(server, admin, "manager@quenzo.test", { role: "admin" });
  });

  it.each([
    // Plain sets are already refused by the update rule; modifiers reach the hook.
    ["a set", { usage_count: 0 }, undefined],
    ["a reset to empty", { usage_count: "" }, undefined],
    ["an increment", { "usage_count+": 1 }, "usage_count_read_only"],
    ["a decrement", { "usage_count-": 1 }, "usage_count_read_only"],
  ])("refuses %s by a member", async (_, change, code) => {
    const p = await promotion({});
    expect((await claim({ promotionId: p.id })).status).toBe(200);
    const err = await manager
      .collection("promotions")
      .update(p.id, { name: "Renamed", ...change })
      .catch((e: ClientResponseError) => e);
    expect(err).toBeInstanceOf(ClientResponseError);
    expect((err as ClientResponseError).status).toBeGreaterThanOrEqual(400);
    if (code) expect((err as ClientResponseError).response.data.usage_count.code).toBe(code);
    const after = await admin.collection("promotions").getOne(p.id);
    expect(after).toMatchObject({ name: "P", usage_count: 1 });
  });

  it("lets a member edit the rest and a superuser correct the count", async () => {
    const p = await promotion({});
    expect((await claim({ promotionId: p.id })).status).toBe(200);
    await manager.collection("promotions").update(p.id, { name: "Renamed" });
    await admin.collection("promotions").update(p.id, { "usage_count-": 1 });
    expect(await admin.collection("promotions").getOne(p.id)).toMatchObject({
      name: "Renamed",
      usage_count: 0,
    });
  });
});
