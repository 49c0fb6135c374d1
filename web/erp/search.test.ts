import { describe, expect, it } from "vitest";
import type { CatalogIndex, ErpBarcode, ErpProduct, ErpVariant } from "./erpRecords";
import { decodeCatalogIndex } from "./catalogApi";
import { search } from "./search";
import { testProduct, testVariant } from "./testing/catalog";

const product = (id: string, over: Partial<ErpProduct> = {}) =>
  testProduct({ id, itemNumber: id.replace("p", "10"), name: id, ...over });
const variant = (id: string, productId: string, over: Partial<ErpVariant> = {}) =>
  testVariant({ id, productId, ...over });
const barcode = (
  id: string,
  code: string,
  variantId: string,
  over: Partial<ErpBarcode> = {},
): ErpBarcode => ({
  id,
  barcode: code,
  variantId,
  packQty: 1,
  packPrice: 0,
  label: "",
  barcodeType: "",
  ...over,
});

const index: CatalogIndex = {
  products: [
    product("p1", { name: "Canvas Shoe", sku: "SHOE-P", internalCode: "INT-1" }),
    product("p2", { name: "Boot", shortName: "Shoe boot", tags: ["winter"] }),
    product("p3", { name: "Old shoe", status: "archived", sku: "OLD" }),
    product("p4", { name: "Fallback", sku: "FALL", internalCode: "INT-4" }),
  ],
  variants: [
    variant("v1", "p1", { sku: "SHOE-42" }),
    variant("v4a", "p4", { status: "inactive" }),
    variant("v4b", "p4", { sku: "9990001" }),
    variant("v3", "p3"),
    // A later variant with a code already taken is never the one found.
    variant("v1b", "p1", { sku: "shoe-42" }),
  ],
  barcodes: [
    barcode("b1", "4006381333931", "v1"),
    barcode("b2", "CTN-24", "v1", { packQty: 24, packPrice: 30 }),
    barcode("b4", "9990001", "v4a"),
  ],
};

describe("search", () => {
  it.each([
    ["a barcode, with blanks and another case", "  ctn-24 ", "b2", "v1", "barcode", 24, 30],
    ["a variant SKU", "shoe-42", undefined, "v1", "variant_sku", 1, 2],
    ["a product SKU through its first variant", "SHOE-P", undefined, "v1", "product_sku", 1, 2],
    ["an internal code", "int-1", undefined, "v1", "internal_code", 1, 2],
    // The barcode's variant is inactive: the same text is then found as the other variant's SKU.
    ["an inactive barcode variant falls through", "9990001", undefined, "v4b", "variant_sku", 1, 2],
    [
      "a product SKU skips an inactive first variant",
      "FALL",
      undefined,
      "v4b",
      "product_sku",
      1,
      2,
    ],
  ] as const)("finds %s", (_, term, barcodeId, variantId, matchedOn, packQty, unitPrice) => {
    const r = search(index, term, { sellableOnly: true });
    expect(r.viaExactCode).toBe(true);
    expect(r.matches).toEqual([]);
    expect(r.exact).toMatchObject({ variant: { id: variantId }, matchedOn, packQty, unitPrice });
    expect(r.exact?.barcode?.id).toBe(barcodeId);
  });

  it("ranks names when no code matches, and a partial barcode only by name", () => {
    expect(
      search(index, "shoe", { sellableOnly: true }).matches.map((m) => [m.product.id, m.rank]),
    ).toEqual([
      ["p2", 0],
      ["p1", 3],
    ]);
    expect(search(index, "4006381", {}).matches).toEqual([]);
    expect(search(index, "winter", {}).matches.map((m) => m.matchedOn)).toEqual(["tag"]);
    expect(search(index, "int-", { includeCodes: true }).matches.map((m) => m.matchedOn)).toEqual([
      "code",
      "code",
    ]);
  });

  it("keeps every match with limit 0, cuts to the limit otherwise, and answers nothing for blanks", () => {
    expect(search(index, "o", { limit: 0 }).matches).toHaveLength(3);
    expect(search(index, "o", { limit: 2 }).matches).toHaveLength(2);
    expect(search(index, "   ", {})).toEqual({ matches: [], viaExactCode: false });
  });

  it("follows a decoded index's links from a barcode to its variant and product", () => {
    const decoded = decodeCatalogIndex({
      products: {
        fields: ["id", "name", "status"],
        values: ["pA", "Alpha", "active", "pB", "Beta", "active"],
      },
      variants: {
        fields: ["id", "product", "price", "status"],
        values: ["vB", 1, 7, "active", "vA", 0, 3, "active"],
      },
      barcodes: {
        fields: ["id", "barcode", "variant"],
        values: ["bx", "777", 0, "by", "333", 1, "bz", "999", -1],
      },
    });
    expect(search(decoded, "777", { sellableOnly: true }).exact).toMatchObject({
      product: { id: "pB" },
      variant: { id: "vB" },
      unitPrice: 7,
    });
    expect(search(decoded, "333", {}).exact?.product.id).toBe("pA");
    // A barcode whose variant is not in the index finds nothing.
    expect(search(decoded, "999", {}).exact).toBeUndefined();
  });

  it("leaves archived products out when only sellable ones count", () => {
    expect(search(index, "OLD", { sellableOnly: true }).exact).toBeUndefined();
    expect(search(index, "OLD", {}).exact?.product.id).toBe("p3");
    // Without that, a product code reaches the product's first variant, sellable or not.
    expect(search(index, "FALL", {}).exact?.variant.id).toBe("v4a");
  });
});
