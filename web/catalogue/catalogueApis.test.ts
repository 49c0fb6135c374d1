import { afterEach, describe, expect, it } from "vitest";
import { vi } from "vitest";
import { installFakeFetch, listPage } from "../shell/access/testing/fakeFetch";
import { categoriesApi, categoryFields } from "./categoriesApi";
import { productForm, productsApi } from "./productsApi";
import { supplementsApi } from "./supplementsApi";

afterEach(() => vi.unstubAllGlobals());

const formEntries = (f: FormData) => Object.fromEntries([...f.entries()].map(([k, v]) => [k, v]));

describe("product writes", () => {
  it("an update holding only the sort order sends only that", () => {
    expect(formEntries(productForm({ sortOrder: 3 }, false))).toEqual({ sort_order: "3" });
  });

  it("an emptied station is written empty; a create fills in what a new product needs", () => {
    expect(formEntries(productForm({ kitchenStationId: undefined }, false))).toEqual({
      kitchen_station_id: "",
    });
    expect(formEntries(productForm({ name: "Tea", variants: [] }, true))).toEqual({
      name: "Tea",
      is_active: "true",
      variants: "[]",
      supplement_ids: "[]",
      kitchen_station_id: "",
    });
  });

  it("retries once without the newer fields on a 400", async () => {
    const fetch = installFakeFetch();
    fetch.answerWith((req) =>
      (req.body as FormData).has("isWeight")
        ? {
            status: 400,
            body: {
              status: 400,
              message: "x",
              data: { isWeight: { code: "validation_unknown_field" } },
            },
          }
        : { status: 200, body: { id: "p1", name: "Tea" } },
    );
    const p = await productsApi.create({ name: "Tea", isWeight: true, trackInventory: true });
    expect(p.name).toBe("Tea");
    const second = fetch.sent[1].body as FormData;
    expect([second.has("isWeight"), second.get("track_inventory")]).toEqual([false, "true"]);
  });

  it("falls back to sorting by name when the data server refuses the sort", async () => {
    const fetch = installFakeFetch();
    fetch.answerWith((req) =>
      req.query.get("sort") === "sort_order,name"
        ? { status: 400, body: { status: 400, message: "bad sort", data: {} } }
        : { status: 200, body: listPage([{ id: "p1", name: "Tea" }]) },
    );
    expect((await productsApi.getAll({ active: true })).map((p) => p.id)).toEqual(["p1"]);
    expect(fetch.sent.map((r) => r.query.get("filter"))).toEqual([
      "is_active = true",
      "is_active = true",
    ]);
  });
});

describe("category writes", () => {
  it.each([
    [{ name: "A", printerId: "none" }, { printerId: "none" }],
    [{ name: "A", printerId: "" }, { printerId: null }],
  ])("create %j stores %j", (input, expected) => {
    expect(categoryFields(input, true)).toMatchObject({ is_active: true, ...expected });
  });

  it("an update writes only the keys given", () => {
    expect(categoryFields({ sortOrder: 2 }, false)).toEqual({ sort_order: 2 });
  });

  it("retries without the sort order on a 400", async () => {
    const fetch = installFakeFetch();
    fetch.answerWith((req) =>
      "sort_order" in (req.body as object)
        ? { status: 400, body: { status: 400, message: "x", data: {} } }
        : { status: 200, body: { id: "c1", name: "A" } },
    );
    await categoriesApi.update("c1", { name: "A", sortOrder: 1 });
    expect(fetch.sent.map((r) => r.body)).toEqual([{ name: "A", sort_order: 1 }, { name: "A" }]);
  });
});

describe("supplements", () => {
  it("asks only for active, available ones when told", async () => {
    const fetch = installFakeFetch();
    fetch.answerWith(() => ({ status: 200, body: listPage([]) }));
    await supplementsApi.getAll({ activeOnly: true });
    expect(fetch.sent[0].query.get("filter")).toBe('is_active = true && availability = "active"');
  });
});
