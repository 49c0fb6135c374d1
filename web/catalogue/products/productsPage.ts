// What the products page shows and sends, apart from how it draws it.
import { DEFAULT_CATEGORY_ICON } from "./categoryIcons";
import type { CategoryInput } from "../useCatalogueStore";
import type { Category, Product } from "../catalogueForms";

/** The page asks by the older identifiers; the user store maps them onto the catalogue's. */
export const PRODUCT_RIGHTS = {
  itemsView: "items_view",
  itemsAdd: "items_add",
  itemsEdit: "items_edit",
  itemsDelete: "items_delete",
  itemsClear: "items_clear",
  categoryView: "category_view",
  categoryAdd: "category_add",
  categoryEdit: "category_edit",
  categoryDelete: "category_delete",
} as const;

export type Check = (permission: string) => boolean;

export type StatusFilter = "all" | "active" | "inactive";

export interface ProductFilters {
  search: string;
  status: StatusFilter;
  category: string;
  printer: string;
}

export const NO_FILTERS: ProductFilters = {
  search: "",
  status: "all",
  category: "all",
  printer: "all",
};

/** The store's products that pass all four filters, in the store's order. */
export function filterProducts(products: readonly Product[], f: ProductFilters): Product[] {
  const search = f.search.toLowerCase();
  return products.filter(
    (p) =>
      p.name.toLowerCase().includes(search) &&
      (f.status === "all" || p.availability === f.status) &&
      (f.category === "all" || p.categoryId === f.category || p.category === f.category) &&
      // A product without a kitchen printer is listed under "No Printer".
      (f.printer === "all" || (p.kitchenPrinterId || "none") === f.printer),
  );
}

/** The name of a product's category, else its raw stored value. */
export function categoryNameOf(product: Product, categories: readonly Category[]): string {
  return categories.find((c) => c.id === product.categoryId)?.name ?? product.category;
}

export type MenuEntry = "example" | "import" | "export";

/** The "Menu" drop-down's entries; an empty list hides the drop-down. */
export function menuEntries(check: Check): MenuEntry[] {
  const entries: MenuEntry[] = [];
  if (check(PRODUCT_RIGHTS.itemsAdd) && check(PRODUCT_RIGHTS.categoryAdd))
    entries.push("example", "import");
  if (check(PRODUCT_RIGHTS.itemsView)) entries.push("export");
  return entries;
}

export interface CategoryForm {
  name: string;
  status: "active" | "inactive";
  icon: string;
  /** "default" (no printer of its own), "none" or a kitchen printer's id. */
  printerId: string;
  /** "none" or a kitchen station's id. */
  stationId: string;
}

export const START_CATEGORY_FORM: CategoryForm = {
  name: "",
  status: "active",
  icon: DEFAULT_CATEGORY_ICON,
  printerId: "default",
  stationId: "none",
};

export function categoryFormOf(category: Category): CategoryForm {
  return {
    name: category.name,
    status: category.status,
    icon: category.icon || DEFAULT_CATEGORY_ICON,
    printerId: category.printerId || "default",
    stationId: category.stationId || "none",
  };
}

/** The store's input: "default" and the station "none" go as absent (stored empty). */
export function categoryInputOf(form: CategoryForm): CategoryInput {
  const input: CategoryInput = { name: form.name, status: form.status, icon: form.icon };
  if (form.printerId !== "default") input.printerId = form.printerId;
  if (form.stationId !== "none") input.stationId = form.stationId;
  return input;
}

/** Clear-all proceeds only on exactly this word; the field upper-cases what is typed. */
export const CLEAR_ALL_WORD = "DELETE";
