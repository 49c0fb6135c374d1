// The retail till resolves scans against an index of the whole catalogue read once; it follows
// the back office's writes, so a price changed or a product added on another terminal sells at
// once instead of answering "No match" or being refused until the app is reloaded.
import { followCollections, type SubscribeAll } from "../../shell/sync/followCollections";
import { useCatalogStore } from "../useCatalogStore";

export const RETAIL_CATALOG_COLLECTIONS = ["erp_products", "erp_variants", "erp_barcodes"] as const;
/** A price list saved or an import reloads the index once. */
export const RETAIL_CATALOG_RELOAD_DELAY_MS = 300;

export function followRetailCatalog(subscribe?: SubscribeAll): Promise<() => void> {
  return followCollections(
    RETAIL_CATALOG_COLLECTIONS,
    () => useCatalogStore.getState().refreshIndex(),
    { delayMs: RETAIL_CATALOG_RELOAD_DELAY_MS, label: "Retail till", subscribe },
  );
}
