import { useState } from "react";
import { useTranslation } from "../i18n/translation";
import { Button, FormDialog, ScrollArea, SearchInput, cn } from "../ui";
import { pickableProducts, type PickableProduct } from "./orderEdit";
import { useCatalogueStore } from "../catalogue/useCatalogueStore";

interface Props {
  open: boolean;
  onOpenChange(open: boolean): void;
  onPick(product: PickableProduct): void;
}

/** The catalogue's active products by category and name; variants and add-ons are not offered. */
export function AddItemDialog({ open, onOpenChange, onPick }: Props) {
  const { t } = useTranslation();
  const products = useCatalogueStore((s) => s.products);
  const categories = useCatalogueStore((s) => s.categories);
  const [category, setCategory] = useState<string | null>(null);
  const [search, setSearch] = useState("");
  const shown = pickableProducts(products, category, search);
  const side = [{ id: null, name: t("pos.all_categories", "All") }, ...categories];

  return (
    <FormDialog
      open={open}
      onOpenChange={onOpenChange}
      size="lg"
      data-testid="add-item-dialog"
      title={t("orders.view.add_item", "Add Item")}
    >
      <div className="grid grid-cols-[10rem_1fr] gap-3">
        <ScrollArea className="max-h-80">
          <div className="flex flex-col gap-1">
            {side.map((c) => (
              <Button
                key={c.id ?? "all"}
                size="sm"
                variant={category === c.id ? "default" : "ghost"}
                className="justify-start"
                onClick={() => setCategory(c.id)}
              >
                {c.name}
              </Button>
            ))}
          </div>
        </ScrollArea>
        <div className="flex min-w-0 flex-col gap-2">
          <SearchInput
            value={search}
            onChange={(e) => setSearch(e.target.value)}
            placeholder={t("pos.search_placeholder", "Search products...")}
          />
          <ScrollArea className="max-h-72">
            {shown.length === 0 ? (
              <p className="py-6 text-center text-sm text-muted-foreground">
                {t("orders.view.no_items_found", "No items found.")}
              </p>
            ) : (
              <div className="flex flex-col">
                {shown.map((p) => (
                  <button
                    key={p.id}
                    type="button"
                    className={cn(
                      "flex items-center justify-between rounded-md px-3 py-2 text-start text-sm",
                      "hover:bg-accent focus-visible:bg-accent focus-visible:outline-none",
                    )}
                    onClick={() => onPick(p)}
                    data-testid="add-item-product"
                  >
                    <span>{p.name}</span>
                    <span className="tabular-nums" dir="ltr">
                      {p.price.toFixed(2)}
                    </span>
                  </button>
                ))}
              </div>
            )}
          </ScrollArea>
        </div>
      </div>
    </FormDialog>
  );
}
