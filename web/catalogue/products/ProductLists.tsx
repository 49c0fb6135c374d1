import { Pencil, Trash2 } from "lucide-react";
import { Num, useCurrency } from "../../format";
import type { Translate } from "../../i18n/translation";
import { Button, Card, cn, DataTable, VirtualGrid, type Column } from "../../ui";
import { FallbackImage } from "../PictureParts";
import { categoryIcon } from "./categoryIcons";
import { categoryNameOf } from "./productsPage";
import type { Category, Product } from "../catalogueForms";

export interface RowActions<T> {
  onEdit?: (item: T) => void;
  onDelete?: (item: T) => void;
}

function Actions<T>({
  item,
  onEdit,
  onDelete,
  t,
  name,
}: RowActions<T> & { item: T; t: Translate; name: string }) {
  return (
    <div className="flex gap-1">
      {onEdit ? (
        <Button
          variant="ghost"
          size="icon"
          aria-label={`${t("products.edit", "Edit")} ${name}`}
          onClick={() => onEdit(item)}
        >
          <Pencil aria-hidden="true" />
        </Button>
      ) : null}
      {onDelete ? (
        <Button
          variant="ghost"
          size="icon"
          className="text-destructive"
          aria-label={`${t("products.delete", "Delete")} ${name}`}
          onClick={() => onDelete(item)}
        >
          <Trash2 aria-hidden="true" />
        </Button>
      ) : null}
    </div>
  );
}

/** The dot and word of a product's availability on a card. */
export function AvailabilityDot({ product, t }: { product: Product; t: Translate }) {
  const active = product.availability === "active";
  return (
    <span className="flex items-center gap-1 text-xs">
      <span
        aria-hidden="true"
        className={cn("size-2 rounded-full", active ? "bg-success" : "bg-destructive")}
      />
      {active ? t("products.active", "Active") : "OOS"}
    </span>
  );
}

/** What the grid and the table of products are drawn from. */
export type ProductListProps = {
  products: readonly Product[];
  categories: readonly Category[];
  t: Translate;
} & RowActions<Product>;

export function ProductGrid({ products, categories, t, ...actions }: ProductListProps) {
  const { fmt } = useCurrency();
  return (
    <VirtualGrid
      items={products}
      className="h-[calc(100vh-16rem)]"
      renderItem={(p) => (
        <Card
          data-testid="product-card"
          data-name={p.name}
          className="flex flex-col overflow-hidden"
        >
          <FallbackImage src={p.image} className="h-32 w-full rounded-none" />
          <div className="flex flex-1 flex-col gap-1 p-3">
            <p className="truncate font-medium">{p.name}</p>
            <p className="truncate text-xs text-muted-foreground">
              {categoryNameOf(p, categories)}
            </p>
            <div className="mt-auto flex items-center justify-between gap-2">
              <Num className="font-semibold">{fmt(p.price)}</Num>
              <AvailabilityDot product={p} t={t} />
            </div>
            <div className="flex justify-end">
              <Actions item={p} name={p.name} t={t} {...actions} />
            </div>
          </div>
        </Card>
      )}
    />
  );
}

export function ProductTable({ products, categories, t, ...actions }: ProductListProps) {
  const { fmt } = useCurrency();
  const columns: Column<Product>[] = [
    {
      id: "product",
      header: t("products.product", "Product"),
      cell: (p) => (
        <span className="flex items-center gap-2">
          <FallbackImage src={p.image} className="size-9" />
          <span className="font-medium">{p.name}</span>
        </span>
      ),
    },
    {
      id: "category",
      header: t("products.category", "Category"),
      cell: (p) => categoryNameOf(p, categories),
    },
    {
      id: "price",
      header: t("products.price", "Price"),
      cell: (p) => <Num>{fmt(p.price)}</Num>,
      align: "end",
    },
    {
      id: "status",
      header: t("products.status", "Status"),
      cell: (p) =>
        p.availability === "active"
          ? t("products.active", "Active")
          : t("products.out_of_stock", "Out of Stock"),
    },
    {
      id: "actions",
      header: t("products.actions", "Actions"),
      cell: (p) => <Actions item={p} name={p.name} t={t} {...actions} />,
      align: "end",
    },
  ];
  return (
    <Card>
      <DataTable
        columns={columns}
        rows={products}
        rowKey={(p) => p.id}
        virtualize
        className="h-[calc(100vh-16rem)]"
      />
    </Card>
  );
}

export function CategoryCards({
  categories,
  t,
  ...actions
}: { categories: readonly Category[]; t: Translate } & RowActions<Category>) {
  return (
    <div className="grid grid-cols-[repeat(auto-fill,minmax(14rem,1fr))] gap-3">
      {categories.map((c) => {
        const Icon = categoryIcon(c.icon);
        return (
          <Card
            key={c.id}
            data-testid="category-card"
            data-name={c.name}
            className="flex items-center gap-3 p-3"
          >
            <span className="flex size-10 shrink-0 items-center justify-center rounded-lg bg-primary/10">
              <Icon className="size-5" aria-hidden="true" />
            </span>
            <span className="flex min-w-0 flex-1 flex-col">
              <span className="truncate font-medium">{c.name}</span>
              <span className="text-xs text-muted-foreground">{c.status}</span>
            </span>
            <Actions item={c} name={c.name} t={t} {...actions} />
          </Card>
        );
      })}
    </div>
  );
}

/** A card of the reorder board: a category's name and status, or a product's summary. */
export function BoardCard({
  id,
  tab,
  products,
  categories,
  t,
}: {
  id: string;
  tab: "products" | "categories";
  products: readonly Product[];
  categories: readonly Category[];
  t: Translate;
}) {
  const { fmt } = useCurrency();
  if (tab === "categories") {
    const c = categories.find((x) => x.id === id);
    if (!c) return null;
    const Icon = categoryIcon(c.icon);
    return (
      <span className="flex flex-1 items-center gap-2">
        <Icon className="size-4" aria-hidden="true" />
        <span className="flex-1 font-medium">{c.name}</span>
        <span className="text-xs text-muted-foreground">{c.status}</span>
      </span>
    );
  }
  const p = products.find((x) => x.id === id);
  if (!p) return null;
  return (
    <span className="flex min-w-0 flex-1 items-center gap-3">
      <FallbackImage src={p.image} className="size-10" />
      <span className="flex min-w-0 flex-1 flex-col">
        <span className="truncate font-medium">{p.name}</span>
        <span className="truncate text-xs text-muted-foreground">
          {categoryNameOf(p, categories)}
        </span>
      </span>
      <span className="flex flex-col items-end gap-1">
        <Num className="text-sm font-semibold">{fmt(p.price)}</Num>
        <AvailabilityDot product={p} t={t} />
      </span>
    </span>
  );
}
