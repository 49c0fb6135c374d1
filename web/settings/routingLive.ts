// What a till routes by (kitchen stations, kitchen printers, products, categories) follows the
// other terminals' changes at once: any change of those collections reloads the four lists.
import { categoriesApi } from "../catalogue/categoriesApi";
import { productsApi } from "../catalogue/productsApi";
import { kitchenStationsApi } from "../printing/kitchenStationsApi";
import { isKitchenPrinter, printersApi } from "../printing/printersApi";
import { pb } from "../shell/pb";
import { safeUnsubscribe } from "../shell/sync/safeUnsubscribe";
import { categoryToStore, productToStore } from "./settingsLoad";
import { useSettingsStore } from "./useSettingsStore";

export const ROUTING_COLLECTIONS = [
  "kitchen_stations",
  "settings_printers",
  "products",
  "categories",
] as const;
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
    useSettingsStore.setState({
      categories: categories.map(categoryToStore),
      products: products.map(productToStore),
      printers,
      kitchenPrinters: printers.filter(isKitchenPrinter),
      kitchenStations,
    });
  } catch (error) {
    console.warn("[Settings] Reloading the kitchen routing failed:", error);
  }
}

export async function subscribeToRoutingChanges(): Promise<() => void> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const changed = () => {
    clearTimeout(timer);
    timer = setTimeout(() => void reloadRouting(), ROUTING_RELOAD_DELAY_MS);
  };
  const stops = await Promise.all(
    ROUTING_COLLECTIONS.map((name) =>
      pb
        .collection(name)
        .subscribe("*", changed)
        .then((stop) => safeUnsubscribe(stop))
        .catch((error) => {
          console.warn(`[Settings] Live ${name} changes unavailable:`, error);
          return () => {};
        }),
    ),
  );
  return () => {
    clearTimeout(timer);
    stops.forEach((stop) => stop());
  };
}
