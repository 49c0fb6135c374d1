// What the till's catalogue lists and in which order: categories by their sort order, products
// grouped by their category's place, and the filter of the chosen category and search.
import { toMajor, toMinor } from "../core/minorUnits";
import type { Category, Product } from "../../catalogue/catalogueForms";

export const ALL_CATEGORIES = "__all__";

type Ordered = { id: string; name: string; sortOrder?: number | null };

/** Sort order (missing counts as 0), then the name as the language sorts it, then the id. */
export function compareCatalogueEntries(a: Ordered, b: Ordered): number {
  const bySort = (a.sortOrder ?? 0) - (b.sortOrder ?? 0);
  if (bySort !== 0) return bySort;
  const byName = a.name.localeCompare(b.name);
  if (byName !== 0) return byName;
  return a.id < b.id ? -1 : a.id > b.id ? 1 : 0;
}

export const categoryOf = (p: Pick<Product, "categoryId" | "category">): string =>
  p.categoryId || p.category || "";

/** Products in their category's place; those without a known category after all the others. */
export function sortProducts<P extends Product>(
  products: readonly P[],
  categories: readonly Category[],
): P[] {
  const rank = new Map(
    [...categories].sort(compareCatalogueEntries).map((c, index) => [c.id, index]),
  );
  const rankOf = (p: P) => rank.get(categoryOf(p)) ?? categories.length;
  return [...products].sort((a, b) => rankOf(a) - rankOf(b) || compareCatalogueEntries(a, b));
}

export const activeCategories = (categories: readonly Category[]): Category[] =>
  categories.filter((c) => c.status === "active");

/** The chosen category, or All once it is no longer among the active ones. */
export function effectiveCategory(selected: string, active: readonly Category[]): string {
  if (selected === ALL_CATEGORIES || active.length === 0) return selected;
  return active.some((c) => c.id === selected) ? selected : ALL_CATEGORIES;
}

/**
 * The sorted products by category, each list in the menu's order: a switch then filters its own
 * category's few instead of the whole menu.
 */
export function groupByCategory<P extends Product>(sorted: readonly P[]): ReadonlyMap<string, P[]> {
  const groups = new Map<string, P[]>();
  for (const p of sorted) {
    const id = categoryOf(p);
    const group = groups.get(id);
    if (group) group.push(p);
    else groups.set(id, [p]);
  }
  return groups;
}

/** What the till lists: the category's products that are on sale and match the search. */
export function filterProducts<P extends Product>(
  sorted: readonly P[],
  category: string,
  search: string,
): P[] {
  const needle = search.trim().toLowerCase();
  return sorted.filter(
    (p) =>
      (category === ALL_CATEGORIES || categoryOf(p) === category) &&
      (!p.availability || p.availability === "active") &&
      (!needle || p.name.toLowerCase().includes(needle)),
  );
}

/** How a product is added on a tap: weighed, through its options, or straight in. */
export function addFlowOf(
  product: Pick<Product, "isWeight" | "variants" | "addons">,
  weightSystem: boolean,
): "weight" | "options" | "direct" {
  if (product.isWeight && weightSystem) return "weight";
  if ((product.variants?.length ?? 0) > 0 || (product.addons?.length ?? 0) > 0) return "options";
  return "direct";
}

/** The options dialog's price: the variant's price in place of the product's, plus add-ons. */
export function optionsTotal(
  product: Pick<Product, "price" | "addons">,
  variant: { price: number } | null,
  addonIds: readonly string[],
): number {
  const base = toMinor(variant ? variant.price : product.price);
  const addons = (product.addons ?? [])
    .filter((a) => addonIds.includes(a.id))
    .reduce((sum, a) => sum + toMinor(a.price), 0);
  return toMajor(base + addons);
}
