import { ClientResponseError } from "pocketbase";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { workspaceApi, type PageAnswer } from "./workspaceApi";
import {
  clampWidth,
  cleanPresets,
  normalizeColumns,
  presetId,
  queryKey,
  savePresetIn,
  type Preset,
} from "./workspaceModel";
import { useProductWorkspaceStore } from "./useProductWorkspaceStore";
import { testProduct } from "../testing/catalog";

const store = () => useProductWorkspaceStore.getState();
const product = (n: number) =>
  testProduct({ id: `p${n}`, itemNumber: String(n), name: `Product ${n}` });

/** A catalogue route over `total` products, answering each page as asked. */
function fakeRoute(total: number) {
  return vi.spyOn(workspaceApi, "page").mockImplementation(async (body) => {
    const page = body.page as number;
    const rows = Array.from(
      { length: Math.max(0, Math.min(50, total - (page - 1) * 50)) },
      (_, i) => ({
        product: product((page - 1) * 50 + i),
      }),
    );
    return { rows, total: body.withCount ? total : null, page, perPage: 50 } as PageAnswer;
  });
}
const settle = () => new Promise((r) => setTimeout(r, 0));

beforeEach(async () => {
  vi.spyOn(workspaceApi, "facets").mockResolvedValue({
    chips: {},
    summary: {},
    unavailable: false,
  });
  vi.spyOn(workspaceApi, "categories").mockResolvedValue([]);
  vi.spyOn(workspaceApi, "brands").mockResolvedValue([]);
  vi.spyOn(workspaceApi, "writePref").mockResolvedValue();
});
afterEach(() => vi.restoreAllMocks());

describe("workspace rules", () => {
  it.each([
    ["Summer / Sale!", "p_summer-sale-"],
    ["  Low stock ", "p_low-stock"],
  ])("names the view %j %j", (name, id) => expect(presetId(name)).toBe(id));

  it("keeps one view per name, refuses a 25th and cleans what is stored", () => {
    const sort = { key: "name", direction: "asc" } as const;
    const first = savePresetIn([], "Low stock", { chip: "low_stock" }, sort)!;
    const again = savePresetIn(first, "low stock", { chip: "out_of_stock" }, sort)!;
    expect(again.map((p) => [p.id, p.filters.chip])).toEqual([["p_low-stock", "out_of_stock"]]);
    const full: Preset[] = Array.from({ length: 24 }, (_, i) => ({
      id: `p${i}`,
      name: `v${i}`,
      filters: {},
      sort,
    }));
    expect(savePresetIn(full, "one more", {}, sort)).toBeNull();
    expect(
      cleanPresets([
        {
          id: "a",
          name: "x".repeat(80),
          filters: { priceMin: "3", hasBarcode: true, bogus: 1, status: "" },
          sort: { key: "nope", direction: "up" },
        },
        { id: "a", name: "duplicate" },
        { id: " ", name: "blank id" },
      ]),
    ).toEqual([{ id: "a", name: "x".repeat(60), filters: { hasBarcode: true }, sort }]);
  });

  it("treats letter case, blanks and 'any' as the same query", () => {
    const sort = { key: "name", direction: "asc" } as const;
    expect(queryKey({ search: " Shoe", stockStatus: "any" }, sort)).toBe(
      queryKey({ search: "shoe" }, sort),
    );
    expect(queryKey({ hasBarcode: false }, sort)).not.toBe(queryKey({}, sort));
  });

  it("normalises columns and clamps widths", () => {
    expect(normalizeColumns(["sku", "sku", "nope"], ["image", "name", "sku", "updated"])).toEqual([
      "image",
      "name",
      "sku",
      "itemNumber",
      "brand",
      "category",
      "status",
      "price",
      "margin",
      "stock",
      "variants",
    ]);
    expect(normalizeColumns([])).toContain("updated");
    expect([clampWidth(10), clampWidth(1000), clampWidth(99.6), clampWidth("x")]).toEqual([
      48, 640, 100, 48,
    ]);
  });
});

describe("workspace store against a fake route", () => {
  beforeEach(() => useProductWorkspaceStore.setState({ hasLoaded: false }));

  it("holds at most 40 pages when scrolled fast to the end of 10,000 rows", async () => {
    const route = fakeRoute(10_000);
    await store().load(true);
    for (let first = 0; first < 10_000; first += 120) {
      store().ensureRange(first, Math.min(9_999, first + 20), "forward");
      await settle();
    }
    store().ensureRange(9_980, 9_999, "forward");
    await settle();
    expect(Object.keys(store().pages).length).toBeLessThanOrEqual(40);
    expect(store().rowAt(9_999)?.product.id).toBe("p9999");
    const asked = route.mock.calls.map((c) => c[0].page as number);
    expect(Math.max(...asked)).toBe(200);
  });

  it("fetches once for Shoe then shoe, and drops a late answer of an older query", async () => {
    const route = fakeRoute(120);
    await store().load(true);
    route.mockClear();
    store().setFilters({ search: "Shoe" });
    await settle();
    store().setFilters({ search: "shoe " });
    await settle();
    expect(route).toHaveBeenCalledTimes(1);

    let late!: (a: PageAnswer) => void;
    route.mockImplementationOnce(() => new Promise((ok) => (late = ok)));
    store().setFilters({ status: "draft" });
    store().setFilters({ status: "inactive" });
    await settle();
    late({ rows: [{ product: product(999) }], total: 1, page: 1, perPage: 50 });
    await settle();
    expect(store().rowAt(0)?.product.id).toBe("p0");
  });

  it("counts 118 selected out of 120 matching with two unticked, and clears on a new query", async () => {
    fakeRoute(120);
    await store().load(true);
    store().selectAllMatching();
    store().toggleSelected("p1");
    store().toggleSelected("p2");
    expect(store().selectedCount()).toBe(118);
    expect(store().isSelected("p1")).toBe(false);
    store().setFilters({ type: "service" });
    await settle();
    expect(store().selectedCount()).toBe(0);
  });

  it("lists by name without figures when the route is missing", async () => {
    vi.spyOn(workspaceApi, "page").mockRejectedValue(new ClientResponseError({ status: 404 }));
    const fallback = vi
      .spyOn(workspaceApi, "fallback")
      .mockResolvedValue({ rows: [{ product: product(1) }], total: 1, page: 1, perPage: 50 });
    store().setFilters({ chip: "low_stock", status: "draft" });
    await store().load(true);
    expect(fallback).toHaveBeenLastCalledWith(
      expect.objectContaining({ status: "draft", page: 1 }),
    );
    expect(store().rowAt(0)).toEqual({ product: product(1) });
  });

  it("puts an archived row back when the write fails", async () => {
    fakeRoute(3);
    await store().load(true);
    vi.spyOn(workspaceApi, "updateProduct").mockRejectedValue(new Error("offline"));
    await store().setStatus("p1", "archived");
    expect(store().rowAt(1)?.product.status).toBe("active");
  });
});
