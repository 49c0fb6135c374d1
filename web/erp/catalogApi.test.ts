import { afterEach, describe, expect, it, vi } from "vitest";
import { pb } from "../shell/pb";
import { CATALOG_INDEX_ROUTE, loadCatalogIndex } from "./catalogApi";

afterEach(() => vi.restoreAllMocks());

describe("loadCatalogIndex", () => {
  it("reads the index answer's rows by its field names into the shared shapes", async () => {
    const send = vi.spyOn(pb, "send").mockResolvedValue({
      products: {
        fields: ["id", "name", "sku", "status", "tags", "images"],
        rows: [["p1", "Boot", "B-1", "", null, ["boot.jpg"]]],
      },
      variants: {
        fields: ["id", "product_id", "name", "price", "status", "image"],
        rows: [["v1", "p1", "Tall", 40, "draft", "tall.png"]],
      },
      barcodes: {
        fields: ["id", "barcode", "variant_id", "pack_qty", "pack_price"],
        rows: [["b1", "400100", "v1", 24, 30]],
      },
    });
    const index = await loadCatalogIndex();
    expect(send).toHaveBeenCalledWith(
      CATALOG_INDEX_ROUTE,
      expect.objectContaining({ method: "GET" }),
    );
    expect(index.products).toMatchObject([
      { id: "p1", name: "Boot", sku: "B-1", status: "active", tags: [] },
    ]);
    expect(index.products[0].images[0]).toContain("/api/files/erp_products/p1/boot.jpg");
    expect(index.variants).toMatchObject([
      { id: "v1", productId: "p1", name: "Tall", price: 40, stock: 0, status: "draft" },
    ]);
    expect(index.variants[0].image).toContain("/api/files/erp_variants/v1/tall.png");
    expect(index.barcodes).toMatchObject([
      { id: "b1", barcode: "400100", variantId: "v1", packQty: 24, packPrice: 30 },
    ]);
  });

  it("reads a missing or malformed kind as none", async () => {
    vi.spyOn(pb, "send").mockResolvedValue({ products: { fields: ["id"] } });
    expect(await loadCatalogIndex()).toEqual({ products: [], variants: [], barcodes: [] });
  });
});
