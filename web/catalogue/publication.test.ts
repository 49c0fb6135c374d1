import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const cloud = vi.hoisted(() => ({
  config: { enabled: true, has_key: true } as { enabled: boolean; has_key: boolean },
  sent: [] as { method: string; path: string; body: unknown }[],
  answer: (_method: string, _path: string, _body: unknown): unknown => ({ status: 200, body: {} }),
}));
const data = vi.hoisted(() => ({
  settings: { id: "s1", restaurantName: "Chez Nous", businessProfile: {} } as Record<
    string,
    unknown
  >,
  categories: [] as unknown[],
  products: [] as unknown[],
  supplements: [] as unknown[],
  promotions: [] as unknown[],
  zones: [] as Record<string, unknown>[] | Error,
  days: [] as Record<string, unknown>[] | Error,
  zoneUpdates: [] as unknown[],
}));

vi.mock("../shell/cloud/cloudBridge", () => ({
  getCloudConfig: async () => cloud.config,
  cloudRequest: async (method: string, path: string, body: unknown) => {
    cloud.sent.push({ method, path, body });
    const answer = cloud.answer(method, path, body);
    if (answer instanceof Error) throw answer;
    return answer;
  },
}));
vi.mock("../settings/settingsApi", () => ({
  settingsApi: { get: async () => data.settings, getLogoUrl: () => "" },
}));
vi.mock("./categoriesApi", () => ({ categoriesApi: { getAll: async () => data.categories } }));
vi.mock("./productsApi", () => ({ productsApi: { getAll: async () => data.products } }));
vi.mock("./supplementsApi", () => ({ supplementsApi: { getAll: async () => data.supplements } }));
vi.mock("../pos/state/promotionsApi", () => ({
  promotionsApi: { getAll: async () => data.promotions },
}));
const listOrThrow = (v: unknown[] | Error) => (v instanceof Error ? Promise.reject(v) : v);
vi.mock("../settings/deliveryZonesApi", () => ({
  deliveryZonesApi: {
    list: async () => listOrThrow(data.zones),
    update: async (id: string, fields: unknown) => void data.zoneUpdates.push([id, fields]),
  },
}));
vi.mock("../settings/specialDaysApi", () => ({
  specialDaysApi: { list: async () => listOrThrow(data.days), update: async () => ({}) },
}));

import {
  cloudImageSize,
  hoursEntries,
  imageForCloud,
  pushBusinessProfile,
  pushCatalog,
  schedulePush,
  syncErrorText,
} from "./publication";

beforeEach(() => {
  cloud.config = { enabled: true, has_key: true };
  cloud.sent = [];
  cloud.answer = () => ({ status: 200, body: {} });
  data.categories = [{ id: "c1", name: "Pizzas", icon: "", sortOrder: 0, isActive: true }];
  data.products = [];
  data.supplements = [];
  data.promotions = [];
  data.zones = [];
  data.days = [];
  data.zoneUpdates = [];
});

afterEach(() => {
  vi.useRealTimers();
});

describe("pushCatalog", () => {
  it.each([
    ["disabled", { enabled: false, has_key: true }],
    ["keyless", { enabled: true, has_key: false }],
  ])("answers [] and sends nothing when the link is %s", async (_n, config) => {
    cloud.config = config;
    expect(await pushCatalog()).toEqual([]);
    expect(cloud.sent).toEqual([]);
  });

  it("publishes the six entities in order, empty lists without a request", async () => {
    const results = await pushCatalog();
    expect(results.map((r) => [r.entity, r.ok])).toEqual([
      ["settings", true],
      ["business", true],
      ["categories", true],
      ["products", true],
      ["supplements", true],
      ["promotions", true],
    ]);
    expect(cloud.sent.map((s) => `${s.method} ${s.path}`)).toEqual([
      "POST /sync/settings",
      "PUT /restaurant/settings",
      "PUT /restaurant/hours",
      "PUT /restaurant/hours",
      "GET /restaurant/hours",
      "GET /restaurant/zones",
      "POST /sync/categories",
    ]);
    expect(cloud.sent[6].body).toEqual({
      categories: [{ pos_id: "c1", name: "Pizzas", icon: "", sort_order: 0, is_active: true }],
    });
  });

  it("turns a thrown step into a failed result and goes on", async () => {
    data.products = Promise.reject(new Error("offline")) as never;
    (data.products as unknown as Promise<unknown>).catch(() => {});
    const results = await pushCatalog("products");
    expect(results).toEqual([{ entity: "products", ok: false, error: "offline" }]);
  });

  it("never overlaps two runs of one entity", async () => {
    let open = 0;
    let most = 0;
    cloud.answer = () => {
      open += 1;
      most = Math.max(most, open);
      return new Promise((resolve) =>
        setTimeout(() => {
          open -= 1;
          resolve({ status: 200, body: {} });
        }, 10),
      );
    };
    await Promise.all([pushCatalog("categories"), pushCatalog("categories")]);
    expect(cloud.sent).toHaveLength(2);
    expect(most).toBe(1);
  });
});

describe("the service's refusals", () => {
  it.each([
    [{ message: "Invalid price" }, "Invalid price"],
    [{ error: "bad_request" }, "bad_request"],
    ["Gateway down", "Gateway down"],
    [{ detail: "x".repeat(400) }, JSON.stringify({ detail: "x".repeat(400) }).slice(0, 300)],
    [null, "HTTP 422"],
    ["", "HTTP 422"],
  ])("%j reads as %j", (body, error) => {
    expect(syncErrorText(422, body)).toBe(error);
  });

  it("a 422 answer fails the entity with the service's message", async () => {
    cloud.answer = () => ({ status: 422, body: { message: "Category name too long" } });
    expect(await pushCatalog("categories")).toEqual([
      { entity: "categories", ok: false, status: 422, error: "Category name too long" },
    ]);
  });
});

describe("schedulePush", () => {
  it("publishes a burst of one entity once, 4 s after its last call; others on their own", async () => {
    vi.useFakeTimers();
    schedulePush("products");
    vi.advanceTimersByTime(1000);
    schedulePush("categories");
    schedulePush("products");
    vi.advanceTimersByTime(1000);
    schedulePush("products");
    data.products = [{ id: "p1", name: "Tea", variants: [], addons: [] }];
    await vi.advanceTimersByTimeAsync(3000);
    expect(cloud.sent.map((s) => s.path)).toEqual(["/sync/categories"]);
    await vi.advanceTimersByTimeAsync(999);
    expect(cloud.sent.map((s) => s.path)).toEqual(["/sync/categories"]);
    await vi.advanceTimersByTimeAsync(1);
    expect(cloud.sent.map((s) => s.path)).toEqual(["/sync/categories", "/sync/products"]);
  });
});

describe("pictures for the service", () => {
  it.each([
    [1600, 400, 800, 200],
    [400, 1600, 200, 800],
    [1000, 2000, 400, 800],
    [300, 200, 300, 200],
    [0, 0, 1, 1],
    [5000, 3, 800, 1],
  ])("%i×%i is sent as %i×%i", (w, h, width, height) => {
    expect(cloudImageSize(w, h)).toEqual({ width, height });
  });

  it.each([
    ["", undefined],
    ["data:image/png;base64,AAAA", undefined],
    ["https://cdn.test/p.jpg", "https://cdn.test/p.jpg"],
    [null, undefined],
  ])("%j gives %j without a fetch", async (address, expected) => {
    const fetch = vi.fn();
    vi.stubGlobal("fetch", fetch);
    expect(await imageForCloud(address)).toBe(expected);
    expect(fetch).not.toHaveBeenCalled();
    vi.unstubAllGlobals();
  });
});

describe("business profile", () => {
  const closed = { closed: true, is24h: false, ranges: [] };
  it("sends a 24-hour day as 00:00–23:59, two ranges as two entries, no closed day", () => {
    expect(
      hoursEntries([
        closed,
        { closed: false, is24h: true, ranges: [] },
        {
          closed: false,
          is24h: false,
          ranges: [
            { open: "08:00", close: "12:00" },
            { open: "18:00", close: "23:00" },
            { open: "", close: "02:00" },
          ],
        },
      ]),
    ).toEqual([
      { day_of_week: 1, opens_at: "00:00", closes_at: "23:59" },
      { day_of_week: 2, opens_at: "08:00", closes_at: "12:00" },
      { day_of_week: 2, opens_at: "18:00", closes_at: "23:00" },
    ]);
  });

  it("keeps a zone's cloud id when its PUT fails and reports it", async () => {
    data.zones = [
      { id: "z1", name: "Centre", cloudId: "cz1", fee: 2 },
      { id: "z2", name: "Port" },
    ];
    cloud.answer = (method, path) => {
      if (method === "PUT" && path === "/restaurant/zones/cz1")
        return { status: 404, body: { message: "Unknown zone" } };
      if (method === "POST" && path === "/restaurant/zones")
        return { status: 201, body: { data: { id: "cz2" } } };
      if (method === "GET" && path === "/restaurant/zones")
        return { status: 200, body: { data: [{ id: "cz1" }, { id: "cz2" }, { id: "stray" }] } };
      return { status: 200, body: {} };
    };
    expect(await pushBusinessProfile()).toEqual({
      entity: "business",
      ok: false,
      status: 404,
      error: "zone(Centre): Unknown zone",
    });
    expect(data.zoneUpdates).toEqual([["z2", { cloudId: "cz2" }]]);
    expect(cloud.sent.filter((s) => s.method === "DELETE").map((s) => s.path)).toEqual([
      "/restaurant/zones/stray",
    ]);
  });

  it("removes special days the data server no longer holds", async () => {
    data.days = [{ id: "d1", date: "2026-12-25", isClosed: true, reason: "Noël" }];
    cloud.answer = (method, path) =>
      method === "GET" && path === "/restaurant/hours"
        ? {
            status: 200,
            body: {
              data: {
                special_days: [
                  { id: "k1", date: "2026-12-25" },
                  { id: "k2", date: "2026-01-01" },
                ],
              },
            },
          }
        : { status: 200, body: {} };
    expect((await pushBusinessProfile()).ok).toBe(true);
    expect(cloud.sent.find((s) => s.path === "/restaurant/hours/special-days")?.body).toEqual({
      date: "2026-12-25",
      is_closed: true,
      opens_at: null,
      closes_at: null,
      reason: "Noël",
    });
    expect(cloud.sent.filter((s) => s.method === "DELETE").map((s) => s.path)).toEqual([
      "/restaurant/hours/special-days/k2",
    ]);
  });

  it("sends no special day nor zone request when a collection cannot be read", async () => {
    data.zones = new Error("404");
    data.days = [{ id: "d1", date: "2026-12-25" }];
    cloud.answer = (method) =>
      method === "PUT" ? new Error("cloud request failed: timeout") : { status: 200, body: {} };
    const result = await pushBusinessProfile();
    expect(cloud.sent.map((s) => s.path)).toEqual([
      "/restaurant/settings",
      "/restaurant/hours",
      "/restaurant/hours",
    ]);
    expect(result).toEqual({
      entity: "business",
      ok: false,
      error:
        "settings: cloud request failed: timeout; hours(regular): cloud request failed: timeout; " +
        "hours(ramadan): cloud request failed: timeout",
    });
  });
});
