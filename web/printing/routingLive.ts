// What a till routes by (kitchen stations, kitchen printers, products, categories) follows the
// other terminals' changes at once: any change of stations, printers or categories reloads the
// four lists; a product's change reaches them through the catalogue's follower.
import { categoriesApi } from "../catalogue/categoriesApi";
import { productsApi } from "../catalogue/productsApi";
import { kitchenStationsApi } from "./kitchenStationsApi";
import { isKitchenPrinter, printersApi } from "./printersApi";
import { followCollections } from "../shell/sync/followCollections";
import { useCatalogueStore } from "../catalogue/useCatalogueStore";
import { usePrintersStore } from "./usePrintersStore";
import { categoryToStore, productToStore } from "../catalogue/catalogueForms";

export const ROUTING_COLLECTIONS = ["kitchen_stations", "settings_printers", "categories"] as const;
/** A burst of changes (a menu import, a wizard's save) reloads once. */
export const ROUTING_RELOAD_DELAY_MS = 300;

export async function reloadRouting(): Promise<void> {
  try {
    const [categories, products, printers, kitchenStations] = await Promise.all([
      categoriesApi.getAll(),
      productsApi.getAll(),
      printersApi.getAll(),
      kitchenStationsApi.getAll(),
    ]);
    useCatalogueStore.setState({
      categories: categories.map(categoryToStore),
      products: products.map(productToStore),
    });
    usePrintersStore.setState({
      printers,
      kitchenPrinters: printers.filter(isKitchenPrinter),
      kitchenStations,
    });
  } catch (error) {
    console.warn("[Settings] Reloading the kitchen routing failed:", error);
  }
}

export function subscribeToRoutingChanges(): Promise<() => void> {
  return followCollections(ROUTING_COLLECTIONS, reloadRouting, {
    delayMs: ROUTING_RELOAD_DELAY_MS,
    label: "Settings",
  });
}
