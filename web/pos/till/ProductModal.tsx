import { Check, TriangleAlert } from "lucide-react";
import { useEffect, useState } from "react";
import type { ProductOption } from "../../catalogue/productsApi";
import { Num, useCurrency } from "../../format";
import { useTranslation } from "../../i18n/translation";
import {
  Button,
  Callout,
  cn,
  Dialog,
  DialogContent,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from "../../ui";
import { optionsTotal } from "./tillCatalogue";
import type { Product } from "../../catalogue/catalogueForms";

export type OptionsProduct = Pick<
  Product,
  "id" | "name" | "price" | "variants" | "addons" | "allergens" | "ingredients" | "cookingTime"
>;

export interface ProductModalProps<P extends OptionsProduct> {
  open: boolean;
  onOpenChange(open: boolean): void;
  product: P | null;
  onAddToCart(product: P, addonIds: string[], variant: ProductOption | null): void;
}

/** A product's price option and add-ons before it goes into the cart. */
export function ProductModal<P extends OptionsProduct>(props: ProductModalProps<P>) {
  const { open, onOpenChange, product, onAddToCart } = props;
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const [variant, setVariant] = useState<ProductOption | null>(null);
  const [addonIds, setAddonIds] = useState<string[]>([]);

  useEffect(() => {
    setVariant(null);
    setAddonIds([]);
  }, [open, product]);

  if (!product) return null;
  const variants = product.variants ?? [];
  const addons = product.addons ?? [];
  const allergens = product.allergens ?? [];
  const ingredients = product.ingredients ?? [];
  const toggle = (id: string) =>
    setAddonIds((ids) => (ids.includes(id) ? ids.filter((x) => x !== id) : [...ids, id]));
  const option = (
    key: string,
    label: string,
    price: string | null,
    chosen: boolean,
    pick: () => void,
  ) => (
    <button
      key={key}
      type="button"
      aria-pressed={chosen}
      onClick={pick}
      className={cn(
        "flex items-center justify-between gap-2 rounded-lg border p-3 text-start text-sm",
        chosen ? "border-primary bg-primary/5 font-semibold" : "border-border hover:bg-accent",
      )}
    >
      <span className="flex items-center gap-2">
        {chosen && <Check className="size-4 text-primary" aria-hidden="true" />}
        {label}
      </span>
      {price && <Num>{price}</Num>}
    </button>
  );

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent data-testid="product-modal" aria-describedby={undefined}>
        <DialogHeader>
          <DialogTitle>{product.name}</DialogTitle>
        </DialogHeader>
        <div className="flex max-h-[60vh] flex-col gap-4 overflow-y-auto">
          {allergens.length > 0 && (
            <Callout tone="warning">
              <p className="flex items-center gap-2 font-semibold">
                <TriangleAlert className="size-4" aria-hidden="true" />
                {t("allergen_warning", "Allergen Warning")}
              </p>
              <p>{`${t("contains", "Contains")}: ${allergens.join(", ")}`}</p>
            </Callout>
          )}
          {product.cookingTime > 0 && (
            <p className="text-sm text-muted-foreground">
              {`${t("cooking_time", "Cooking time")}: ~${product.cookingTime} ${t("minutes", "minutes")}`}
            </p>
          )}
          {ingredients.length > 0 && (
            <div className="text-sm">
              <p className="font-semibold">{t("ingredients", "Ingredients")}</p>
              <p className="text-muted-foreground">{ingredients.join(", ")}</p>
            </div>
          )}
          {variants.length > 0 && (
            <section className="flex flex-col gap-2">
              <h3 className="text-sm font-semibold">{t("price_option", "Price Option")}</h3>
              <div className="grid grid-cols-2 gap-2">
                {option(
                  "standard",
                  t("standard", "Standard"),
                  fmt(product.price),
                  variant === null,
                  () => setVariant(null),
                )}
                {variants.map((v) =>
                  option(
                    v.id,
                    v.name,
                    v.price > 0 ? fmt(v.price) : null,
                    variant?.id === v.id,
                    () => setVariant(v),
                  ),
                )}
              </div>
            </section>
          )}
          {addons.length > 0 && (
            <section className="flex flex-col gap-2">
              <h3 className="text-sm font-semibold">{t("addons", "Add-ons")}</h3>
              <div className="flex flex-col gap-2">
                {addons.map((a) =>
                  option(a.id, a.name, `+${fmt(a.price)}`, addonIds.includes(a.id), () =>
                    toggle(a.id),
                  ),
                )}
              </div>
            </section>
          )}
          <div className="flex items-center justify-between border-t border-border pt-3">
            <span className="font-semibold">{t("total_price", "Total Price")}</span>
            <span className="text-lg font-bold" data-testid="product-modal-total">
              <Num>{fmt(optionsTotal(product, variant, addonIds))}</Num>
            </span>
          </div>
        </div>
        <DialogFooter>
          <Button variant="outline" onClick={() => onOpenChange(false)}>
            {t("cancel", "Cancel")}
          </Button>
          <Button
            data-testid="product-modal-add"
            onClick={() => {
              onAddToCart(product, addonIds, variant);
              onOpenChange(false);
            }}
          >
            {t("add_to_cart", "Add to Cart")}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
