// The retail catalogue's data access: every filter value goes through the client's binding.
import { pb } from "../shell/pb";
import {
  toBarcode,
  toBrand,
  toCategory,
  toProduct,
  toVariant,
  type CatalogIndex,
  type ErpProduct,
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

/** One kind of record as the index route answers it: the field names once, then a row per record. */
interface IndexTable {
  fields: string[];
  rows: unknown[][];
}

// The rows carry no collection identity; file addresses need it.
function recordsOf(table: IndexTable | undefined, collection: string): Record<string, unknown>[] {
  if (!table || !Array.isArray(table.fields) || !Array.isArray(table.rows)) return [];
  const { fields, rows } = table;
  return rows.map((row) => {
    const record: Record<string, unknown> = {
      collectionId: collection,
      collectionName: collection,
    };
    for (let i = 0; i < fields.length; i++) record[fields[i]] = row[i];
    return record;
  });
}

/**
 * The whole catalogue in one answer of the data server (products by name, variants and barcodes
 * in stored order): a large catalogue arrives in one request checked once, not in hundreds of
 * pages each checked record by record.
 */
export async function loadCatalogIndex(): Promise<CatalogIndex> {
  const answer = (await pb.send(CATALOG_INDEX_ROUTE, { method: "GET", requestKey: null })) as {
    products?: IndexTable;
    variants?: IndexTable;
    barcodes?: IndexTable;
  };
  return {
    products: recordsOf(answer.products, "erp_products").map(toProduct),
    variants: recordsOf(answer.variants, "erp_variants").map(toVariant),
    barcodes: recordsOf(answer.barcodes, "erp_barcodes").map(toBarcode),
  };
}
