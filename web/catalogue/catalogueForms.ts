// The forms the pages cache the catalogue's records in, and the rules that make them.
import type { CategoryRecord } from "./categoriesApi";
import { PLACEHOLDER_IMAGE } from "./picture";
import type { ProductRecord } from "./productsApi";

/** A category as the store caches it. */
export interface Category {
  id: string;
  name: string;
  status: "active" | "inactive";
  icon: string;
  sortOrder: number;
  printerId?: string;
  stationId?: string;
}

export function categoryToStore(c: CategoryRecord & { status?: unknown }): Category {
  const out: Category = {
    id: c.id,
    name: c.name,
    status:
      c.status === "active" || c.status === "inactive"
        ? c.status
        : c.isActive
          ? "active"
          : "inactive",
    icon: c.icon,
    sortOrder: c.sortOrder,
  };
  if (c.printerId) out.printerId = c.printerId;
  if (c.stationId) out.stationId = c.stationId;
  return out;
}

/** A product as the store caches it: most fields as the record has them, a few renamed or eased. */
export interface Product extends Pick<
  ProductRecord,
  | "id"
  | "name"
  | "price"
  | "variants"
  | "addons"
  | "supplementIds"
  | "ingredients"
  | "allergens"
  | "cookingTime"
  | "calories"
  | "nutritionInfo"
  | "kitchenStationId"
  | "isWeight"
  | "weightUnit"
  | "minWeight"
  | "maxWeight"
  | "sortOrder"
  | "trackInventory"
> {
  categoryId: string;
  category: string;
  costPrice: number;
  image: string;
  availability: string;
  kitchenPrinterId?: string;
}

export function productToStore(p: ProductRecord): Product {
  const out: Product = {
    id: p.id,
    name: p.name,
    categoryId: p.category || "",
    category: p.category || "",
    price: p.price || 0,
    costPrice: p.cost || 0,
    image: p.image || PLACEHOLDER_IMAGE,
    availability: p.availability || (p.isActive ? "active" : "inactive"),
    variants: p.variants ?? [],
    addons: p.addons ?? [],
    supplementIds: p.supplementIds ?? [],
    ingredients: p.ingredients ?? [],
    allergens: p.allergens ?? [],
    cookingTime: p.cookingTime || 0,
    calories: p.calories,
    nutritionInfo: p.nutritionInfo,
    isWeight: p.isWeight ?? false,
    weightUnit: p.weightUnit || "kg",
    minWeight: p.minWeight || 0,
    maxWeight: p.maxWeight || 0,
    sortOrder: p.sortOrder,
    trackInventory: p.trackInventory ?? false,
  };
  if (p.kitchenPrinterId) out.kitchenPrinterId = p.kitchenPrinterId;
  if (p.kitchenStationId) out.kitchenStationId = p.kitchenStationId;
  return out;
}
