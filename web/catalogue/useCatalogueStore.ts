// The catalogue's lists as the pages cache them (categories, products, supplements) and their
// writes. They load in the settings' round of reads at sign-in and at every full reload, and a
// write ends with such a reload, so the lists shown are the server's.
import { create } from "zustand";
import { messageOf } from "../shell/errorMessage";
import { registerSettingsRoundRead, useSettingsStore } from "../settings/useSettingsStore";
import { categoriesApi } from "./categoriesApi";
import { productsApi, type ProductWrite } from "./productsApi";
import { reorderCatalogue } from "./reorder";
import { supplementsApi, type SupplementRecord } from "./supplementsApi";
import { categoryToStore, productToStore, type Category, type Product } from "./catalogueForms";

export interface CategoryInput {
  id?: string;
  name: string;
  status: string;
  icon?: string;
  printerId?: string;
  stationId?: string;
}

export type ProductInput = Partial<Product> & { id?: string; name: string; price: number };

export interface CatalogueState {
  categories: Category[];
  products: Product[];
  supplements: SupplementRecord[];

  syncSupplements(): Promise<void>;
  addCategory(category: CategoryInput): Promise<void>;
  updateCategory(category: CategoryInput & { id: string }): Promise<void>;
  removeCategory(id: string): Promise<void>;
  reorderCategories(ids: string[]): Promise<void>;
  addProduct(product: ProductInput): Promise<void>;
  /**
   * Sends the fields changed since `opened`, the product as its editor opened it (else the
   * store's copy), so that another terminal's change of any other field stays.
   */
  updateProduct(
    product: ProductInput & { id: string },
    opened?: ProductInput | null,
  ): Promise<void>;
  removeProduct(id: string): Promise<void>;
  removeAllProducts(): Promise<void>;
  reorderProducts(ids: string[]): Promise<void>;
}

/** Catalogue writes: loading while they run, a full resync after, the failure to the caller. */
async function catalogueWrite(
  run: () => Promise<unknown>,
  options: { keepError?: boolean; log?: string } = {},
): Promise<void> {
  const settings = useSettingsStore;
  settings.setState({ isLoading: true });
  try {
    await run();
  } catch (error) {
    if (options.log)
      console.error(
        options.log,
        JSON.stringify((error as { response?: unknown })?.response ?? messageOf(error)),
      );
    settings.setState({
      isLoading: false,
      ...(options.keepError ? { error: messageOf(error) } : {}),
    });
    throw error;
  }
  await settings.getState().syncData();
}

export const useCatalogueStore = create<CatalogueState>()((set, get) => ({
  categories: [],
  products: [],
  supplements: [],

  async syncSupplements() {
    try {
      set({ supplements: await supplementsApi.getAll({ activeOnly: true }) });
    } catch (error) {
      console.error("Failed to sync supplements:", error);
    }
  },

  addCategory: (c) =>
    catalogueWrite(
      () =>
        categoriesApi.create({
          name: c.name,
          isActive: c.status === "active",
          icon: c.icon,
          printerId: c.printerId,
          stationId: c.stationId,
        }),
      { keepError: true },
    ),
  updateCategory: (c) =>
    catalogueWrite(() =>
      categoriesApi.update(c.id, {
        name: c.name,
        isActive: c.status === "active",
        icon: c.icon,
        printerId: c.printerId ?? null,
        stationId: c.stationId ?? null,
      }),
    ),
  removeCategory: (id) => catalogueWrite(() => categoriesApi.delete(id)),
  reorderCategories: (ids) =>
    catalogueWrite(() => reorderCatalogue("categories", ids), {
      keepError: true,
      log: "[PocketBase Error] ReorderCategories failed:",
    }),
  // A refused creation leaves `error` alone: the error screen would drop the editor's form.
  addProduct: (p) => catalogueWrite(() => productsApi.create(productCreateFields(p))),
  updateProduct: (p, opened) =>
    catalogueWrite(() =>
      productsApi.update(
        p.id,
        productUpdateFields(p, opened ?? get().products.find((x) => x.id === p.id)),
      ),
    ),
  removeProduct: (id) => catalogueWrite(() => productsApi.delete(id)),
  removeAllProducts: () => catalogueWrite(() => productsApi.deleteAll()),
  reorderProducts: (ids) =>
    catalogueWrite(() => reorderCatalogue("products", ids), {
      keepError: true,
      log: "[PocketBase Error] ReorderProducts failed:",
    }),
}));

registerSettingsRoundRead({
  read: () => categoriesApi.getAll(),
  apply: (records) => useCatalogueStore.setState({ categories: records.map(categoryToStore) }),
  reset: () => useCatalogueStore.setState({ categories: [] }),
});
registerSettingsRoundRead({
  read: () => productsApi.getAll(),
  apply: (records) => useCatalogueStore.setState({ products: records.map(productToStore) }),
  reset: () => useCatalogueStore.setState({ products: [] }),
});
registerSettingsRoundRead({
  read: () => supplementsApi.getAll({ activeOnly: true }),
  apply: (supplements) => useCatalogueStore.setState({ supplements }),
  reset: () => useCatalogueStore.setState({ supplements: [] }),
});

function nonEmpty(value: unknown): boolean {
  if (value === undefined || value === null || value === "" || value === 0) return false;
  return !(Array.isArray(value) && value.length === 0);
}

// The optional fields a product carries: a create sends those that hold something, an edit each.
const PRODUCT_EXTRAS = [
  "variants",
  "addons",
  "supplementIds",
  "ingredients",
  "allergens",
  "cookingTime",
  "calories",
  "nutritionInfo",
  "kitchenPrinterId",
] as const;

/** The fields a new product is created with from its cached form. */
export function productCreateFields(p: ProductInput): ProductWrite {
  const out: ProductWrite = {
    name: p.name,
    description: "",
    price: p.price,
    cost: p.costPrice || 0,
    category: p.categoryId || p.category || "uncategorized",
    stock: 0,
    isActive: p.availability === "active",
    isWeight: p.isWeight ?? false,
    weightUnit: p.weightUnit || "kg",
    minWeight: p.minWeight || 0,
    maxWeight: p.maxWeight || 0,
    trackInventory: p.trackInventory ?? false,
  };
  if (p.image) out.image = p.image;
  for (const key of [...PRODUCT_EXTRAS, "kitchenStationId"] as const) {
    if (nonEmpty(p[key])) (out as Record<string, unknown>)[key] = p[key];
  }
  return out;
}

/** Every field the product is edited by, empty lists and zeros included; no description or stock. */
function productEditedFields(p: ProductInput): ProductWrite {
  const out: ProductWrite = {
    name: p.name,
    price: p.price,
    cost: p.costPrice || 0,
    category: p.categoryId || p.category || "uncategorized",
    isActive: p.availability === "active",
    isWeight: p.isWeight ?? false,
    weightUnit: p.weightUnit || "kg",
    minWeight: p.minWeight || 0,
    maxWeight: p.maxWeight || 0,
    trackInventory: p.trackInventory ?? false,
  };
  for (const key of PRODUCT_EXTRAS)
    if (p[key] !== undefined) (out as Record<string, unknown>)[key] = p[key];
  out.image = p.image;
  out.kitchenStationId = p.kitchenStationId ?? "";
  out.kitchenPrinterId = p.kitchenPrinterId ?? "";
  return out;
}

/**
 * The fields an update sends: those that differ from `before` (the product as it was opened),
 * an emptied list or a zero included; without `before`, every edited field.
 */
export function productUpdateFields(p: ProductInput, before?: ProductInput): ProductWrite {
  const out = productEditedFields(p);
  if (!before) return out;
  const was = productEditedFields(before) as Record<string, unknown>;
  for (const [key, value] of Object.entries(out))
    if (JSON.stringify(value) === JSON.stringify(was[key]))
      delete (out as Record<string, unknown>)[key];
  return out;
}

/**
 * Whether a field this editor changed since `opened` was changed meanwhile on another terminal
 * (`live`, the store's copy kept current), each its own way: the save keeps this editor's value.
 */
export function productChangedOnBothSides(
  p: ProductInput,
  opened: ProductInput,
  live: ProductInput | undefined,
): boolean {
  if (!live) return false;
  const now = productEditedFields(live) as Record<string, unknown>;
  const was = productEditedFields(opened) as Record<string, unknown>;
  const same = (a: unknown, b: unknown) => JSON.stringify(a) === JSON.stringify(b);
  return Object.entries(productUpdateFields(p, opened)).some(
    ([key, value]) => !same(now[key], was[key]) && !same(now[key], value),
  );
}
