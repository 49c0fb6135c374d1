import { afterEach, describe, expect, it, vi } from "vitest";
import { pb } from "../shell/pb";
import { CATALOG_INDEX_ROUTE, loadCatalogIndex } from "./catalogApi";

afterEach(() => vi.restoreAllMocks());

describe("loadCatalogIndex", () => {
  it("reads each kind's flat values by its field names, following positions to ids", async () => {
    const send = vi.spyOn(pb, "send").mockResolvedValue({
      products: {
        fields: ["id", "name", "sku", "status", "tags", "images"],
        values: [
          "p1",
          "Boot",
          "B-1",
          "",
          [],
          ["boot.jpg"],
          "p2",
          "Sock",
          "",
          "draft",
          ["wool"],
          [],
        ],
      },
      variants: {
        fields: ["id", "product", "name", "price", "status", "image"],
        values: ["v1", 1, "Tall", 40, "draft", "tall.png", "v2", -1, "Lost", 3, "active", ""],
      },
      barcodes: {
        fields: ["id", "barcode", "variant", "pack_qty", "pack_price"],
        values: ["b1", "400100", 0, 24, 30, "b2", "400200", 7, 1, 0],
      },
    });
    const index = await loadCatalogIndex();
    expect(send).toHaveBeenCalledWith(
      CATALOG_INDEX_ROUTE,
      expect.objectContaining({ method: "GET" }),
    );
    expect(index.products).toMatchObject([
      { id: "p1", name: "Boot", sku: "B-1", status: "active", tags: [] },
      { id: "p2", name: "Sock", sku: undefined, status: "draft", tags: ["wool"], images: [] },
    ]);
    expect(index.products[0].images[0]).toContain("/api/files/erp_products/p1/boot.jpg");
    // A position outside the list before is no record: the id is left empty.
    expect(index.variants).toMatchObject([
      { id: "v1", productId: "p2", name: "Tall", price: 40, status: "draft" },
      { id: "v2", productId: "", image: undefined },
    ]);
    expect(index.variants[0].image).toContain("/api/files/erp_variants/v1/tall.png");
    expect(index.barcodes).toMatchObject([
      { id: "b1", barcode: "400100", variantId: "v1", packQty: 24, packPrice: 30 },
      { id: "b2", barcode: "400200", variantId: "", packQty: 1, packPrice: 0 },
    ]);
    // The links are the records themselves, so a scan needs no lookup by id.
    expect(index.variants.map((v) => v.product)).toEqual([index.products[1], undefined]);
    expect(index.barcodes[0].variant).toBe(index.variants[0]);
    expect(index.barcodes[1].variant).toBeUndefined();
  });

  it("reads a missing or malformed kind as none", async () => {
    vi.spyOn(pb, "send").mockResolvedValue({ products: { fields: ["id"] } });
    expect(await loadCatalogIndex()).toEqual({ products: [], variants: [], barcodes: [] });
  });
});
