import { useVirtualizer } from "@tanstack/react-virtual";
import { MoreHorizontal } from "lucide-react";
import { memo, useEffect, useRef } from "react";
import { PLACEHOLDER_IMAGE } from "../../catalogue/picture";
import { recordDate } from "../../shell/recordFields";
import type { Translate } from "../../i18n/translation";
import {
  Badge,
  Button,
  Checkbox,
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuTrigger,
  Skeleton,
  cn,
} from "../../ui";
import { isEditable, thumbUrl } from "../erpRecords";
import { GridHeader } from "./GridHeader";
import { useProductWorkspaceStore } from "./useProductWorkspaceStore";
import { columnOf, ROW_HEIGHTS, stockState, type ColumnKey, type Row } from "./workspaceModel";

export interface GridActions {
  open(row: Row): void;
  duplicate(row: Row): void;
  copy(text: string): void;
  setStatus(row: Row, status: "archived" | "active"): void;
  canDelete: boolean;
  canCreate: boolean;
}

interface CellContext {
  t: Translate;
  fmt: (n: number) => string;
  names: { categories: Map<string, string>; brands: Map<string, string> };
}

const TYPE_LABELS: Record<string, [string, string]> = {
  stock: ["erp.type.stock", "Stock item"],
  service: ["erp.type.service", "Service"],
  non_stock: ["erp.type.non_stock", "Non-stock item"],
};

function cell(key: ColumnKey, row: Row, c: CellContext) {
  const { product: p, rollup: r } = row;
  const state = stockState(row);
  const dash = "—";
  switch (key) {
    case "name":
      return (
        <div className="flex min-w-0 items-center gap-1">
          <span className="truncate font-medium">{p.name}</span>
          {state === "out" && (
            <Badge variant="destructive">{c.t("erp.badge.out_of_stock", "Out of stock")}</Badge>
          )}
          {state === "low" && (
            <Badge variant="warning">{c.t("erp.badge.low_stock", "Low stock")}</Badge>
          )}
          {r && r.variantCount > 1 && (
            <Badge variant="secondary">
              {c.t("erp.badge.variants", "{{n}} variants", { n: r.variantCount })}
            </Badge>
          )}
          {p.type === "stock" && r && r.barcodeCount === 0 && (
            <Badge variant="outline">{c.t("erp.badge.no_barcode", "No barcode")}</Badge>
          )}
        </div>
      );
    case "itemNumber":
      return p.itemNumber;
    case "sku":
      return p.sku || dash;
    case "internalCode":
      return p.internalCode || dash;
    case "brand":
      return (p.brandId && c.names.brands.get(p.brandId)) || dash;
    case "category":
      return (p.categoryId && c.names.categories.get(p.categoryId)) || dash;
    case "type": {
      const [k, f] = TYPE_LABELS[p.type] ?? [p.type, p.type];
      return c.t(k, f);
    }
    case "status":
      return p.status === "active" ? (
        c.t("erp.status.active", "Active")
      ) : (
        <Badge variant={p.status === "draft" ? "outline" : "secondary"}>
          {c.t(`erp.status.${p.status}`, p.status)}
        </Badge>
      );
    case "price":
      if (!r) return "·";
      return r.maxPrice > r.minPrice
        ? `${c.fmt(r.minPrice)} – ${c.fmt(r.maxPrice)}`
        : c.fmt(r.minPrice);
    case "cost":
      return r && r.avgUnitCost > 0 ? c.fmt(r.avgUnitCost) : dash;
    case "margin": {
      if (!r || !(r.minPrice > 0) || !(r.avgUnitCost > 0)) return dash;
      const m = Math.round(((r.minPrice - r.avgUnitCost) / r.minPrice) * 100);
      return <span className={cn(m < 0 && "text-destructive")}>{m}%</span>;
    }
    case "stock":
      if (state === "untracked") return dash;
      if (state === "unknown") return "·";
      return (
        <span
          className={cn(
            state === "out" && "font-bold text-destructive",
            state === "low" && "font-bold text-warning",
          )}
        >
          {r!.totalStock}
        </span>
      );
    case "unit":
      return r?.unitMixed ? c.t("erp.ws.unit_mixed", "mixed") : r?.unit || dash;
    case "variants":
      return r ? r.variantCount : "·";
    case "barcodes":
      return r ? r.barcodeCount : "·";
    case "updated":
      return recordDate(p.updated)?.toLocaleDateString() ?? dash;
    default:
      return null;
  }
}

const GridRow = memo(function GridRow({
  row,
  columns,
  template,
  selected,
  focused,
  onFocus,
  onToggle,
  actions,
  context,
}: {
  row: Row | undefined;
  columns: ColumnKey[];
  template: string;
  selected: boolean;
  focused: boolean;
  onFocus(): void;
  onToggle(id: string): void;
  actions: GridActions;
  context: CellContext;
}) {
  const { t } = context;
  if (!row)
    return (
      <div
        className="grid h-full items-center gap-2 px-2"
        style={{ gridTemplateColumns: template }}
      >
        {columns.map((k) => (
          <Skeleton key={k} className="h-3 w-3/4" />
        ))}
      </div>
    );
  const p = row.product;
  return (
    <div
      className={cn(
        "group grid h-full items-center gap-2 border-b border-border px-2 text-sm hover:bg-accent/50",
        !isEditable(p.status) && "opacity-60",
        focused && "outline outline-2 -outline-offset-2 outline-ring",
      )}
      style={{ gridTemplateColumns: template }}
      onClick={onFocus}
      onDoubleClick={() => actions.open(row)}
      data-testid="workspace-row"
      data-id={p.id}
    >
      {columns.map((key) =>
        key === "image" ? (
          <div key={key} className="flex items-center gap-1">
            <Checkbox
              checked={selected}
              onCheckedChange={() => onToggle(p.id)}
              aria-label={t("erp.ws.select_row", "Select product")}
              onClick={(e) => e.stopPropagation()}
            />
            <img
              src={thumbUrl(p) || PLACEHOLDER_IMAGE}
              alt=""
              loading="lazy"
              className="size-7 rounded object-cover"
            />
          </div>
        ) : (
          <div
            key={key}
            className={cn("min-w-0 truncate", columnOf(key)?.align === "end" && "text-end")}
          >
            {cell(key, row, context)}
          </div>
        ),
      )}
      <DropdownMenu>
        <DropdownMenuTrigger asChild>
          <Button
            size="icon"
            variant="ghost"
            aria-label={t("erp.ws.row_actions", "Row actions")}
            className={cn("opacity-0 group-hover:opacity-100", focused && "opacity-100")}
            onClick={(e) => e.stopPropagation()}
          >
            <MoreHorizontal className="size-4" aria-hidden="true" />
          </Button>
        </DropdownMenuTrigger>
        <DropdownMenuContent>
          <DropdownMenuItem onSelect={() => actions.open(row)}>
            {t("erp.ws.action_edit", "Edit product")}
          </DropdownMenuItem>
          <DropdownMenuItem onSelect={() => actions.canCreate && actions.duplicate(row)}>
            {t("erp.ws.action_duplicate", "Duplicate")}
          </DropdownMenuItem>
          <DropdownMenuItem onSelect={() => actions.copy(p.itemNumber)}>
            {t("erp.ws.action_copy_item_number", "Copy item number")}
          </DropdownMenuItem>
          <DropdownMenuItem disabled={!p.sku} onSelect={() => actions.copy(p.sku ?? "")}>
            {t("erp.ws.action_copy_sku", "Copy SKU")}
          </DropdownMenuItem>
          {actions.canDelete &&
            (p.status === "archived" ? (
              <DropdownMenuItem onSelect={() => actions.setStatus(row, "active")}>
                {t("erp.ws.action_restore", "Restore")}
              </DropdownMenuItem>
            ) : (
              <DropdownMenuItem destructive onSelect={() => actions.setStatus(row, "archived")}>
                {t("erp.ws.action_archive", "Archive")}
              </DropdownMenuItem>
            ))}
        </DropdownMenuContent>
      </DropdownMenu>
    </div>
  );
});

/** The catalogue's grid: only the rendered rows exist; the pages around them are fetched. */
export function WorkspaceGrid({
  actions,
  context,
}: {
  actions: GridActions;
  context: CellContext;
}) {
  const { t } = context;
  const ws = useProductWorkspaceStore();
  const { prefs, total, pages, focusedIndex, selection } = ws;
  const count = total ?? 0;
  const scrollRef = useRef<HTMLDivElement>(null);
  const height = ROW_HEIGHTS[prefs.density];
  const virtualizer = useVirtualizer({
    count,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => height,
    overscan: 10,
  });
  useEffect(() => {
    virtualizer.measure();
  }, [height, virtualizer]);
  const items = virtualizer.getVirtualItems();
  const first = items[0]?.index ?? 0;
  const last = items[items.length - 1]?.index ?? 0;
  const direction = virtualizer.scrollDirection;
  useEffect(() => {
    if (count > 0) ws.ensureRange(first, last, direction);
  }, [first, last, count, pages]);
  useEffect(() => {
    if (focusedIndex !== null) virtualizer.scrollToIndex(focusedIndex, { align: "auto" });
  }, [focusedIndex]);

  const columns = prefs.visibleColumns;
  const widthOf = (key: ColumnKey) => {
    const stored = prefs.columnWidths[key];
    return stored ? `${stored}px` : columnOf(key)!.width;
  };
  const template = [...columns.map(widthOf), "44px"].join(" ");
  const allSelected = selection.mode === "exclude" && selection.ids.size === 0;
  const anyRendered = items.some((i) => {
    const row = ws.rowAt(i.index);
    return row ? ws.isSelected(row.product.id) : false;
  });

  return (
    <div
      ref={scrollRef}
      className="h-[calc(100vh-20rem)] overflow-auto rounded-xl border border-border"
      data-testid="workspace-grid"
    >
      <GridHeader template={template} allSelected={allSelected} anyRendered={anyRendered} t={t} />
      <div className="relative min-w-max" style={{ height: virtualizer.getTotalSize() }}>
        {items.map((item) => {
          const row = ws.rowAt(item.index);
          return (
            <div
              key={item.key}
              data-index={item.index}
              ref={virtualizer.measureElement}
              className="absolute inset-x-0"
              style={{ transform: `translateY(${item.start}px)`, height }}
            >
              <GridRow
                row={row}
                columns={columns}
                template={template}
                selected={row ? ws.isSelected(row.product.id) : false}
                focused={focusedIndex === item.index}
                onFocus={() => ws.setFocusedIndex(item.index)}
                onToggle={ws.toggleSelected}
                actions={actions}
                context={context}
              />
            </div>
          );
        })}
      </div>
    </div>
  );
}
