import { memo, useMemo } from "react";
import { useCurrency } from "../../format";
import { useTranslation } from "../../i18n/translation";
import { VirtualGrid, type ColumnStep } from "../../ui";
import { CategoryBar } from "./CategoryBar";
import type { CategoryChoice } from "./categoryChoice";
import { ProductCard, ProductRow } from "./ProductCard";
import type { Category, Product } from "../../catalogue/catalogueForms";

export interface ProductCatalogueProps {
  mode: "grid" | "list";
  categories: readonly Category[];
  products: readonly Product[];
  choice: CategoryChoice;
  onAdd(product: Product): void;
}

// The grid's columns by window width; a whole menu is thousands of cards, so only the rows in
// view are drawn.
const GRID_COLUMNS: readonly ColumnStep[] = [
  [0, 2],
  [480, 3],
  [768, 4],
  [1280, 5],
  [1536, 7],
  [1920, 8],
];

/** The menu in its grid or its list, with the category choice above or beside it. */
export const ProductCatalogue = memo(function ProductCatalogue(props: ProductCatalogueProps) {
  const { mode, categories, products, choice, onAdd } = props;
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
      choice={choice}
      allLabel={t("pos.all_categories", "All")}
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
      {tiles.length === 0 ? (
        <div className="min-h-0 flex-1">{empty}</div>
      ) : (
        <VirtualGrid
          items={tiles}
          breakpoints={GRID_COLUMNS}
          gap={12}
          rowHeight={200}
          className="min-h-0 flex-1"
          data-testid="till-grid"
          renderItem={(tile) => <ProductCard {...tile} onAdd={onAdd} />}
        />
      )}
    </div>
  );
});
