// What the till sells at (products with their variants and add-ons, supplements, promotions)
// follows the back office at once: the data server refuses a line priced other than the
// catalogue's current price, so a till must never sell at a price it read before a change.
// Lines already in a cart keep their price; the server accepts a line left as stored.
import { productsApi } from "./productsApi";
import { supplementsApi } from "./supplementsApi";
import { promotionsApi } from "../pos/state/promotionsApi";
import { followCollections } from "../shell/sync/followCollections";
import { usePromotionsStore } from "../pos/state/usePromotionsStore";
import { useCatalogueStore, type CatalogueState } from "./useCatalogueStore";
import { productToStore } from "./catalogueForms";

export const CATALOGUE_COLLECTIONS = ["products", "supplements", "promotions"] as const;
/** A burst of changes (a menu import, a price list saved) reloads once. */
export const CATALOGUE_RELOAD_DELAY_MS = 300;

/** Reloads the settings store's catalogue; a failed read keeps the last good copy of its list. */
export async function reloadCatalogue(): Promise<void> {
  const [products, supplements, promotions] = await Promise.allSettled([
    productsApi.getAll(),
    supplementsApi.getAll({ activeOnly: true }),
    promotionsApi.getAll(),
  ]);
  const patch: Partial<Pick<CatalogueState, "products" | "supplements">> = {};
  if (products.status === "fulfilled") patch.products = products.value.map(productToStore);
  if (supplements.status === "fulfilled") patch.supplements = supplements.value;
  useCatalogueStore.setState(patch);
  if (promotions.status === "fulfilled")
    usePromotionsStore.setState({ promotions: promotions.value });
  for (const read of [products, supplements, promotions])
    if (read.status === "rejected")
      console.warn("[Settings] Reloading the catalogue failed:", read.reason);
}

export function subscribeToCatalogueChanges(): Promise<() => void> {
  return followCollections(CATALOGUE_COLLECTIONS, reloadCatalogue, {
    delayMs: CATALOGUE_RELOAD_DELAY_MS,
    label: "Settings",
  });
}
