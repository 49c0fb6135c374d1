import { Plus, TriangleAlert } from "lucide-react";
import { memo } from "react";
import { PLACEHOLDER_IMAGE } from "../../catalogue/picture";
import { Button } from "../../ui";
import { Num } from "../../format/bidi";
import type { Product } from "../../catalogue/catalogueForms";

export interface ProductTileProps {
  product: Product;
  /** The price already formatted: the tile draws, it does not format. */
  price: string;
  /** The "~12m • " prefix and ingredients line, or empty. */
  details: string;
  allergensHint: string;
  onAdd(product: Product): void;
}

function TileImage({ src, className }: { src: string; className: string }) {
  return (
    <img
      src={src || PLACEHOLDER_IMAGE}
      alt=""
      loading="lazy"
      decoding="async"
      className={className}
      onError={(e) => {
        if (!e.currentTarget.src.endsWith(PLACEHOLDER_IMAGE))
          e.currentTarget.src = PLACEHOLDER_IMAGE;
      }}
    />
  );
}

/** A product in the grid. Memoised: a tap on another card or a cart change redraws none. */
export const ProductCard = memo(function ProductCard(props: ProductTileProps) {
  const { product, price, details, allergensHint, onAdd } = props;
  return (
    <button
      type="button"
      data-testid="till-product"
      data-id={product.id}
      onClick={() => onAdd(product)}
      className="flex flex-col overflow-hidden rounded-xl border border-border bg-card text-start shadow-sm transition-transform active:scale-[0.98]"
    >
      <div className="relative aspect-[4/3] w-full bg-muted">
        <TileImage src={product.image} className="size-full object-cover" />
        {product.allergens.length > 0 && (
          <span
            title={allergensHint}
            className="absolute start-2 top-2 rounded-full bg-warning p-1 text-warning-foreground"
          >
            <TriangleAlert className="size-3.5" aria-label={allergensHint} />
          </span>
        )}
        <span className="absolute bottom-2 end-2 rounded-md bg-background/90 px-2 py-0.5 text-sm font-semibold">
          <Num>{price}</Num>
        </span>
      </div>
      <div className="flex flex-1 flex-col gap-1 p-2">
        <span className="line-clamp-2 text-sm font-medium">{product.name}</span>
        {details && <span className="line-clamp-1 text-xs text-muted-foreground">{details}</span>}
      </div>
    </button>
  );
});

/** A product in the list view. */
export const ProductRow = memo(function ProductRow(props: ProductTileProps) {
  const { product, price, onAdd } = props;
  return (
    <div
      data-testid="till-product"
      data-id={product.id}
      role="button"
      tabIndex={0}
      onClick={() => onAdd(product)}
      onKeyDown={(e) => {
        if (e.key === "Enter") onAdd(product);
      }}
      className="flex items-center gap-3 rounded-lg border border-border bg-card p-2 [contain-intrinsic-size:auto_56px] [content-visibility:auto]"
    >
      <TileImage
        src={product.image}
        className="size-8 shrink-0 rounded-md bg-muted object-cover sm:size-10"
      />
      <span className="min-w-0 flex-1 truncate text-sm font-medium">{product.name}</span>
      <span className="text-sm font-semibold">
        <Num>{price}</Num>
      </span>
      <Button size="icon" variant="secondary" tabIndex={-1} aria-hidden="true">
        <Plus className="size-4" />
      </Button>
    </div>
  );
});
