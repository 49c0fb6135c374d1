import { memo, useEffect, useMemo, useState } from "react";
import { useShallow } from "zustand/react/shallow";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { ProductCatalogue } from "./ProductCatalogue";
import {
  activeCategories,
  effectiveCategory,
  filterProducts,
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
  const [selectedCategory, setSelectedCategory] = useState(ALL_CATEGORIES);
  const active = useMemo(() => activeCategories(categories), [categories]);
  const category = effectiveCategory(selectedCategory, active);
  useEffect(() => {
    if (category !== selectedCategory) setSelectedCategory(category);
  }, [category, selectedCategory]);
  const sorted = useMemo(() => sortProducts(products, categories), [products, categories]);
  const shown = useMemo(() => filterProducts(sorted, category, search), [sorted, category, search]);
  return (
    <ProductCatalogue
      mode={viewMode}
      categories={active}
      products={shown}
      selectedCategory={category}
      onSelectCategory={setSelectedCategory}
      onAdd={onAdd}
    />
  );
});
