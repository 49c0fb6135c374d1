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
