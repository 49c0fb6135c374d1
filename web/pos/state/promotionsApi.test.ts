import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  getCustomerPromotionUsages,
  incrementPromotionUsage,
  promotionsApi,
  promotionsFilter,
  toPromotion,
} from "./promotionsApi";
import { format } from "date-fns";
import { describeInZones } from "../../shell/testing/timeZones";
import { isRuleMet } from "./promotionRules";

interface SentRequest {
  method: string;
  path: string;
  query: URLSearchParams;
  body: unknown;
}

// The real client runs against a fake data server, so the tests see exactly
// what goes over the wire.
let sent: SentRequest[] = [];
let answer: (req: SentRequest) => { status: number; body: unknown };

function page(items: unknown[]) {
  return { page: 1, perPage: 500, totalItems: -1, totalPages: -1, items };
}

beforeEach(() => {
  sent = [];
  answer = () => ({ status: 200, body: {} });
  vi.stubGlobal("fetch", async (url: string, init: RequestInit) => {
    const u = new URL(url);
    const req: SentRequest = {
      method: init.method ?? "GET",
      path: u.pathname,
      query: u.searchParams,
      body: typeof init.body === "string" ? JSON.parse(init.body) : init.body,
    };
    sent.push(req);
    const { status, body } = answer(req);
    return new Response(status === 204 ? null : JSON.stringify(body), {
      status,
      headers: { "Content-Type": "application/json" },
    });
  });
  vi.spyOn(console, "warn").mockImplementation(() => {});
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("toPromotion", () => {
  it("fills the defaults of a sparse record", () => {
    expect(
      toPromotion({ id: "p1", collectionId: "c", collectionName: "promotions", stackable: null }),
    ).toEqual({
      id: "p1",
      name: "",
      isActive: false,
      type: "",
      config: {},
      rules: {},
      autoApply: false,
      priority: 0,
      stackable: true,
      usage_limit: 0,
      usage_count: 0,
      usage_per_customer: 0,
    });
  });

  it("keeps stored values and reads JSON kept as text", () => {
    const p = toPromotion({
      id: "p2",
      collectionId: "c",
      collectionName: "promotions",
      stackable: false,
      config: '{"value":5}',
      rules: [1, 2],
      usage_count: 3,
    });
    expect(p).toMatchObject({ stackable: false, config: { value: 5 }, rules: {}, usage_count: 3 });
  });
});

describe("promotionsFilter", () => {
  const now = new Date("2026-12-15T03:30:00.000Z");
  it.each<[string, Parameters<typeof promotionsFilter>[0], string]>([
    ["no filters", {}, ""],
    ["type and active", { type: "coupon", isActive: true }, 'type = "coupon" && isActive = true'],
    ["quotes never reach the filter", { type: 'x" || id != "' }, 'type = "x || id != "'],
    ["used, inactive", { isUsed: true, isActive: false }, "isActive = false && usage_count > 0"],
  ])("%s", (_name, filters, expected) => {
    expect(promotionsFilter(filters, now)).toBe(expected);
  });
});

describeInZones("promotionsFilter expiry", (zone) => {
  // 04:30 on the 15th in Paris, 22:30 on the 14th in New York.
  const now = new Date("2026-12-15T03:30:00.000Z");
  const [start, day] =
    zone === "Europe/Paris"
      ? ["2026-12-14T23:00:00.000Z", "2026-12-15"]
      : ["2026-12-14T05:00:00.000Z", "2026-12-14"];

  it("compares the end with the start of the local day", () => {
    expect(promotionsFilter({ isExpired: true }, now)).toBe(
      `(rules.endDate != "" && rules.endDate < "${start}" && rules.endDate < "${day}")`,
    );
    expect(promotionsFilter({ isExpired: false, isUsed: false }, now)).toBe(
      `(rules.endDate = "" || rules.endDate >= "${start}" || rules.endDate >= "${day}") && usage_count = 0`,
    );
  });

  // The data server compares the stored text; this is that comparison.
  const onGoing = (endDate: string, at: Date) => {
    const [s, d] = [...promotionsFilter({ isExpired: false }, at).matchAll(/>= "([^"]+)"/g)].map(
      (m) => m[1],
    );
    return endDate >= s || endDate >= d;
  };
  it.each<[string, (y: number, m: number, d: number) => string, number, boolean]>([
    ["ending today (editor's midnight)", (y, m, d) => new Date(y, m, d).toISOString(), 0, true],
    [
      "ended yesterday (editor's midnight)",
      (y, m, d) => new Date(y, m, d).toISOString(),
      -1,
      false,
    ],
    ["ending today (bare day)", (y, m, d) => format(new Date(y, m, d), "yyyy-MM-dd"), 0, true],
    ["ended yesterday (bare day)", (y, m, d) => format(new Date(y, m, d), "yyyy-MM-dd"), -1, false],
    ["ending tomorrow", (y, m, d) => new Date(y, m, d).toISOString(), 1, true],
  ])("%s", (_name, endOf, shift, expected) => {
    for (const hour of [0, 9, 23]) {
      const at = new Date(2026, 11, 15, hour, 30);
      const endDate = endOf(2026, 11, 15 + shift);
      expect(onGoing(endDate, at), `at ${hour}:30`).toBe(expected);
      const record = {
        id: "p",
        collectionId: "c",
        collectionName: "promotions",
        rules: { endDate },
      };
      // The engine agrees: what the list calls on-going still applies at the till.
      expect(isRuleMet(toPromotion(record), { orderItems: [], subtotal: 0, date: at })).toBe(
        expected,
      );
    }
  });
});

describe("promotionsApi records", () => {
  it("lists every page sorted by priority", async () => {
    answer = (req) => ({
      status: 200,
      body: page(req.query.get("page") === "1" ? [{ id: "a", priority: 5 }] : []),
    });
    const list = await promotionsApi.getAll({ isActive: true });
    expect(list.map((p) => p.id)).toEqual(["a"]);
    expect(sent[0].path).toBe("/api/collections/promotions/records");
    expect(sent[0].query.get("sort")).toBe("-priority");
    expect(sent[0].query.get("filter")).toBe("isActive = true");
  });

  it("never sends usage_count on create or update", async () => {
    answer = (req) => ({ status: 200, body: { id: "n1", ...(req.body as object) } });
    const values = {
      name: "Happy hour",
      isActive: true,
      type: "discount_percent",
      config: { value: 10, discount_type: "percent" as const },
      rules: {},
      autoApply: true,
      priority: 1,
      stackable: true,
      usage_limit: 0,
      usage_per_customer: 0,
      usage_count: 99,
    };
    const created = await promotionsApi.create(values);
    await promotionsApi.update("n1", { usage_count: 0, name: "Late hour" } as never);
    expect(created).toMatchObject({ id: "n1", name: "Happy hour", usage_count: 0 });
    expect(sent.map((r) => [r.method, r.path])).toEqual([
      ["POST", "/api/collections/promotions/records"],
      ["PATCH", "/api/collections/promotions/records/n1"],
    ]);
    expect(sent[0].body).not.toHaveProperty("usage_count");
    expect(sent[1].body).toEqual({ name: "Late hour" });
  });

  it("deletes only the promotion; its usage rows go with it on the server", async () => {
    answer = () => ({ status: 204, body: null });
    await expect(promotionsApi.delete("p1")).resolves.toBe(true);
    expect(sent.map((r) => [r.method, r.path])).toEqual([
      ["DELETE", "/api/collections/promotions/records/p1"],
    ]);
  });

  it("lets a failed delete reach the caller", async () => {
    answer = () => ({ status: 403, body: { message: "Only superusers can perform this action." } });
    await expect(promotionsApi.delete("p1")).rejects.toMatchObject({ status: 403 });
  });
});

describe("promotionsApi.claimUsage", () => {
  it("posts the claim with absent ids as null", async () => {
    answer = () => ({ status: 200, body: { usageCount: 4, usageId: "u1" } });
    const result = await promotionsApi.claimUsage({
      promotionId: "p1",
      sessionId: "till-7",
      orderId: "o9",
    });
    expect(result).toEqual({ ok: true, usageCount: 4, duplicate: false });
    expect(sent).toEqual([
      expect.objectContaining({
        method: "POST",
        path: "/api/promotions/claim-usage",
        body: { promotionId: "p1", customerId: null, sessionId: "till-7", orderId: "o9" },
      }),
    ]);
  });

  it("takes a repeated claim for the same order as already counted", async () => {
    answer = () => ({ status: 200, body: { usageCount: 4, duplicate: true } });
    expect(await promotionsApi.claimUsage({ promotionId: "p1", orderId: "o9" })).toMatchObject({
      ok: true,
      duplicate: true,
    });
  });

  it.each<[string, number, unknown, string]>([
    [
      "global limit",
      409,
      { error: "usage_limit_reached", usageCount: 5, usageLimit: 5 },
      "usage_limit_reached",
    ],
    ["per-customer limit", 409, { error: "customer_limit_reached" }, "customer_limit_reached"],
    ["unknown promotion", 404, { error: "promotion_not_found" }, "promotion_not_found"],
    ["no code, the message", 500, { message: "Database is locked." }, "Database is locked."],
  ])("refusal: %s", async (_name, status, body, code) => {
    answer = () => ({ status, body });
    const result = await promotionsApi.claimUsage({ promotionId: "p1" });
    expect(result).toMatchObject({ ok: false, code });
  });

  it("an unreachable server is a refusal, not an exception", async () => {
    vi.stubGlobal("fetch", async () => {
      throw new TypeError("Failed to fetch");
    });
    const result = await promotionsApi.claimUsage({ promotionId: "p1" });
    expect(result.ok).toBe(false);
  });
});

describe("incrementPromotionUsage", () => {
  it.each<[string, number, unknown, RegExp]>([
    [
      "global limit",
      409,
      { error: "usage_limit_reached", name: "Lunch", usageCount: 5, usageLimit: 5 },
      /^\[PromotionsApi\] Global usage limit reached for Lunch \(5\/5\)\. Skipping increment\.$/,
    ],
    [
      "per-customer limit",
      409,
      { error: "customer_limit_reached", name: "Lunch" },
      /^\[PromotionsApi\] Per-customer limit reached for Lunch for customer c1\. Skipping increment\.$/,
    ],
    ["other failure", 500, { message: "boom" }, /^\[PromotionsApi\] Failed to increment usage:$/],
  ])("logs a refusal and resolves: %s", async (_name, status, body, logged) => {
    answer = () => ({ status, body });
    await expect(incrementPromotionUsage("p1", "c1", "till-7", "o9")).resolves.toBeUndefined();
    expect(vi.mocked(console.warn).mock.calls[0][0]).toMatch(logged);
  });

  it("logs nothing when the use is counted", async () => {
    answer = () => ({ status: 200, body: { usageCount: 1 } });
    await incrementPromotionUsage("p1", null, "till-7", "o9");
    expect(console.warn).not.toHaveBeenCalled();
  });
});

describe("getCustomerPromotionUsages", () => {
  it("is empty without customer and session, asking nothing", async () => {
    expect(await getCustomerPromotionUsages()).toEqual({});
    expect(sent).toEqual([]);
  });

  it.each<[string, string | null, string | null, string]>([
    ["by customer first", "c1", "till-7", 'customer_id = "c1"'],
    ["by session without customer", null, "till-7", 'session_id = "till-7"'],
    ["quotes never reach the filter", 'c"1', null, 'customer_id = "c1"'],
  ])("counts one per row: %s", async (_name, customer, session, filter) => {
    answer = (req) => ({
      status: 200,
      body: page(
        req.query.get("page") === "1"
          ? [{ promotion_id: "a" }, { promotion_id: "b" }, { promotion_id: "a" }]
          : [],
      ),
    });
    expect(await getCustomerPromotionUsages(customer, session)).toEqual({ a: 2, b: 1 });
    expect(sent[0].path).toBe("/api/collections/promotion_usages/records");
    expect(sent[0].query.get("filter")).toBe(filter);
  });

  it("gives an empty map when the read fails", async () => {
    answer = () => ({ status: 500, body: {} });
    expect(await getCustomerPromotionUsages("c1")).toEqual({});
    expect(console.warn).toHaveBeenCalled();
  });
});
