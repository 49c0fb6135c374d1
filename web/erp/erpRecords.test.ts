import { describe, expect, it } from "vitest";
import { catalogDate, resolveSellPrice, thumbUrl, toProduct } from "./erpRecords";

describe("resolveSellPrice", () => {
  it.each([
    ["no barcode", { price: 2 }, undefined, [1, 2, "variant"]],
    ["pack 0 sells one", { price: 2 }, { packQty: 0, packPrice: 0 }, [1, 2, "variant"]],
    ["negative pack sells one", { price: 2 }, { packQty: -3, packPrice: 0 }, [1, 2, "variant"]],
    ["12 for a pack of 24", { price: 1 }, { packQty: 24, packPrice: 12 }, [24, 12, "pack"]],
    [
      "24 at 1.25 without a pack price",
      { price: 1.25 },
      { packQty: 24, packPrice: 0 },
      [24, 30, "variant"],
    ],
    ["1.5 stays", { price: 2 }, { packQty: 1.5, packPrice: 0 }, [1.5, 3, "variant"]],
    ["a price that is no number", { price: NaN }, { packQty: 2, packPrice: 0 }, [2, 0, "variant"]],
  ] as const)("%s", (_, variant, barcode, [packQty, unitPrice, source]) => {
    const price = resolveSellPrice(variant, barcode);
    expect(price).toEqual({ packQty, unitPrice, catalogUnitPrice: unitPrice, source });
  });
});

describe("record helpers", () => {
  it("writes the catalogue routes' date form", () => {
    expect(catalogDate(new Date("2025-01-31T14:05:09.123Z"))).toBe("2025-01-31 14:05:09Z");
  });

  it("gives a route row without collection identity working image and thumbnail URLs", () => {
    const product = toProduct({ id: "p1", name: "Shoe", images: ["a.jpg", ""], status: "" });
    expect(product.images).toHaveLength(1);
    expect(product.images[0]).toContain("/api/files/erp_products/p1/a.jpg");
    expect(thumbUrl(product)).toMatch(/a\.jpg\?thumb=64x64$/);
    expect(thumbUrl({ images: ["x?token=1"] })).toBe("x?token=1&thumb=64x64");
    expect([product.status, product.type, product.tags]).toEqual(["active", "stock", []]);
  });
});
