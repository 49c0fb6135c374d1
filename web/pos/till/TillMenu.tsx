import { memo, useLayoutEffect, useMemo, useState } from "react";
import { useShallow } from "zustand/react/shallow";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { ProductCatalogue } from "./ProductCatalogue";
import { createCategoryChoice, useChosenCategory } from "./categoryChoice";
import {
  activeCategories,
  effectiveCategory,
  filterProducts,
  groupByCategory,
  sortProducts,
  ALL_CATEGORIES,
} from "./tillCatalogue";
import { useCatalogueStore } from "../../catalogue/useCatalogueStore";
import type { Product } from "../../catalogue/catalogueForms";

/**
 * The menu with its category choice, which lives here: a switch redraws the menu, not the page
 * around it.
 */
export const TillMenu = memo(function TillMenu({
  search,
  onAdd,
}: {
  /** The product search, already debounced. */
  search: string;
  onAdd(product: Product): void;
}) {
  const { categories, products } = useCatalogueStore(
    useShallow((s) => ({ categories: s.categories, products: s.products })),
  );
  const viewMode = useSettingsStore((s) =>
    s.posViewMode === "list" ? ("list" as const) : ("grid" as const),
  );
  const [choice] = useState(() => createCategoryChoice(ALL_CATEGORIES));
  const chosen = useChosenCategory(choice);
  const active = useMemo(() => activeCategories(categories), [categories]);
  const category = effectiveCategory(chosen, active);
  // A chosen category gone from the menu falls back to All before the frame is drawn, so no
  // frame shows the bar with no chip pressed.
  useLayoutEffect(() => {
    if (category !== chosen) choice.setState({ chosen: category });
  }, [choice, category, chosen]);
  const sorted = useMemo(() => sortProducts(products, categories), [products, categories]);
  const groups = useMemo(() => groupByCategory(sorted), [sorted]);
  const shown = useMemo(
    () =>
      filterProducts(
        category === ALL_CATEGORIES ? sorted : (groups.get(category) ?? []),
        category,
        search,
      ),
    [sorted, groups, category, search],
  );
  return (
    <ProductCatalogue
      mode={viewMode}
      categories={active}
      products={shown}
      choice={choice}
      onAdd={onAdd}
    />
  );
});
