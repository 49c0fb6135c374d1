import { LayoutGrid, List, Plus } from "lucide-react";
import type { Translate } from "../../i18n/translation";
import { Button, cn, SearchInput, Select } from "../../ui";
import type { ProductFilters, StatusFilter } from "./productsPage";
import { usePrintersStore } from "../../printing/usePrintersStore";
import type { Category } from "../catalogueForms";

/** The Products tab's search, filters, view switch and category chips. */
export function ProductsToolbar({
  filters,
  onFilters,
  view,
  onView,
  categories,
  onAdd,
  t,
}: {
  filters: ProductFilters;
  onFilters: (filters: ProductFilters) => void;
  view: "grid" | "list";
  onView: (view: "grid" | "list") => void;
  categories: readonly Category[];
  /** Present only with the right to add products. */
  onAdd?: () => void;
  t: Translate;
}) {
  const printers = usePrintersStore((s) => s.kitchenPrinters);
  const set = (patch: Partial<ProductFilters>) => onFilters({ ...filters, ...patch });
  return (
    <div className="flex flex-col gap-3">
      <div className="flex flex-wrap items-center gap-2">
        <SearchInput
          data-testid="products-search"
          className="w-full max-w-xs"
          placeholder={t("products.search_products", "Search products...")}
          value={filters.search}
          onChange={(e) => set({ search: e.target.value })}
        />
        <Select
          className="w-40"
          aria-label={t("products.status", "Status")}
          value={filters.status}
          options={[
            { value: "all", label: t("products.all_status", "All Status") },
            { value: "active", label: t("products.active", "Active") },
            { value: "inactive", label: t("products.out_of_stock", "Out of Stock") },
          ]}
          onValueChange={(status) => set({ status: status as StatusFilter })}
        />
        <Select
          className="w-44"
          aria-label={t("products.filter_by_printer", "Filter by printer")}
          value={filters.printer}
          options={[
            { value: "all", label: t("products.all_printers", "All Printers") },
            { value: "default", label: t("products.global_default", "Global Default") },
            { value: "none", label: t("products.no_printer", "No Printer") },
            ...printers.map((p) => ({ value: p.id, label: p.name })),
          ]}
          onValueChange={(printer) => set({ printer })}
        />
        <div className="flex rounded-lg border p-0.5">
          {(
            [
              ["grid", LayoutGrid, t("products.grid_view", "Grid")],
              ["list", List, t("products.list_view", "List")],
            ] as const
          ).map(([value, Icon, title]) => (
            <Button
              key={value}
              variant={view === value ? "secondary" : "ghost"}
              size="icon"
              className="size-8"
              title={title}
              aria-label={title}
              aria-pressed={view === value}
              onClick={() => onView(value)}
            >
              <Icon aria-hidden="true" />
            </Button>
          ))}
        </div>
        {onAdd ? (
          <Button
            data-testid="add-product"
            className="ms-auto hidden sm:inline-flex"
            onClick={onAdd}
          >
            <Plus aria-hidden="true" />
            {t("products.add_product", "Add Product")}
          </Button>
        ) : null}
      </div>
      <div className="flex flex-wrap gap-2" data-testid="category-chips">
        {[{ id: "all", name: t("products.all", "All") }, ...categories].map((c) => (
          <button
            key={c.id}
            type="button"
            aria-pressed={filters.category === c.id}
            className={cn(
              "rounded-full border px-3 py-1 text-sm",
              filters.category === c.id
                ? "border-primary bg-primary text-primary-foreground"
                : "bg-card hover:bg-accent",
            )}
            onClick={() => set({ category: c.id })}
          >
            {c.name}
          </button>
        ))}
      </div>
    </div>
  );
}
