import { X } from "lucide-react";
import { useEffect, useMemo, useRef, useState } from "react";
import { BottomNav } from "../../shell/header/BottomNav";
import { usePermission } from "../../shell/access/usePermission";
import { useCurrency } from "../../format/currency";
import { useTranslation } from "../../i18n/translation";
import { Button, Callout, EmptyState, PageHeader, cn } from "../../ui";
import { ProductEditorSheet } from "../editor/ProductEditorSheet";
import { erpPage } from "../ErpRouteGuard";
import type { ErpProduct } from "../erpRecords";
import { useProductWorkspaceStore } from "./useProductWorkspaceStore";
import { WorkspaceGrid, type GridActions } from "./WorkspaceGrid";
import { WorkspaceToolbar } from "./WorkspaceToolbar";
import { CHIPS, type Row } from "./workspaceModel";

const SEARCH_DELAY_MS = 275;
const CHIP_LABELS: Record<string, string> = {
  all: "All",
  low_stock: "Low stock",
  out_of_stock: "Out of stock",
  no_barcode: "No barcode",
  draft: "Draft",
  archived: "Archived",
  recently_added: "Recently added",
  recently_updated: "Recently updated",
};

const typing = (target: EventTarget | null) => {
  const el = target as HTMLElement | null;
  return !!el && (el.tagName === "INPUT" || el.tagName === "TEXTAREA" || el.isContentEditable);
};

type Editor = { open: false } | { open: true; product: ErpProduct | null };

/** /erp/products: one scrolling grid over the whole retail catalogue. */
function ProductWorkspaceScreen() {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const { check } = usePermission();
  const ws = useProductWorkspaceStore();
  const [search, setSearch] = useState("");
  const [editor, setEditor] = useState<Editor>({ open: false });
  const searchRef = useRef<HTMLInputElement>(null);
  const canCreate = check("erp.products.create");
  const canDelete = check("erp.products.delete");

  useEffect(() => void ws.load(), []);
  useEffect(() => {
    // A box equal to the filter asks for nothing; a search left from the last visit is cleared.
    const timer = setTimeout(() => {
      if ((useProductWorkspaceStore.getState().prefs.filters.search ?? "") !== search)
        ws.setFilters({ search: search || undefined });
    }, SEARCH_DELAY_MS);
    return () => clearTimeout(timer);
  }, [search]);

  const names = useMemo(
    () => ({
      categories: new Map(ws.categories.map((c) => [c.id, c.name])),
      brands: new Map(ws.brands.map((b) => [b.id, b.name])),
    }),
    [ws.categories, ws.brands],
  );
  const context = useMemo(() => ({ t, fmt, names }), [t, fmt, names]);
  const actions: GridActions = useMemo(
    () => ({
      open: (row: Row) => setEditor({ open: true, product: row.product }),
      duplicate: async (row: Row) => {
        const id = await useProductWorkspaceStore.getState().duplicate(row.product.id);
        const s = useProductWorkspaceStore.getState();
        const at = id ? s.indexOfId(id) : -1;
        if (at >= 0) setEditor({ open: true, product: s.rowAt(at)!.product });
      },
      copy: (text: string) => void navigator.clipboard?.writeText(text).catch(() => undefined),
      setStatus: (row: Row, status: "archived" | "active") =>
        void useProductWorkspaceStore.getState().setStatus(row.product.id, status),
      canDelete,
      canCreate,
    }),
    [canCreate, canDelete],
  );

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const s = useProductWorkspaceStore.getState();
      const ctrl = e.ctrlKey || e.metaKey;
      const key = e.key.toLowerCase();
      const handled = () => e.preventDefault();
      if (ctrl && key === "s") {
        if (editor.open) window.dispatchEvent(new Event("erp:product-form:save"));
        return handled();
      }
      if (ctrl && key === "f") {
        searchRef.current?.focus();
        searchRef.current?.select();
        return handled();
      }
      if (ctrl && key === "n") {
        if (canCreate) setEditor({ open: true, product: null });
        return handled();
      }
      if (e.key === "Escape") {
        if (editor.open) return; // the sheet closes itself
        if (search) setSearch("");
        else if ((s.selectedCount() ?? 0) > 0) s.clearSelection();
        return;
      }
      if (editor.open || typing(e.target) || ctrl) return;
      const focused = s.focusedIndex;
      const row = focused === null ? undefined : s.rowAt(focused);
      const last = Math.max(0, (s.total ?? 1) - 1);
      const moves: Record<string, () => void> = {
        ArrowDown: () => s.moveFocus(1),
        ArrowUp: () => s.moveFocus(-1),
        PageDown: () => s.moveFocus(20),
        PageUp: () => s.moveFocus(-20),
        Home: () => s.total !== 0 && s.setFocusedIndex(0),
        End: () => s.total !== 0 && s.setFocusedIndex(last),
        Enter: () => row && setEditor({ open: true, product: row.product }),
        " ": () => row && s.toggleSelected(row.product.id),
        Delete: () =>
          row &&
          canDelete &&
          row.product.status !== "archived" &&
          void s.setStatus(row.product.id, "archived"),
      };
      const move = moves[e.key];
      if (!move) return;
      handled();
      move();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [editor.open, search, canCreate, canDelete]);

  const clearAll = () => {
    setSearch("");
    ws.clearFilters();
  };
  const shown = ws.total ?? 0;
  const selected = ws.selectedCount() ?? 0;
  const filtered = ws.hasFilters();
  const chip = ws.prefs.filters.chip ?? "all";
  const s = ws.summary;

  return (
    <main className="flex flex-col gap-3 p-gutter pb-24" data-testid="product-workspace">
      <PageHeader title={t("erp.products", "Products")} />
      {ws.metricsUnavailable ? (
        <Callout tone="warning">
          {t(
            "erp.ws.metrics_unavailable",
            "Stock and margin figures are unavailable on this machine. The catalog is unaffected.",
          )}
        </Callout>
      ) : (
        <div className="flex flex-wrap gap-4 text-sm" data-testid="workspace-metrics">
          <span>
            <b>{s.totalProducts ?? 0}</b> {t("erp.ws.total_products", "products")} (
            {t("erp.ws.active_n", "{{n}} active", { n: s.activeProducts ?? 0 })})
          </span>
          <span>
            <b>{s.variantCount ?? 0}</b> {t("erp.ws.variants", "variants")}
          </span>
          <span>
            <b>{fmt(s.inventoryValue ?? 0)}</b> {t("erp.ws.inventory_value", "stock value")}
          </span>
          <button
            type="button"
            className={cn((s.lowStockCount ?? 0) > 0 && "text-warning")}
            onClick={() => ws.setChip("low_stock")}
          >
            <b>{s.lowStockCount ?? 0}</b> {t("erp.ws.low_stock", "low stock")}
          </button>
          <button
            type="button"
            className={cn((s.outOfStockCount ?? 0) > 0 && "text-destructive")}
            onClick={() => ws.setChip("out_of_stock")}
          >
            <b>{s.outOfStockCount ?? 0}</b> {t("erp.ws.out_of_stock", "out of stock")}
          </button>
        </div>
      )}
      <WorkspaceToolbar
        t={t}
        search={search}
        onSearch={setSearch}
        searchRef={searchRef}
        canCreate={canCreate}
        onNew={() => setEditor({ open: true, product: null })}
      />
      <div className="flex flex-wrap items-center gap-2">
        {CHIPS.map((c) => (
          <Button
            key={c}
            size="sm"
            variant={chip === c ? "default" : "outline"}
            className={cn((ws.chips[c] ?? 0) === 0 && chip !== c && "opacity-60")}
            onClick={() => ws.setChip(c)}
          >
            {t(`erp.chip.${c}`, CHIP_LABELS[c])} <span className="text-xs">{ws.chips[c] ?? 0}</span>
          </Button>
        ))}
        <div className="ms-auto flex items-center gap-3 text-sm text-muted-foreground">
          {selected > 0 && (
            <span className="flex items-center gap-1">
              {t("erp.ws.selected_n", "{{n}} selected", { n: selected })}
              <Button
                size="icon"
                variant="ghost"
                aria-label={t("erp.ws.clear_selection", "Clear selection")}
                onClick={ws.clearSelection}
              >
                <X className="size-4" aria-hidden="true" />
              </Button>
            </span>
          )}
          {filtered && (
            <span className="flex items-center gap-1">
              {t("erp.ws.filtered_to", "Filtered to {{n}}", { n: shown })}
              <Button
                size="icon"
                variant="ghost"
                aria-label={t("erp.ws.clear_filters", "Clear filters")}
                onClick={clearAll}
              >
                <X className="size-4" aria-hidden="true" />
              </Button>
            </span>
          )}
          <span data-testid="workspace-shown">
            {t("erp.ws.count", "{{n}} shown", { n: shown })}
          </span>
        </div>
      </div>
      {ws.hasLoaded && shown === 0 && !ws.isRefetching ? (
        filtered ? (
          <EmptyState
            title={t("erp.ws.empty_filtered_title", "Nothing matches those filters")}
            description={t(
              "erp.ws.empty_filtered_desc",
              "{{total}} products are hidden. Clear the filters to see them.",
              {
                total: ws.chips.all ?? 0,
              },
            )}
            action={
              <Button onClick={clearAll}>{t("erp.ws.clear_filters", "Clear filters")}</Button>
            }
          />
        ) : (
          <EmptyState
            title={t("erp.products.empty_title", "No products yet")}
            description={t(
              "erp.products.empty_desc",
              "Create your first product to start building the catalog.",
            )}
            action={
              canCreate ? (
                <Button onClick={() => setEditor({ open: true, product: null })}>
                  {t("erp.products.new", "New product")}
                </Button>
              ) : undefined
            }
          />
        )
      ) : (
        <WorkspaceGrid actions={actions} context={context} />
      )}
      {ws.isLoading && (
        <p className="text-sm text-muted-foreground">{t("erp.ws.loading", "Loading...")}</p>
      )}
      <ProductEditorSheet
        open={editor.open}
        product={editor.open ? editor.product : null}
        categories={ws.categories}
        brands={ws.brands}
        onClose={() => setEditor({ open: false })}
        onSaved={(id, isNew) => void (isNew ? ws.refresh() : ws.hydrate([id]))}
        onArchived={(id) => void ws.hydrate([id])}
      />
      <BottomNav />
    </main>
  );
}

export default erpPage("erp.products.view", ProductWorkspaceScreen);
