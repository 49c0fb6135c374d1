import { memo, useMemo } from "react";
import type { Category, Product } from "../settings/useSettingsStore";
import { useCurrency } from "../shell/format";
import { useTranslation } from "../shell/i18n";
import { CategoryBar } from "./CategoryBar";
import { ProductCard, ProductRow } from "./ProductCard";

export interface ProductCatalogueProps {
  mode: "grid" | "list";
  categories: readonly Category[];
  products: readonly Product[];
  selectedCategory: string;
  onSelectCategory(id: string): void;
  onAdd(product: Product): void;
}

/** The menu in its grid or its list, with the category choice above or beside it. */
export const ProductCatalogue = memo(function ProductCatalogue(props: ProductCatalogueProps) {
  const { mode, categories, products, selectedCategory, onSelectCategory, onAdd } = props;
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const allergenPrefix = `${t("allergens", "Allergens")}: `;
  const minutes = t("minutes_short", "m");
  // Formatted once per product list, so a card's inputs stay equal between taps.
  const tiles = useMemo(
    () =>
      products.map((product) => {
        const parts: string[] = [];
        if (product.cookingTime > 0) parts.push(`~${product.cookingTime}${minutes} • `);
        if (product.ingredients.length > 0) parts.push(product.ingredients.join(", "));
        return {
          product,
          price: fmt(product.price),
          details: parts.join(""),
          allergensHint: `${allergenPrefix}${product.allergens.join(", ")}`,
        };
      }),
    // `fmt` is a fresh function each render; its output for 0 stands for the currency settings.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [products, allergenPrefix, minutes, fmt(0)],
  );
  const bar = (
    <CategoryBar
      categories={categories}
      selected={selectedCategory}
      allLabel={t("pos.all_categories", "All")}
      onSelect={onSelectCategory}
      rail={mode === "list"}
    />
  );
  const empty = (
    <p className="py-10 text-center text-sm text-muted-foreground">
      {t("no_items_found", "No items found.")}
    </p>
  );
  if (mode === "list")
    return (
      <div className="flex min-h-0 flex-1 flex-col gap-3 sm:flex-row">
        {bar}
        <div className="min-h-0 flex-1 overflow-y-auto">
          {tiles.length === 0 ? (
            empty
          ) : (
            <div className="grid grid-cols-1 gap-2 sm:grid-cols-2 xl:grid-cols-3 2xl:grid-cols-4 min-[1920px]:grid-cols-6">
              {tiles.map((tile) => (
                <ProductRow key={tile.product.id} {...tile} onAdd={onAdd} />
              ))}
            </div>
          )}
        </div>
      </div>
    );
  return (
    <div className="flex min-h-0 flex-1 flex-col gap-3">
      {bar}
      <div className="min-h-0 flex-1 overflow-y-auto">
        {tiles.length === 0 ? (
          empty
        ) : (
          <div className="grid grid-cols-2 gap-3 min-[480px]:grid-cols-3 md:grid-cols-4 xl:grid-cols-5 2xl:grid-cols-7 min-[1920px]:grid-cols-8">
            {tiles.map((tile) => (
              <ProductCard key={tile.product.id} {...tile} onAdd={onAdd} />
            ))}
          </div>
        )}
      </div>
    </div>
  );
});
