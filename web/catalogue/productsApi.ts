import type { RecordModel } from "pocketbase";
import { pb } from "../shell/pb";
import { pictureValue, withRetryOn400 } from "./picture";
import { filterSafe, list, num, text } from "../shell/recordFields";

export interface ProductOption {
  id: string;
  name: string;
  price: number;
}

/** A `products` record as every page reads it. */
export interface ProductRecord {
  id: string;
  name: string;
  description: string;
  price: number;
  cost: number;
  category: string;
  stock: number;
  unit: string;
  image: string | null;
  isActive: boolean;
  availability?: string;
  variants: ProductOption[];
  addons: ProductOption[];
  supplementIds: string[];
  ingredients: string[];
  allergens: string[];
  cookingTime: number;
  calories: number;
  nutritionInfo: string;
  barcode: string;
  sku: string;
  kitchenPrinterId: string;
  kitchenStationId?: string;
  isWeight: boolean;
  weightUnit: string;
  minWeight: number;
  maxWeight: number;
  sortOrder: number;
  trackInventory: boolean;
  needsReview: boolean;
  priceText: string;
  createdAt: string;
  updatedAt: string;
}

/** What a caller writes: any product field by its read name (`costPrice` is taken for `cost`). */
export type ProductWrite = Partial<Omit<ProductRecord, "image" | "id">> & {
  costPrice?: number;
  image?: string | null;
};

const FIELD_NAMES: Record<string, string> = {
  name: "name",
  description: "description",
  price: "price",
  cost: "cost_price",
  category: "category",
  stock: "stock",
  unit: "unit",
  isActive: "is_active",
  availability: "availability",
  variants: "variants",
  addons: "addons",
  supplementIds: "supplement_ids",
  ingredients: "ingredients",
  allergens: "allergens",
  cookingTime: "cooking_time",
  calories: "calories",
  nutritionInfo: "nutrition_info",
  barcode: "barcode",
  sku: "sku",
  kitchenPrinterId: "kitchen_printer_id",
  kitchenStationId: "kitchen_station_id",
  isWeight: "isWeight",
  weightUnit: "weight_unit",
  minWeight: "min_weight",
  maxWeight: "max_weight",
  sortOrder: "sort_order",
  trackInventory: "track_inventory",
  needsReview: "needs_review",
  priceText: "price_text",
};

/** Fields an older schema may lack; a refused write is made once more without them. */
export const NEWER_PRODUCT_FIELDS = [
  "isWeight",
  "weightUnit",
  "minWeight",
  "maxWeight",
  "sortOrder",
  "needsReview",
  "priceText",
] as const;

export function productFromRecord(r: RecordModel): ProductRecord {
  const station = text(r.kitchen_station_id);
  const product: ProductRecord = {
    id: r.id,
    name: text(r.name),
    description: text(r.description),
    price: num(r.price),
    cost: num(r.cost_price),
    category: text(r.category),
    stock: num(r.stock),
    unit: text(r.unit),
    image: r.image ? pb.files.getURL(r, String(r.image)) : null,
    isActive: r.is_active !== false,
    variants: list<ProductOption>(r.variants),
    addons: list<ProductOption>(r.addons),
    supplementIds: list<string>(r.supplement_ids),
    ingredients: list<string>(r.ingredients),
    allergens: list<string>(r.allergens),
    cookingTime: num(r.cooking_time),
    calories: num(r.calories),
    nutritionInfo: text(r.nutrition_info),
    barcode: text(r.barcode),
    sku: text(r.sku),
    kitchenPrinterId: text(r.kitchen_printer_id),
    isWeight: r.isWeight === true,
    weightUnit: text(r.weight_unit) || "kg",
    minWeight: num(r.min_weight),
    maxWeight: num(r.max_weight),
    sortOrder: num(r.sort_order),
    trackInventory: r.track_inventory === true,
    needsReview: r.needs_review === true,
    priceText: text(r.price_text),
    createdAt: text(r.created),
    updatedAt: text(r.updated),
  };
  if (text(r.availability)) product.availability = text(r.availability);
  if (station) product.kitchenStationId = station;
  return product;
}

/** The multipart form of a product write; `creating` fills in what a new product needs. */
export function productForm(
  input: ProductWrite,
  creating: boolean,
  without: readonly string[] = [],
): FormData {
  const source: Record<string, unknown> = { ...input };
  if (source.cost === undefined && source.costPrice !== undefined) source.cost = source.costPrice;
  if (creating) {
    if (source.isActive === undefined) source.isActive = true;
    if (source.supplementIds === undefined) source.supplementIds = [];
    if (!("kitchenStationId" in source)) source.kitchenStationId = "";
  }
  const form = new FormData();
  for (const [key, field] of Object.entries(FIELD_NAMES)) {
    if (without.includes(key) || !(key in source)) continue;
    const value = source[key];
    if (value === undefined || value === null) {
      // An emptied station hands the product back to its category's station.
      if (key === "kitchenStationId") form.append(field, "");
      continue;
    }
    form.append(field, typeof value === "object" ? JSON.stringify(value) : String(value));
  }
  const picture = pictureValue(input.image, "image.jpg");
  if (picture !== undefined) form.append("image", picture);
  return form;
}

function heldNewerFields(input: ProductWrite): string[] {
  return NEWER_PRODUCT_FIELDS.filter((key) => key in input);
}

async function write(
  send: (form: FormData) => Promise<RecordModel>,
  input: ProductWrite,
  creating: boolean,
): Promise<ProductRecord> {
  const newer = heldNewerFields(input);
  const record = await withRetryOn400(
    () => send(productForm(input, creating)),
    newer.length > 0 ? () => send(productForm(input, creating, newer)) : null,
  );
  return productFromRecord(record);
}

const products = () => pb.collection("products");

export const productsApi = {
  async getAll(options: { category?: string; active?: boolean } = {}): Promise<ProductRecord[]> {
    const parts: string[] = [];
    if (options.category) parts.push(`category = "${filterSafe(options.category)}"`);
    if (options.active !== undefined) parts.push(`is_active = ${options.active}`);
    const filter = parts.join(" && ");
    const read = (sort: string) => products().getFullList({ filter, sort, requestKey: null });
    // An older data server has no sort_order field and refuses that sort with a 400.
    const records = await withRetryOn400(
      () => read("sort_order,name"),
      () => read("name"),
    );
    return records.map(productFromRecord);
  },
  async getLowStock(threshold = 10): Promise<ProductRecord[]> {
    const records = await products().getFullList({
      filter: `stock < ${num(threshold)}`,
      sort: "stock",
      requestKey: null,
    });
    return records.map(productFromRecord);
  },
  async getById(id: string): Promise<ProductRecord> {
    return productFromRecord(await products().getOne(id, { requestKey: null }));
  },
  create(input: ProductWrite): Promise<ProductRecord> {
    return write((form) => products().create(form), input, true);
  },
  update(id: string, input: ProductWrite): Promise<ProductRecord> {
    return write((form) => products().update(id, form), input, false);
  },
  async delete(id: string): Promise<void> {
    await products().delete(id);
  },
  async updateStock(id: string, delta: number): Promise<ProductRecord> {
    const current = await products().getOne(id, { requestKey: null });
    return productFromRecord(await products().update(id, { stock: num(current.stock) + delta }));
  },
  async setStock(id: string, value: number): Promise<ProductRecord> {
    return productFromRecord(await products().update(id, { stock: value }));
  },
  async toggleActive(id: string): Promise<ProductRecord> {
    const current = await products().getOne(id, { requestKey: null });
    return productFromRecord(
      await products().update(id, { is_active: !(current.is_active !== false) }),
    );
  },
  async deleteAll(): Promise<void> {
    const all = await products().getFullList({ fields: "id", requestKey: null });
    const results = await Promise.allSettled(all.map((r) => products().delete(r.id)));
    const failed = results.find((r) => r.status === "rejected");
    if (failed) throw (failed as PromiseRejectedResult).reason;
  },
};
