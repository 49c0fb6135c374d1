import { describe, expect, it } from "vitest";
import { decodeCatalogIndex } from "./catalogApi";
import { applyCatalogChanges, type CatalogChange } from "./catalogIndexChanges";
import { search } from "./search";
import { storedIndexAnswer, type StoredCatalogue } from "./testing/catalog";

type Raw = Record<string, unknown>;
type Write = [CatalogChange["collection"], "create" | "update" | "delete", Raw];

const stored = (): StoredCatalogue => ({
  erp_products: [
    { id: "pS", item_number: "1", name: "Sock", sku: "SOCK", status: "active", tags: ["wool"] },
    { id: "pH", item_number: "2", name: "Hat", status: "active" },
    { id: "pC", item_number: "3", name: "Coat", status: "active", images: ["coat.png"] },
  ],
  erp_variants: [
    {
      id: "vS",
      product_id: "pS",
      name: "Default",
      sku: "S-1",
      price: 2,
      status: "active",
      stock: 9,
    },
    {
      id: "vH",
      product_id: "pH",
      name: "Default",
      sku: "H-1",
      price: 5,
      status: "active",
      stock: 3,
    },
    { id: "vL", product_id: "pH", name: "Large", sku: "H-2", price: 6, status: "active", stock: 1 },
    { id: "vC", product_id: "pC", name: "Default", sku: "C-1", price: 40, status: "active" },
  ],
  erp_barcodes: [
    { id: "bS", barcode: "111", variant_id: "vS", pack_qty: 1, pack_price: 0 },
    { id: "bH", barcode: "222", variant_id: "vH", pack_qty: 1, pack_price: 0 },
    { id: "bP", barcode: "223", variant_id: "vH", pack_qty: 6, pack_price: 25 },
  ],
});

/** The writes made on the store, and the events they send (each record as written). */
function written(before: StoredCatalogue, writes: Write[]) {
  const after = structuredClone(before);
  const changes: CatalogChange[] = writes.map(([collection, action, fields]) => {
    const list = after[collection];
    const at = list.findIndex((r) => r.id === fields.id);
    let record = fields;
    if (action === "create") list.push(fields);
    else if (action === "update") record = list[at] = { ...list[at], ...fields };
    else {
      record = list[at];
      list.splice(at, 1);
    }
    return { collection, action, record: structuredClone(record) };
  });
  return { after, changes };
}

const indexOf = (catalogue: StoredCatalogue) => decodeCatalogIndex(storedIndexAnswer(catalogue));

describe("applying other terminals' catalogue writes to the till's index", () => {
  it("keeps the very same index when a sale moves only a variant's stock", () => {
    const before = stored();
    const index = indexOf(before);
    const { changes } = written(before, [
      ["erp_variants", "update", { id: "vS", stock: 8, avg_cost: 1.1 }],
      ["erp_variants", "update", { id: "vH", stock: 2 }],
    ]);
    expect(applyCatalogChanges(index, changes)).toBe(index);
  });

  it.each<[string, Write[]]>([
    ["a variant's price", [["erp_variants", "update", { id: "vH", price: 5.5 }]]],
    [
      "a variant's status and code",
      [["erp_variants", "update", { id: "vL", sku: "H-L", status: "inactive" }]],
    ],
    [
      "a variant moved to another product",
      [["erp_variants", "update", { id: "vL", product_id: "pC" }]],
    ],
    [
      "a variant added with its barcode",
      [
        ["erp_variants", "create", { id: "vX", product_id: "pC", name: "Long", price: 45 }],
        ["erp_barcodes", "create", { id: "bX", barcode: "444", variant_id: "vX", pack_qty: 1 }],
      ],
    ],
    ["a variant deleted, its barcodes left", [["erp_variants", "delete", { id: "vH" }]]],
    ["a barcode's pack price", [["erp_barcodes", "update", { id: "bP", pack_price: 24 }]]],
    [
      "a barcode moved to another variant",
      [["erp_barcodes", "update", { id: "bS", variant_id: "vC" }]],
    ],
    ["a barcode deleted", [["erp_barcodes", "delete", { id: "bH" }]]],
    [
      "a product's status and tags",
      [["erp_products", "update", { id: "pH", status: "archived", tags: ["x"] }]],
    ],
    [
      "a product renamed to a name of its own",
      [["erp_products", "update", { id: "pS", name: "Boot" }]],
    ],
    ["a product deleted, its variants left", [["erp_products", "delete", { id: "pH" }]]],
    [
      "a product added after those of its name, with a variant and a barcode",
      [
        ["erp_products", "create", { id: "pH2", item_number: "4", name: "Hat", status: "active" }],
        ["erp_variants", "create", { id: "vH2", product_id: "pH2", name: "Default", price: 7 }],
        ["erp_barcodes", "create", { id: "bH2", barcode: "555", variant_id: "vH2", pack_qty: 1 }],
      ],
    ],
    [
      "a record written twice and one created then deleted",
      [
        ["erp_variants", "update", { id: "vS", price: 3 }],
        ["erp_variants", "update", { id: "vS", price: 4 }],
        ["erp_barcodes", "create", { id: "bY", barcode: "666", variant_id: "vS", pack_qty: 1 }],
        ["erp_barcodes", "delete", { id: "bY" }],
      ],
    ],
    [
      "a product whose name sorts by code point",
      [
        ["erp_products", "create", { id: "pE", name: "\u{1F600}", status: "active" }],
        ["erp_products", "create", { id: "pF", name: "\uFF21", status: "active" }],
      ],
    ],
  ])("gives the index a fresh load would after %s", (_, writes) => {
    const before = stored();
    const { after, changes } = written(before, writes);
    const next = applyCatalogChanges(indexOf(before), changes);
    expect(next).toEqual(indexOf(after));
  });

  it("finds a scanned code at its new price once the change is applied", () => {
    const before = stored();
    const index = indexOf(before);
    search(index, "222", {});
    const { changes } = written(before, [["erp_variants", "update", { id: "vH", price: 5.5 }]]);
    const next = applyCatalogChanges(index, changes)!;
    expect(search(next, "222", { sellableOnly: true }).exact?.unitPrice).toBe(5.5);
    expect(search(index, "222", { sellableOnly: true }).exact?.unitPrice).toBe(5);
  });

  it.each<[string, Write[]]>([
    [
      "a product renamed to a name another bears",
      [["erp_products", "update", { id: "pS", name: "Hat" }]],
    ],
    [
      "a variant of a product the index lacks",
      [["erp_variants", "create", { id: "vZ", product_id: "p?", price: 1 }]],
    ],
    [
      "a barcode of a variant the index lacks",
      [["erp_barcodes", "create", { id: "bZ", barcode: "9", variant_id: "v?" }]],
    ],
  ])("asks for a fresh load after %s", (_, writes) => {
    const before = stored();
    expect(applyCatalogChanges(indexOf(before), written(before, writes).changes)).toBeNull();
  });
});
