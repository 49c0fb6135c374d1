// The product editor's form: how it starts, when it may be saved and what it hands on.
import { productRouteOf } from "../../kds/kitchenRouting";
import type { ProductOption } from "../productsApi";
import type { ProductInput } from "../useCatalogueStore";
import type { Product } from "../catalogueForms";

/**
 * The editor edits the cache's shape; the price is NaN while its field holds no number, the
 * calories and cooking time while theirs hold a refused text (empty, they are 0).
 */
export type EditorForm = Omit<Product, "id"> & { id?: string };

/** What was typed but not yet added with its button. */
export interface PendingEntries {
  variantName: string;
  variantPrice: number | null;
  addonName: string;
  addonPrice: number | null;
  ingredient: string;
  allergen: string;
}

export const EMPTY_PENDING: PendingEntries = {
  variantName: "",
  variantPrice: null,
  addonName: "",
  addonPrice: null,
  ingredient: "",
  allergen: "",
};

export function newProductForm(): EditorForm {
  return {
    name: "",
    categoryId: "",
    category: "",
    price: 0,
    costPrice: 0,
    image: "",
    availability: "active",
    variants: [],
    addons: [],
    supplementIds: [],
    ingredients: [],
    allergens: [],
    cookingTime: 0,
    calories: 0,
    nutritionInfo: "",
    kitchenPrinterId: "",
    kitchenStationId: "",
    isWeight: false,
    weightUnit: "kg",
    minWeight: 0,
    maxWeight: 0,
    sortOrder: 0,
    trackInventory: false,
  };
}

/** A cached product as the form opens it: a product never routed follows its category. */
export function formOfProduct(product: Product): EditorForm {
  return {
    ...product,
    variants: [...product.variants],
    addons: [...product.addons],
    supplementIds: [...product.supplementIds],
    ingredients: [...product.ingredients],
    allergens: [...product.allergens],
    kitchenPrinterId: productRouteOf(product.kitchenPrinterId),
    kitchenStationId: product.kitchenStationId ?? "",
  };
}

/** A variant or add-on from its two fields, or nothing while one of them is empty. */
export function optionOf(
  prefix: "v-" | "a-",
  name: string,
  price: number | null,
  now: number,
): ProductOption | null {
  if (name === "" || price === null || !Number.isFinite(price)) return null;
  return { id: `${prefix}${now}`, name, price };
}

/** The form with what was typed but not added appended, as saving takes it. */
export function withPending(form: EditorForm, pending: PendingEntries, now: number): EditorForm {
  const variant = optionOf("v-", pending.variantName, pending.variantPrice, now);
  const addon = optionOf("a-", pending.addonName, pending.addonPrice, now);
  return {
    ...form,
    variants: variant ? [...form.variants, variant] : form.variants,
    addons: addon ? [...form.addons, addon] : form.addons,
    ingredients: pending.ingredient ? [...form.ingredients, pending.ingredient] : form.ingredients,
    allergens: pending.allergen ? [...form.allergens, pending.allergen] : form.allergens,
  };
}

/** The product handed to the page; a new one carries a provisional id the page drops. */
export function productToSave(form: EditorForm, now: number): ProductInput & { id: string } {
  const chosen = form.categoryId || form.category;
  const product: ProductInput & { id: string } = {
    id: form.id ?? String(now),
    name: form.name,
    categoryId: chosen,
    category: chosen,
    price: form.price,
    costPrice: form.costPrice,
    image: form.image || "",
    availability: form.availability || "active",
    variants: form.isWeight ? [] : form.variants,
    addons: form.addons,
    supplementIds: form.supplementIds,
    cookingTime: form.cookingTime,
    ingredients: form.ingredients,
    allergens: form.allergens,
    calories: form.calories,
    nutritionInfo: form.nutritionInfo,
    kitchenPrinterId: productRouteOf(form.kitchenPrinterId),
    isWeight: form.isWeight ?? false,
    weightUnit: form.weightUnit || "kg",
    minWeight: form.minWeight || 0,
    maxWeight: form.maxWeight || 0,
    trackInventory: form.trackInventory ?? false,
  };
  if (form.kitchenStationId) product.kitchenStationId = form.kitchenStationId;
  return product;
}

/** Switching weight selling on drops the variants: a weight product has none. */
export function withWeight(form: EditorForm, on: boolean): EditorForm {
  return { ...form, isWeight: on, variants: on ? [] : form.variants };
}

export function toggleId(ids: readonly string[], id: string): string[] {
  return ids.includes(id) ? ids.filter((x) => x !== id) : [...ids, id];
}
