// The product workspace's rules without a screen: columns, query identity, saved views, the
// page window and the stock state of a row.
import type { ErpProduct } from "../erpRecords";

export type ColumnKey =
  | "image"
  | "name"
  | "itemNumber"
  | "sku"
  | "internalCode"
  | "brand"
  | "category"
  | "type"
  | "status"
  | "price"
  | "cost"
  | "margin"
  | "stock"
  | "unit"
  | "variants"
  | "barcodes"
  | "updated";

export interface WorkspaceColumn {
  key: ColumnKey;
  labelKey: string;
  label: string;
  width: string;
  align: "start" | "end";
  locked?: boolean;
  sortable?: boolean;
  optional?: boolean;
}

const col = (
  key: ColumnKey,
  label: string,
  width: string,
  extra: Partial<WorkspaceColumn> = {},
): WorkspaceColumn => ({
  key,
  labelKey: `erp.col.${key.replace(/[A-Z]/g, (c) => "_" + c.toLowerCase())}`,
  label,
  width,
  align: "start",
  ...extra,
});

export const WORKSPACE_COLUMNS: readonly WorkspaceColumn[] = [
  col("image", "", "44px", { locked: true }),
  col("name", "Product", "minmax(220px, 2fr)", { locked: true, sortable: true }),
  col("itemNumber", "Item #", "110px"),
  col("sku", "SKU", "120px"),
  col("internalCode", "Internal code", "120px", { optional: true }),
  col("brand", "Brand", "130px", { sortable: true }),
  col("category", "Category", "140px", { sortable: true }),
  col("type", "Type", "110px", { optional: true }),
  col("status", "Status", "120px"),
  col("price", "Price", "110px", { align: "end", sortable: true }),
  col("cost", "Cost", "110px", { align: "end", sortable: true, optional: true }),
  col("margin", "Margin", "90px", { align: "end", sortable: true }),
  col("stock", "Stock", "100px", { align: "end", sortable: true }),
  col("unit", "Unit", "70px", { optional: true }),
  col("variants", "Var.", "80px", { align: "end", sortable: true }),
  col("barcodes", "Codes", "80px", { align: "end", sortable: true, optional: true }),
  col("updated", "Updated", "130px", { sortable: true }),
];
export const COLUMN_KEYS = WORKSPACE_COLUMNS.map((c) => c.key);
export const columnOf = (key: string) => WORKSPACE_COLUMNS.find((c) => c.key === key);
export const DEFAULT_COLUMNS = WORKSPACE_COLUMNS.filter((c) => !c.optional).map((c) => c.key);

export type Density = "compact" | "comfortable" | "spacious";
export const ROW_HEIGHTS: Record<Density, number> = { compact: 40, comfortable: 56, spacious: 72 };

export type Chip =
  | "all"
  | "low_stock"
  | "out_of_stock"
  | "no_barcode"
  | "draft"
  | "archived"
  | "recently_added"
  | "recently_updated";
export const CHIPS: readonly Chip[] = [
  "all",
  "low_stock",
  "out_of_stock",
  "no_barcode",
  "draft",
  "archived",
  "recently_added",
  "recently_updated",
];

export interface Filters {
  search?: string;
  categoryId?: string;
  brandId?: string;
  status?: string;
  type?: string;
  stockStatus?: string;
  priceMin?: number;
  priceMax?: number;
  hasVariants?: boolean;
  hasImages?: boolean;
  hasBarcode?: boolean;
  supplierId?: string;
  chip?: string;
}

export const FILTER_KEYS: readonly (keyof Filters)[] = [
  "search",
  "categoryId",
  "brandId",
  "status",
  "type",
  "stockStatus",
  "priceMin",
  "priceMax",
  "hasVariants",
  "hasImages",
  "hasBarcode",
  "supplierId",
  "chip",
];
const FACET_KEYS: readonly (keyof Filters)[] = ["categoryId", "brandId", "status", "type"];
const NUMBER_KEYS = new Set<keyof Filters>(["priceMin", "priceMax"]);
const FLAG_KEYS = new Set<keyof Filters>(["hasVariants", "hasImages", "hasBarcode"]);

export interface Sort {
  key: string;
  direction: "asc" | "desc";
}
export const DEFAULT_SORT: Sort = { key: "name", direction: "asc" };
const DESC_FIRST = new Set(["stock", "updated", "variants", "barcodes"]);

export interface ViewPrefs {
  viewMode: "list" | "grid";
  density: Density;
  visibleColumns: ColumnKey[];
  columnWidths: Partial<Record<ColumnKey, number>>;
  sort: Sort;
  filters: Filters;
}

export const defaultPrefs = (): ViewPrefs => ({
  viewMode: "list",
  density: "comfortable",
  visibleColumns: [...DEFAULT_COLUMNS],
  columnWidths: {},
  sort: { ...DEFAULT_SORT },
  filters: {},
});

const SEP = "\u0001";

/** A filter value as the query identity compares it. */
export function normValue(value: unknown): string {
  if (value === undefined || value === null || value === "" || value === "any") return "";
  if (value === true) return "1";
  if (value === false) return "0";
  if (typeof value === "number") return Number.isFinite(value) ? String(value) : "";
  return String(value);
}

function filterValues(filters: Filters, keys: readonly (keyof Filters)[]): string[] {
  return keys.map((k) =>
    k === "search" ? normValue((filters.search ?? "").trim().toLowerCase()) : normValue(filters[k]),
  );
}

export const queryKey = (filters: Filters, sort: Sort) =>
  filterValues(filters, FILTER_KEYS).join(SEP) + sort.key + sort.direction;
export const facetKey = (filters: Filters) => filterValues(filters, FACET_KEYS).join(SEP);
export const hasFilters = (filters: Filters) => filterValues(filters, FILTER_KEYS).some(Boolean);

/** Against the keys known when saved: new default columns join at the end, locked ones in front. */
export function normalizeColumns(list: unknown, known?: readonly string[]): ColumnKey[] {
  if (!Array.isArray(list) || list.length === 0) return [...DEFAULT_COLUMNS];
  const seen = new Set<ColumnKey>();
  for (const key of list) if (typeof key === "string" && columnOf(key)) seen.add(key as ColumnKey);
  const knownSet = new Set(known ?? COLUMN_KEYS);
  for (const c of WORKSPACE_COLUMNS) if (!c.optional && !knownSet.has(c.key)) seen.add(c.key);
  const locked = WORKSPACE_COLUMNS.filter((c) => c.locked && !seen.has(c.key)).map((c) => c.key);
  return [...locked, ...seen];
}

export function clampWidth(px: unknown): number {
  if (typeof px !== "number" || !Number.isFinite(px)) return 48;
  return Math.min(640, Math.max(48, Math.round(px)));
}

export function nextSort(current: Sort, key: string): Sort {
  if (current.key === key) return { key, direction: current.direction === "asc" ? "desc" : "asc" };
  return { key, direction: DESC_FIRST.has(key) ? "desc" : "asc" };
}

export interface Preset {
  id: string;
  name: string;
  filters: Filters;
  sort: Sort;
}
export const MAX_PRESETS = 24;

export const presetId = (name: string) =>
  "p_" +
  name
    .trim()
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, "-")
    .slice(0, 40);

function cleanFilters(raw: unknown): Filters {
  const out: Record<string, unknown> = {};
  if (!raw || typeof raw !== "object") return out;
  const r = raw as Record<string, unknown>;
  for (const key of FILTER_KEYS) {
    const v = r[key];
    if (NUMBER_KEYS.has(key)) {
      if (typeof v === "number" && Number.isFinite(v)) out[key] = v;
    } else if (FLAG_KEYS.has(key)) {
      if (typeof v === "boolean") out[key] = v;
    } else if (typeof v === "string" && v !== "") out[key] = v;
  }
  return out as Filters;
}

export function cleanSort(raw: unknown): Sort {
  const r = (raw && typeof raw === "object" ? raw : {}) as Record<string, unknown>;
  return {
    key: typeof r.key === "string" && columnOf(r.key) ? r.key : "name",
    direction: r.direction === "desc" ? "desc" : "asc",
  };
}

/** Stored saved views as the popover may trust them: named, unique, at most 24. */
export function cleanPresets(raw: unknown): Preset[] {
  const out: Preset[] = [];
  const ids = new Set<string>();
  for (const entry of Array.isArray(raw) ? raw : []) {
    if (out.length >= MAX_PRESETS) break;
    const e = (entry && typeof entry === "object" ? entry : {}) as Record<string, unknown>;
    const id = typeof e.id === "string" ? e.id.trim() : "";
    const name = typeof e.name === "string" ? e.name.trim().slice(0, 60) : "";
    if (!id || !name || ids.has(id)) continue;
    ids.add(id);
    out.push({ id, name, filters: cleanFilters(e.filters), sort: cleanSort(e.sort) });
  }
  return out;
}

/** Saving under a name already used replaces that view; a 25th new one is refused (null). */
export function savePresetIn(
  presets: Preset[],
  name: string,
  filters: Filters,
  sort: Sort,
): Preset[] | null {
  const trimmed = name.trim();
  const at = presets.findIndex((p) => p.name.trim().toLowerCase() === trimmed.toLowerCase());
  if (at >= 0) {
    const next = [...presets];
    next[at] = { id: presets[at].id, name: trimmed.slice(0, 60), filters: { ...filters }, sort };
    return next;
  }
  if (presets.length >= MAX_PRESETS) return null;
  return [
    ...presets,
    { id: presetId(trimmed), name: trimmed.slice(0, 60), filters: { ...filters }, sort },
  ];
}

export const activePreset = (presets: Preset[], filters: Filters, sort: Sort) => {
  const key = queryKey(filters, sort);
  return presets.find((p) => queryKey(p.filters, p.sort) === key);
};

export interface Rollup {
  productId: string;
  variantCount: number;
  barcodeCount: number;
  totalStock: number;
  minPrice: number;
  maxPrice: number;
  stockValue: number;
  avgUnitCost: number;
  outOfStockVariants: number;
  lowStockVariants: number;
  updated: string;
  unit: string;
  unitMixed: boolean;
}

export interface Row {
  product: ErpProduct;
  rollup?: Rollup;
}

export type StockState = "untracked" | "unknown" | "out" | "low" | "in";

export function stockState(row: Row): StockState {
  if (row.product.type !== "stock") return "untracked";
  if (!row.rollup) return "unknown";
  if (row.rollup.totalStock <= 0) return "out";
  if (row.rollup.lowStockVariants > 0) return "low";
  return "in";
}

export const PAGE_SIZE = 50;
export const MAX_PAGES = 40;
export const pageOf = (index: number) => Math.floor(index / PAGE_SIZE) + 1;

/** Pages to fetch for a rendered range: itself plus one ahead in the scroll direction. */
export function wantedPages(
  first: number,
  last: number,
  direction: "forward" | "backward" | null,
  total: number | null,
): number[] {
  const lastPage = total === null ? Infinity : Math.max(1, Math.ceil(total / PAGE_SIZE));
  const from = pageOf(first) - (direction === "backward" ? 1 : 0);
  const to = pageOf(last) + (direction === "forward" ? 1 : 0);
  const out: number[] = [];
  for (let p = from; p <= to; p++) if (p >= 1 && p <= lastPage) out.push(p);
  return out;
}

/** Oldest arrivals first go once more than 40 pages are held; the visible ones (and one after) stay. */
export function pagesToEvict(held: number[], arrival: number[], visible: number[]): number[] {
  if (held.length <= MAX_PAGES) return [];
  const keep = new Set(visible);
  if (visible.length) keep.add(Math.max(...visible) + 1);
  const order = new Map(arrival.map((p, i) => [p, i]));
  const candidates = held
    .filter((p) => !keep.has(p))
    .sort((a, b) => (order.get(a) ?? -1) - (order.get(b) ?? -1));
  return candidates.slice(0, held.length - MAX_PAGES);
}
