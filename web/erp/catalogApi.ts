// The retail catalogue's data access: every filter value goes through the client's binding.
import { pb } from "../shell/pb";
import { num, text } from "../shell/recordFields";
import {
  fileUrl,
  toBarcode,
  toBrand,
  toCategory,
  toProduct,
  toVariant,
  type CatalogIndex,
  type ErpProduct,
  type IndexBarcode,
  type IndexProduct,
  type IndexVariant,
  type ErpVariant,
} from "./erpRecords";

export interface ListProductsOptions {
  page?: number;
  perPage?: number;
  status?: string;
  includeInactive?: boolean;
  categoryId?: string;
  brandId?: string;
  search?: string;
}

export interface ProductPage {
  items: ErpProduct[];
  page: number;
  perPage: number;
  totalItems: number;
  totalPages: number;
}

export type ProductInput = Partial<
  Pick<
    ErpProduct,
    | "name"
    | "shortName"
    | "description"
    | "type"
    | "sku"
    | "internalCode"
    | "categoryId"
    | "brandId"
    | "tags"
    | "status"
    | "taxCategory"
    | "customFields"
    | "internalNotes"
  >
>;

export type VariantInput = Partial<
  Pick<
    ErpVariant,
    | "productId"
    | "name"
    | "sku"
    | "attributes"
    | "price"
    | "cost"
    | "reorderPoint"
    | "status"
    | "unit"
  >
>;

const PRODUCT_FIELDS: Record<keyof ProductInput, string> = {
  name: "name",
  shortName: "short_name",
  description: "description",
  type: "type",
  sku: "sku",
  internalCode: "internal_code",
  categoryId: "category_id",
  brandId: "brand_id",
  tags: "tags",
  status: "status",
  taxCategory: "tax_category",
  customFields: "custom_fields",
  internalNotes: "internal_notes",
};
const VARIANT_FIELDS: Record<keyof VariantInput, string> = {
  productId: "product_id",
  name: "name",
  sku: "sku",
  attributes: "attributes",
  price: "price",
  cost: "cost",
  reorderPoint: "reorder_point",
  status: "status",
  unit: "unit",
};

/** Only the fields the caller gave, under the collection's names. */
function fieldsOf<T extends object>(
  input: T,
  names: Record<keyof T, string>,
): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  for (const key of Object.keys(names) as (keyof T)[])
    if (input[key] !== undefined) out[names[key]] = input[key];
  return out;
}

const products = () => pb.collection("erp_products");
const variants = () => pb.collection("erp_variants");
const barcodes = () => pb.collection("erp_barcodes");
const categories = () => pb.collection("erp_categories");

export async function listProducts(options: ListProductsOptions = {}): Promise<ProductPage> {
  const parts: string[] = [];
  const params: Record<string, unknown> = {};
  if (options.status) {
    parts.push("status = {:status}");
    params.status = options.status;
  } else if (!options.includeInactive) {
    parts.push('status != "archived" && status != "discontinued"');
  }
  if (options.categoryId) {
    parts.push("category_id = {:category}");
    params.category = options.categoryId;
  }
  if (options.brandId) {
    parts.push("brand_id = {:brand}");
    params.brand = options.brandId;
  }
  const search = options.search?.trim();
  if (search) {
    parts.push(
      "(name ~ {:q} || short_name ~ {:q} || sku ~ {:q} || internal_code ~ {:q} || item_number ~ {:q})",
    );
    params.q = search;
  }
  const answer = await products().getList(options.page ?? 1, options.perPage ?? 50, {
    sort: "name",
    filter: parts.length ? pb.filter(parts.join(" && "), params) : "",
  });
  return {
    items: answer.items.map(toProduct),
    page: answer.page,
    perPage: answer.perPage,
    totalItems: answer.totalItems,
    totalPages: answer.totalPages,
  };
}

export async function listVariants(productId: string): Promise<ErpVariant[]> {
  const list = await variants().getFullList({
    filter: pb.filter("product_id = {:p}", { p: productId }),
    sort: "created",
  });
  return list.map(toVariant);
}

export async function getProduct(id: string): Promise<ErpProduct & { variants: ErpVariant[] }> {
  const [record, list] = await Promise.all([products().getOne(id), listVariants(id)]);
  return { ...toProduct(record), variants: list };
}

export async function createProduct(input: ProductInput): Promise<ErpProduct> {
  const fields = { type: "stock", status: "active", ...fieldsOf(input, PRODUCT_FIELDS) };
  return toProduct(await products().create(fields));
}

export async function updateProduct(id: string, changes: ProductInput): Promise<ErpProduct> {
  return toProduct(await products().update(id, fieldsOf(changes, PRODUCT_FIELDS)));
}

export async function archiveProduct(id: string): Promise<void> {
  await products().update(id, { status: "archived" });
}

export async function addProductImage(id: string, file: File): Promise<ErpProduct> {
  const form = new FormData();
  form.append("images+", file);
  return toProduct(await products().update(id, form));
}

export async function removeProductImage(id: string, fileName: string): Promise<ErpProduct> {
  return toProduct(await products().update(id, { "images-": [fileName] }));
}

export async function createVariant(input: VariantInput): Promise<ErpVariant> {
  const fields = { status: "active", unit: "pcs", ...fieldsOf(input, VARIANT_FIELDS) };
  return toVariant(await variants().create(fields));
}

export async function updateVariant(id: string, changes: VariantInput): Promise<ErpVariant> {
  return toVariant(await variants().update(id, fieldsOf(changes, VARIANT_FIELDS)));
}

export async function deleteVariant(id: string): Promise<void> {
  await variants().delete(id);
}

export async function listBarcodesForProduct(productId: string) {
  const owned = await listVariants(productId);
  if (owned.length === 0) return [];
  const params: Record<string, string> = {};
  const filter = owned
    .map((v, i) => {
      params[`v${i}`] = v.id;
      return `variant_id = {:v${i}}`;
    })
    .join(" || ");
  const list = await barcodes().getFullList({ filter: pb.filter(filter, params), sort: "created" });
  return list.map(toBarcode);
}

export async function createBarcode(input: {
  barcode: string;
  variantId: string;
  packQty?: number;
  packPrice?: number;
  label?: string;
}) {
  return toBarcode(
    await barcodes().create({
      barcode: input.barcode,
      variant_id: input.variantId,
      pack_qty: input.packQty ?? 1,
      pack_price: input.packPrice ?? 0,
      label: input.label ?? "",
    }),
  );
}

export async function deleteBarcode(id: string): Promise<void> {
  await barcodes().delete(id);
}

export async function listCategories() {
  return (await categories().getFullList({ sort: "sort_order,name" })).map(toCategory);
}

export async function createCategory(input: {
  name: string;
  parentId?: string;
  sortOrder?: number;
}) {
  return toCategory(
    await categories().create({
      name: input.name,
      parent_id: input.parentId ?? "",
      sort_order: input.sortOrder ?? 0,
      active: true,
    }),
  );
}

export async function deleteCategory(id: string): Promise<void> {
  await categories().delete(id);
}

export async function listBrands() {
  return (await pb.collection("erp_brands").getFullList({ sort: "name" })).map(toBrand);
}

export async function createBrand(input: {
  name: string;
  manufacturer?: string;
  country?: string;
  website?: string;
}) {
  return toBrand(
    await pb.collection("erp_brands").create({
      name: input.name,
      manufacturer: input.manufacturer ?? "",
      country: input.country ?? "",
      website: input.website ?? "",
      active: true,
    }),
  );
}

/** One opening movement; the data server moves the variant's stock and average cost. */
export async function recordOpeningStock(
  variantId: string,
  quantity: number,
  unitCost: number,
  user: { id: string } | null | undefined,
): Promise<void> {
  if (!(quantity > 0)) return;
  await pb.collection("erp_stock_movements").create({
    variant_id: variantId,
    type: "receive",
    qty: quantity,
    direction: "in",
    unit_cost: unitCost,
    value: quantity * unitCost,
    ref_type: "opening",
    ref_id: "",
    note: "Opening stock",
    user_id: user?.id ?? "",
  });
}

export const CATALOG_INDEX_ROUTE = "/api/erp/catalog/index";

/**
 * One kind of record as the index route answers it: the field names once, then every record's
 * values one after another in a single list, `fields.length` values per record.
 */
interface IndexTable {
  fields: string[];
  values: unknown[];
}

const NONE: readonly string[] = Object.freeze([]);
const filledText = (value: unknown): string | undefined =>
  typeof value === "string" && value !== "" ? value : undefined;
const position = (value: unknown): number => (typeof value === "number" ? value : -1);

function names(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((x): x is string => typeof x === "string") : [];
}

/** The fields the index route answers for each kind, in its order. */
export const INDEX_FIELDS = {
  products: [
    "id",
    "item_number",
    "name",
    "short_name",
    "sku",
    "internal_code",
    "type",
    "status",
    "tags",
    "images",
  ],
  variants: ["id", "product", "name", "sku", "price", "status", "image"],
  barcodes: ["id", "barcode", "variant", "pack_qty", "pack_price"],
} as const;

/** Each field name with its place in the list. */
function placesOf<const F extends readonly string[]>(list: F) {
  return Object.fromEntries(list.map((name, i) => [name, i])) as { [K in F[number]]: number };
}
const PRODUCT = placesOf(INDEX_FIELDS.products);
const VARIANT = placesOf(INDEX_FIELDS.variants);
const BARCODE = placesOf(INDEX_FIELDS.barcodes);

/**
 * Makes one record per row of the table: `make` reads the row's fields through `get`, by their
 * place in `wanted`. A field the answer lacks reads as undefined. One reader serves every row, so
 * the rows cost no objects but the records.
 */
function recordsOf<T>(
  table: IndexTable | undefined,
  wanted: Record<string, number>,
  make: (get: (field: number) => unknown) => T,
): T[] {
  const fields = Array.isArray(table?.fields) ? table.fields : [];
  const values = Array.isArray(table?.values) ? table.values : [];
  const stride = fields.length;
  const count = stride ? Math.floor(values.length / stride) : 0;
  const places: number[] = [];
  for (const [name, i] of Object.entries(wanted)) places[i] = fields.indexOf(name);
  let row = 0;
  const get = (field: number) => (places[field] < 0 ? undefined : values[row + places[field]]);
  const out = new Array<T>(count);
  for (let r = 0; r < count; r++, row += stride) out[r] = make(get);
  return out;
}

// Rows carry no collection identity; the file addresses need it.
const fileOf = (collection: string, id: string, name: string) =>
  fileUrl({ id, collectionId: collection, collectionName: collection }, name);

/** Reads one field of a record by its place in `INDEX_FIELDS`' list for its kind. */
type FieldReader = (field: number) => unknown;

function indexProduct(get: FieldReader): IndexProduct {
  const id = text(get(PRODUCT.id));
  const tags = names(get(PRODUCT.tags));
  const images = names(get(PRODUCT.images)).filter((name) => name !== "");
  return {
    id,
    itemNumber: text(get(PRODUCT.item_number)),
    name: text(get(PRODUCT.name)),
    shortName: filledText(get(PRODUCT.short_name)),
    sku: filledText(get(PRODUCT.sku)),
    internalCode: filledText(get(PRODUCT.internal_code)),
    type: filledText(get(PRODUCT.type)) ?? "stock",
    status: filledText(get(PRODUCT.status)) ?? "active",
    tags: tags.length ? tags : NONE,
    images: images.length ? images.map((name) => fileOf("erp_products", id, name)) : NONE,
  };
}

function indexVariant(get: FieldReader, product: IndexProduct | undefined): IndexVariant {
  const id = text(get(VARIANT.id));
  const image = filledText(get(VARIANT.image));
  return {
    id,
    productId: product?.id ?? "",
    product,
    name: text(get(VARIANT.name)),
    sku: text(get(VARIANT.sku)),
    price: num(get(VARIANT.price)),
    status: filledText(get(VARIANT.status)) ?? "active",
    image: image ? fileOf("erp_variants", id, image) : undefined,
  };
}

function indexBarcode(get: FieldReader, variant: IndexVariant | undefined): IndexBarcode {
  return {
    id: text(get(BARCODE.id)),
    barcode: text(get(BARCODE.barcode)),
    variantId: variant?.id ?? "",
    variant,
    packQty: num(get(BARCODE.pack_qty)),
    packPrice: num(get(BARCODE.pack_price)),
  };
}

/**
 * The index answer as the till's records, each built once straight from its values. A variant
 * names its product, and a barcode its variant, by position in the list before it.
 */
export function decodeCatalogIndex(answer: {
  products?: IndexTable;
  variants?: IndexTable;
  barcodes?: IndexTable;
}): CatalogIndex {
  const products = recordsOf(answer.products, PRODUCT, indexProduct);
  const variants = recordsOf(answer.variants, VARIANT, (get) =>
    indexVariant(get, products[position(get(VARIANT.product))]),
  );
  const barcodes = recordsOf(answer.barcodes, BARCODE, (get) =>
    indexBarcode(get, variants[position(get(BARCODE.variant))]),
  );
  return { products, variants, barcodes };
}

/** A stored record's fields, read by their places in `INDEX_FIELDS`' list for its kind. */
const recordReader =
  (fields: readonly string[], record: Record<string, unknown>): FieldReader =>
  (field) =>
    record[fields[field]];

/**
 * A record as the realtime stream gives it, in the index's shape: a variant linked to `product`
 * and a barcode to `variant`, the records its `product_id` and `variant_id` name.
 */
export const indexRecordOf = {
  product: (record: Record<string, unknown>) =>
    indexProduct(recordReader(INDEX_FIELDS.products, record)),
  variant: (record: Record<string, unknown>, product: IndexProduct | undefined) =>
    indexVariant(recordReader(INDEX_FIELDS.variants, record), product),
  barcode: (record: Record<string, unknown>, variant: IndexVariant | undefined) =>
    indexBarcode(recordReader(INDEX_FIELDS.barcodes, record), variant),
};

/**
 * The whole catalogue in one answer of the data server (products by name, variants and barcodes
 * in stored order): a large catalogue arrives in one request checked once, not in hundreds of
 * pages each checked record by record.
 */
export async function loadCatalogIndex(): Promise<CatalogIndex> {
  return decodeCatalogIndex(
    await pb.send(CATALOG_INDEX_ROUTE, { method: "GET", requestKey: null }),
  );
}
