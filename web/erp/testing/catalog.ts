import { INDEX_FIELDS } from "../catalogApi";
import type { ErpProduct, ErpVariant } from "../erpRecords";

/** An active stock product with no tags or pictures; tests override what they look at. */
export function testProduct(fields: Partial<ErpProduct> = {}): ErpProduct {
  return {
    id: "p1",
    itemNumber: "1",
    name: "Sock",
    type: "stock",
    status: "active",
    tags: [],
    images: [],
    ...fields,
  };
}

/** An active unit of product "p1" at 2, no stock and no cost; tests override what they look at. */
export function testVariant(fields: Partial<ErpVariant> = {}): ErpVariant {
  return {
    id: "v1",
    productId: "p1",
    name: "",
    sku: "",
    attributes: null,
    price: 2,
    cost: 0,
    avgCost: 0,
    stock: 0,
    reorderPoint: 0,
    status: "active",
    unit: "pcs",
    ...fields,
  };
}

type Raw = Record<string, unknown>;

/** Catalogue records as stored, each kind in the order written. */
export interface StoredCatalogue {
  erp_products: Raw[];
  erp_variants: Raw[];
  erp_barcodes: Raw[];
}

const codePoints = (a: string, b: string) => {
  const x = [...a].map((c) => c.codePointAt(0)!);
  const y = [...b].map((c) => c.codePointAt(0)!);
  for (let i = 0; i < Math.min(x.length, y.length); i++) if (x[i] !== y[i]) return x[i] - y[i];
  return x.length - y.length;
};

/**
 * The index as the data server's index route answers over `stored`: products by name, then in
 * the order written; variants and barcodes in the order written, each naming its product or
 * variant by position (-1 when it is missing).
 */
export function storedIndexAnswer(stored: StoredCatalogue) {
  const products = stored.erp_products
    .map((record, order) => ({ record, order }))
    .sort(
      (a, b) =>
        codePoints(String(a.record.name ?? ""), String(b.record.name ?? "")) || a.order - b.order,
    )
    .map(({ record }) => record);
  const table = (
    records: Raw[],
    fields: readonly string[],
    value: (r: Raw, field: string) => unknown,
  ) => ({
    fields: [...fields],
    values: records.flatMap((r) => fields.map((f) => value(r, f))),
  });
  const at = (records: Raw[], id: unknown) => records.findIndex((r) => r.id === id);
  return {
    products: table(
      products,
      INDEX_FIELDS.products,
      (r, f) => r[f] ?? (f === "images" ? [] : f === "tags" ? null : ""),
    ),
    variants: table(stored.erp_variants, INDEX_FIELDS.variants, (r, f) =>
      f === "product" ? at(products, r.product_id) : (r[f] ?? (f === "price" ? 0 : "")),
    ),
    barcodes: table(stored.erp_barcodes, INDEX_FIELDS.barcodes, (r, f) =>
      f === "variant" ? at(stored.erp_variants, r.variant_id) : (r[f] ?? 0),
    ),
  };
}
