// The settings' part in the sync: their load in the first tier, and the catalogue push that
// follows their changes and the lists'. Handed to the orchestrator by app/syncRegistrations.ts.
import type { Unsubscribe } from "../shell/sync/syncRegistry";
import { useCatalogueStore } from "../catalogue/useCatalogueStore";
import { usePromotionsStore } from "../pos/state/usePromotionsStore";
import { useSettingsStore } from "../settings/useSettingsStore";

/** syncData keeps its failure in the store; the banner must still see it, as critical. */
export async function loadSettings(): Promise<void> {
  await useSettingsStore.getState().syncData();
  const error = useSettingsStore.getState().error;
  if (error) throw new Error(error);
}

/** Schedules a push of each kind of data whose cached value changed (by identity). */
export function watchCatalogue(schedulePush: (entity: string) => void): Unsubscribe {
  const stops = [
    useCatalogueStore.subscribe((next, previous) => {
      if (next.products !== previous.products) schedulePush("products");
      if (next.categories !== previous.categories) schedulePush("categories");
      if (next.supplements !== previous.supplements) schedulePush("supplements");
    }),
    usePromotionsStore.subscribe((next, previous) => {
      if (next.promotions !== previous.promotions) schedulePush("promotions");
    }),
    useSettingsStore.subscribe((next, previous) => {
      if (
        next.restaurantInfo !== previous.restaurantInfo ||
        next.currencySymbol !== previous.currencySymbol
      )
        schedulePush("settings");
      if (next.businessProfile !== previous.businessProfile) schedulePush("business");
    }),
  ];
  return () => stops.forEach((stop) => stop());
}
