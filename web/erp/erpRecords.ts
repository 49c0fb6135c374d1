// The retail catalogue's records as every retail screen reads them, and the rules they share.
import type { RecordModel } from "pocketbase";
import { num, text } from "../shell/recordFields";
import { pb } from "../shell/pb";

export type ProductStatus = "active" | "inactive" | "draft" | "archived" | "discontinued";
export type ProductType = "stock" | "service" | "non_stock";
export const PRODUCT_STATUSES: readonly ProductStatus[] = [
  "active",
  "draft",
  "inactive",
  "archived",
  "discontinued",
];
export const PRODUCT_TYPES: readonly ProductType[] = ["stock", "service", "non_stock"];

export interface ErpProduct {
  id: string;
  itemNumber: string;
  name: string;
  shortName?: string;
  description?: string;
  sku?: string;
  internalCode?: string;
  categoryId?: string;
  brandId?: string;
  taxCategory?: string;
  internalNotes?: string;
  created?: string;
  updated?: string;
  type: string;
  status: string;
  tags: string[];
  images: string[];
  customFields?: unknown;
}

export interface ErpVariant {
  id: string;
  productId: string;
  name: string;
  sku: string;
  attributes: unknown;
  price: number;
  cost: number;
  avgCost: number;
  stock: number;
  reorderPoint: number;
  status: string;
  unit: string;
  image?: string;
}

export interface ErpBarcode {
  id: string;
  barcode: string;
  variantId: string;
  packQty: number;
  packPrice: number;
  label: string;
  barcodeType: string;
}

export interface ErpCategory {
  id: string;
  name: string;
  parentId: string;
  sortOrder: number;
  active: boolean;
  image?: string;
  color: string;
  icon: string;
}

export interface ErpBrand {
  id: string;
  name: string;
  logo?: string;
  manufacturer: string;
  country: string;
  website: string;
  active: boolean;
}

// What the till's index holds of each record: what scans, the name search and cart lines read.
export type IndexProduct = Pick<
  ErpProduct,
  "id" | "itemNumber" | "name" | "shortName" | "sku" | "internalCode" | "type" | "status"
> & { tags: readonly string[]; images: readonly string[] };
// A decoded index also links each variant to its product and each barcode to its variant, so a
// scan follows them without maps by id.
export type IndexVariant = Pick<
  ErpVariant,
  "id" | "productId" | "name" | "sku" | "price" | "status" | "image"
> & { product?: IndexProduct };
export type IndexBarcode = Pick<
  ErpBarcode,
  "id" | "barcode" | "variantId" | "packQty" | "packPrice"
> & { variant?: IndexVariant };

export interface CatalogIndex {
  products: IndexProduct[];
  variants: IndexVariant[];
  barcodes: IndexBarcode[];
}

export const EMPTY_INDEX: CatalogIndex = Object.freeze({
  products: [],
  variants: [],
  barcodes: [],
}) as CatalogIndex;

type Raw = Record<string, unknown>;

const filled = (value: unknown): string | undefined =>
  typeof value === "string" && value !== "" ? value : undefined;

/** The stored file's address; empty text without a file name. */
export function fileUrl(record: Raw, fileName: unknown, options?: Record<string, string>): string {
  const name = text(fileName);
  if (!name) return "";
  return pb.files.getURL(record as RecordModel, name, options);
}

// Rows of the catalogue route carry no collection identity; their images are the product's.
function productRecord(raw: Raw): Raw {
  return raw.collectionName || raw.collectionId
    ? raw
    : { ...raw, collectionName: "erp_products", collectionId: "erp_products" };
}

export function toProduct(raw: Raw): ErpProduct {
  const record = productRecord(raw);
  const images = Array.isArray(raw.images) ? raw.images : [];
  return {
    id: text(raw.id),
    itemNumber: text(raw.item_number),
    name: text(raw.name),
    shortName: filled(raw.short_name),
    description: filled(raw.description),
    sku: filled(raw.sku),
    internalCode: filled(raw.internal_code),
    categoryId: filled(raw.category_id),
    brandId: filled(raw.brand_id),
    taxCategory: filled(raw.tax_category),
    internalNotes: filled(raw.internal_notes),
    created: filled(raw.created),
    updated: filled(raw.updated),
    type: filled(raw.type) ?? "stock",
    status: filled(raw.status) ?? "active",
    tags: Array.isArray(raw.tags) ? raw.tags.filter((x): x is string => typeof x === "string") : [],
    images: images.filter((x) => text(x) !== "").map((x) => fileUrl(record, x)),
    customFields:
      raw.custom_fields === null ||
      raw.custom_fields === undefined ||
      raw.custom_fields === "" ||
      (typeof raw.custom_fields === "object" && Object.keys(raw.custom_fields).length === 0)
        ? undefined
        : raw.custom_fields,
  };
}

export function toVariant(raw: Raw): ErpVariant {
  return {
    id: text(raw.id),
    productId: text(raw.product_id),
    name: text(raw.name),
    sku: text(raw.sku),
    attributes: raw.attributes ?? null,
    price: num(raw.price),
    cost: num(raw.cost),
    avgCost: num(raw.avg_cost),
    stock: num(raw.stock),
    reorderPoint: num(raw.reorder_point),
    status: filled(raw.status) ?? "active",
    unit: text(raw.unit),
    image: filled(raw.image) ? fileUrl(raw, raw.image) : undefined,
  };
}

export function toBarcode(raw: Raw): ErpBarcode {
  return {
    id: text(raw.id),
    barcode: text(raw.barcode),
    variantId: text(raw.variant_id),
    packQty: num(raw.pack_qty),
    packPrice: num(raw.pack_price),
    label: text(raw.label),
    barcodeType: text(raw.barcode_type),
  };
}

export function toCategory(raw: Raw): ErpCategory {
  return {
    id: text(raw.id),
    name: text(raw.name),
    parentId: text(raw.parent_id),
    sortOrder: num(raw.sort_order),
    active: raw.active !== false,
    image: filled(raw.image) ? fileUrl(raw, raw.image) : undefined,
    color: text(raw.color),
    icon: text(raw.icon),
  };
}

export function toBrand(raw: Raw): ErpBrand {
  return {
    id: text(raw.id),
    name: text(raw.name),
    logo: filled(raw.logo) ? fileUrl(raw, raw.logo) : undefined,
    manufacturer: text(raw.manufacturer),
    country: text(raw.country),
    website: text(raw.website),
    active: raw.active !== false,
  };
}

/** The first image as a 64x64 thumbnail, or empty text. */
export function thumbUrl(product: Pick<ErpProduct, "images">): string {
  const first = product.images[0];
  if (!first) return "";
  return first + (first.includes("?") ? "&" : "?") + "thumb=64x64";
}

export const isSellable = (status: unknown) => status === "active";
export const isEditable = (status: unknown) => status !== "archived" && status !== "discontinued";
export const isStockTracked = (type: unknown) => type === "stock";

export interface SellPrice {
  packQty: number;
  unitPrice: number;
  catalogUnitPrice: number;
  source: "pack" | "variant";
}

/** One scan of a barcode is one pack: its own price, else the variant's price for the pack. */
export function resolveSellPrice(
  variant: Pick<ErpVariant, "price">,
  barcode?: Pick<ErpBarcode, "packQty" | "packPrice"> | null,
): SellPrice {
  const pack = barcode?.packQty;
  const packQty = typeof pack === "number" && Number.isFinite(pack) && pack >= 1 ? pack : 1;
  const packPrice = barcode?.packPrice;
  if (typeof packPrice === "number" && Number.isFinite(packPrice) && packPrice > 0)
    return { packQty, unitPrice: packPrice, catalogUnitPrice: packPrice, source: "pack" };
  const unitPrice = num(variant.price) * packQty;
  return { packQty, unitPrice, catalogUnitPrice: unitPrice, source: "variant" };
}

/** The catalogue routes' date form: UTC, a blank for the "T", whole seconds, "Z". */
export function catalogDate(date: Date): string {
  return date.toISOString().slice(0, 19).replace("T", " ") + "Z";
}
