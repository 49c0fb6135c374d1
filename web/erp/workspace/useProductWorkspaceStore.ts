// The product workspace's state for the page context: the held pages of the grid, the facets,
// the member's view settings and saved views, the selection and the keyboard focus.
import { create } from "zustand";
import { statusOf } from "../../shell/recordFields";
import { pb } from "../../shell/pb";
import { catalogDate, PRODUCT_STATUSES } from "../erpRecords";
import { markIndexStale } from "../useCatalogStore";
import { workspaceApi, type PageAnswer } from "./workspaceApi";
import {
  activePreset,
  clampWidth,
  cleanPresets,
  cleanSort,
  COLUMN_KEYS,
  columnOf,
  defaultPrefs,
  facetKey,
  hasFilters,
  nextSort,
  normalizeColumns,
  PAGE_SIZE,
  pagesToEvict,
  pageOf,
  queryKey,
  ROW_HEIGHTS,
  savePresetIn,
  wantedPages,
  type ColumnKey,
  type Density,
  type Filters,
  type Preset,
  type Row,
  type ViewPrefs,
} from "./workspaceModel";

export interface Selection {
  mode: "include" | "exclude";
  ids: ReadonlySet<string>;
  queryKey: string;
}

export interface WorkspaceState {
  pages: Record<number, Row[]>;
  activeKey: string;
  total: number | null;
  asOf: string;
  chips: Record<string, number>;
  summary: Record<string, number>;
  facetKey: string | null;
  presets: Preset[];
  presetsFull: boolean;
  categories: { id: string; name: string }[];
  brands: { id: string; name: string }[];
  prefs: ViewPrefs;
  selection: Selection;
  focusedIndex: number | null;
  isLoading: boolean;
  hasLoaded: boolean;
  isRefetching: boolean;
  metricsUnavailable: boolean;
  error: string | null;
}

const SEVEN_DAYS_MS = 604_800_000;
const SAVE_DELAY_MS = 600;
const VIEW_KEY = "products.view";
const PRESETS_KEY = "products.presets";

const emptySelection = (key = ""): Selection => ({
  mode: "include",
  ids: new Set(),
  queryKey: key,
});

const initialState = (): WorkspaceState => {
  const prefs = defaultPrefs();
  return {
    pages: {},
    activeKey: "",
    total: null,
    asOf: "",
    chips: {},
    summary: {},
    facetKey: null,
    presets: [],
    presetsFull: false,
    categories: [],
    brands: [],
    prefs,
    selection: emptySelection(queryKey(prefs.filters, prefs.sort)),
    focusedIndex: null,
    isLoading: false,
    hasLoaded: false,
    isRefetching: false,
    metricsUnavailable: false,
    error: null,
  };
};

// Kept outside the state: they never draw anything.
const inFlight = new Set<number>();
let arrival: number[] = [];
let generation = 0;
let facetSeq = 0;
let ownerId: string | null | undefined;
let saveTimer: ReturnType<typeof setTimeout> | null = null;
let visiblePages: number[] = [];

const userId = (): string | null => pb.authStore.record?.id ?? null;
const messageOf = (error: unknown, fallback: string) => {
  const m = (error as { message?: unknown })?.message;
  return typeof m === "string" && m ? m : fallback;
};

/** A row keeps its old object while its product and `updated` are unchanged: no redraw. */
function mergePage(before: Row[] | undefined, after: Row[]): Row[] {
  if (!before) return after;
  const old = new Map(before.map((r) => [r.product.id, r]));
  let changed = before.length !== after.length;
  const merged = after.map((row, i) => {
    const prev = old.get(row.product.id);
    const same =
      prev &&
      (prev.rollup?.updated ?? prev.product.updated) ===
        (row.rollup?.updated ?? row.product.updated);
    if (!same || before[i] !== prev) changed = true;
    return same ? prev! : row;
  });
  return changed ? merged : before;
}

export interface WorkspaceActions {
  load(force?: boolean): Promise<void>;
  refresh(): Promise<void>;
  ensureRange(first: number, last: number, direction: "forward" | "backward" | null): void;
  rowAt(index: number): Row | undefined;
  productAt(index: number): Row["product"] | undefined;
  indexOfId(id: string): number;
  setViewMode(mode: ViewPrefs["viewMode"]): void;
  setDensity(density: Density): void;
  toggleColumn(key: ColumnKey): void;
  setColumns(keys: ColumnKey[]): void;
  moveColumn(key: ColumnKey, target: number): void;
  setColumnWidth(key: ColumnKey, px: number): void;
  setSort(key: string): void;
  setFilters(filters: Partial<Filters>): void;
  setChip(chip: string): void;
  clearFilters(): void;
  toggleSelected(id: string): void;
  selectAllMatching(): void;
  clearSelection(): void;
  isSelected(id: string): boolean;
  selectedCount(): number | null;
  setFocusedIndex(index: number | null): void;
  moveFocus(delta: number): void;
  setStatus(id: string, status: "archived" | "active"): Promise<void>;
  duplicate(id: string): Promise<string | undefined>;
  hydrate(ids: string[]): Promise<void>;
  savePreset(name: string): void;
  applyPreset(id: string): void;
  deletePreset(id: string): void;
  activePreset(): Preset | undefined;
  hasFilters(): boolean;
  rowHeight(): number;
}

export const useProductWorkspaceStore = create<WorkspaceState & WorkspaceActions>()((set, get) => {
  const currentKey = () => queryKey(get().prefs.filters, get().prefs.sort);

  function savePrefsSoon() {
    if (saveTimer) clearTimeout(saveTimer);
    saveTimer = setTimeout(() => {
      saveTimer = null;
      const user = userId();
      if (!user) return;
      const { viewMode, density, visibleColumns, columnWidths, sort } = get().prefs;
      void workspaceApi
        .writePref(user, VIEW_KEY, {
          viewMode,
          density,
          visibleColumns,
          knownColumns: COLUMN_KEYS,
          columnWidths,
          sort,
        })
        .catch(() => undefined);
    }, SAVE_DELAY_MS);
  }

  function writePresets(presets: Preset[]) {
    const user = userId();
    if (user) void workspaceApi.writePref(user, PRESETS_KEY, presets).catch(() => undefined);
  }

  function requestBody(page: number, fresh: boolean) {
    const { prefs, total, asOf } = get();
    const { search, ...filters } = prefs.filters;
    return {
      page,
      perPage: PAGE_SIZE,
      sort: prefs.sort,
      search: search ?? "",
      filters,
      withCount: fresh || total === null,
      asOf: fresh ? "" : asOf,
      since: catalogDate(new Date(Date.now() - SEVEN_DAYS_MS)),
    };
  }

  async function fetchOne(page: number, fresh: boolean): Promise<PageAnswer> {
    try {
      return await workspaceApi.page(requestBody(page, fresh));
    } catch (error) {
      if (statusOf(error) !== 404) throw error;
      const { filters } = get().prefs;
      const status = PRODUCT_STATUSES.includes(filters.status as never)
        ? filters.status
        : undefined;
      return workspaceApi.fallback({
        page,
        perPage: PAGE_SIZE,
        search: filters.search,
        categoryId: filters.categoryId,
        brandId: filters.brandId,
        status,
      });
    }
  }

  async function fetchPages(pageNumbers: number[], fresh: boolean) {
    const gen = fresh ? ++generation : generation;
    const key = currentKey();
    pageNumbers.forEach((p) => inFlight.add(p));
    try {
      const answers = await Promise.all(pageNumbers.map((p) => fetchOne(p, fresh)));
      if (currentKey() !== key || gen !== generation || (!fresh && get().activeKey !== key)) return;
      const before = get().pages;
      const pages: Record<number, Row[]> = fresh ? {} : { ...before };
      let total = fresh ? null : get().total;
      let asOf = get().asOf;
      answers.forEach((answer, i) => {
        const p = pageNumbers[i];
        pages[p] = mergePage(before[p], answer.rows);
        arrival = [...arrival.filter((x) => x !== p), p];
        if (answer.total !== null) total = answer.total;
        if (fresh && i === 0) asOf = catalogDate(new Date());
      });
      if (fresh) arrival = arrival.filter((p) => p in pages);
      for (const p of pagesToEvict(Object.keys(pages).map(Number), arrival, visiblePages)) {
        delete pages[p];
        arrival = arrival.filter((x) => x !== p);
      }
      set({ pages, total, asOf, activeKey: key, isRefetching: false, error: null });
    } catch (error) {
      set({ error: messageOf(error, "workspace_load_failed"), isRefetching: false });
    } finally {
      pageNumbers.forEach((p) => inFlight.delete(p));
    }
  }

  async function fetchFacets(force: boolean) {
    const { prefs } = get();
    const fk = facetKey(prefs.filters);
    if (!force && fk === get().facetKey) return;
    const seq = ++facetSeq;
    const { categoryId, brandId, status, type } = prefs.filters;
    try {
      const answer = await workspaceApi.facets({
        filters: { categoryId, brandId, status, type },
        since: catalogDate(new Date(Date.now() - SEVEN_DAYS_MS)),
      });
      if (seq !== facetSeq) return;
      set({
        chips: answer.chips,
        summary: answer.summary,
        facetKey: fk,
        metricsUnavailable: answer.unavailable,
      });
    } catch {
      if (seq === facetSeq) set({ chips: {}, summary: {}, metricsUnavailable: true });
    }
  }

  function applyPrefs(prefs: ViewPrefs) {
    const facetBefore = facetKey(get().prefs.filters);
    set({ prefs });
    savePrefsSoon();
    const key = queryKey(prefs.filters, prefs.sort);
    if (key === get().activeKey) return;
    const selection = get().selection.queryKey === key ? get().selection : emptySelection(key);
    set({ isRefetching: true, focusedIndex: null, selection });
    inFlight.clear();
    void fetchPages([1], true);
    if (facetKey(prefs.filters) !== facetBefore) void fetchFacets(true);
  }

  const withPrefs = (change: Partial<ViewPrefs>) => {
    set({ prefs: { ...get().prefs, ...change } });
    savePrefsSoon();
  };

  async function readPrefs(user: string) {
    void workspaceApi
      .readPref(user, PRESETS_KEY)
      .then((r) => set({ presets: cleanPresets(r?.value) }))
      .catch(() => undefined);
    try {
      const stored = await workspaceApi.readPref(user, VIEW_KEY);
      const v = (stored?.value ?? null) as Record<string, unknown> | null;
      if (!v || typeof v !== "object") return;
      const visibleColumns = normalizeColumns(
        v.visibleColumns,
        Array.isArray(v.knownColumns) ? (v.knownColumns as string[]) : undefined,
      );
      const sort = cleanSort(v.sort);
      const widths: Partial<Record<ColumnKey, number>> = {};
      const raw = (
        v.columnWidths && typeof v.columnWidths === "object" ? v.columnWidths : {}
      ) as Record<string, unknown>;
      for (const [k, px] of Object.entries(raw))
        if (columnOf(k)) widths[k as ColumnKey] = clampWidth(px);
      set({
        prefs: {
          ...get().prefs,
          viewMode: v.viewMode === "grid" ? "grid" : "list",
          density: v.density === "compact" || v.density === "spacious" ? v.density : "comfortable",
          visibleColumns,
          columnWidths: widths,
          sort: visibleColumns.includes(sort.key as ColumnKey)
            ? sort
            : { key: "name", direction: "asc" },
        },
      });
    } catch {
      // The defaults stay.
    }
  }

  return {
    ...initialState(),

    async load(force = false) {
      const user = userId();
      if (user !== ownerId) {
        ownerId = user;
        generation++;
        inFlight.clear();
        arrival = [];
        set(initialState());
        force = true;
      }
      if (!force && get().hasLoaded) return;
      set({ isLoading: !get().hasLoaded, error: null });
      if (user) await readPrefs(user);
      void Promise.all([workspaceApi.categories(), workspaceApi.brands()]).then(
        ([c, b]) =>
          set({
            categories: c.map(({ id, name }) => ({ id, name })),
            brands: b.map(({ id, name }) => ({ id, name })),
          }),
        () => undefined,
      );
      await Promise.all([fetchPages([1], true), fetchFacets(false)]);
      set({ isLoading: false, hasLoaded: true });
    },

    async refresh() {
      const held = Object.keys(get().pages).map(Number);
      await Promise.all([fetchPages(held.length ? held : [1], true), fetchFacets(true)]);
    },

    ensureRange(first, last, direction) {
      visiblePages = wantedPages(first, last, null, get().total);
      const { pages, total } = get();
      const missing = wantedPages(first, last, direction, total).filter(
        (p) => !(p in pages) && !inFlight.has(p),
      );
      if (missing.length) void fetchPages(missing, false);
    },

    rowAt(index) {
      const page = get().pages[pageOf(index)];
      return page?.[index % PAGE_SIZE];
    },
    productAt: (index) => get().rowAt(index)?.product,
    indexOfId(id) {
      for (const [p, rows] of Object.entries(get().pages)) {
        const at = rows.findIndex((r) => r.product.id === id);
        if (at >= 0) return (Number(p) - 1) * PAGE_SIZE + at;
      }
      return -1;
    },

    setViewMode: (viewMode) => withPrefs({ viewMode }),
    setDensity: (density) => withPrefs({ density }),
    toggleColumn(key) {
      if (columnOf(key)?.locked) return;
      const current = get().prefs.visibleColumns;
      const next = current.includes(key) ? current.filter((k) => k !== key) : [...current, key];
      withPrefs({ visibleColumns: normalizeColumns(next.length ? next : [...current]) });
    },
    setColumns: (keys) => withPrefs({ visibleColumns: normalizeColumns(keys) }),
    moveColumn(key, target) {
      const list = get().prefs.visibleColumns.filter((k) => k !== key);
      if (list.length === get().prefs.visibleColumns.length) return;
      list.splice(Math.max(0, Math.min(list.length, target)), 0, key);
      withPrefs({ visibleColumns: list });
    },
    setColumnWidth: (key, px) =>
      withPrefs({ columnWidths: { ...get().prefs.columnWidths, [key]: clampWidth(px) } }),

    setSort(key) {
      applyPrefs({ ...get().prefs, sort: nextSort(get().prefs.sort, key) });
    },
    setFilters(change) {
      const filters: Record<string, unknown> = { ...get().prefs.filters, ...change };
      for (const k of Object.keys(filters))
        if (filters[k] === undefined || filters[k] === "") delete filters[k];
      applyPrefs({ ...get().prefs, filters: filters as Filters });
    },
    setChip(chip) {
      get().setFilters({ chip: chip === "all" ? undefined : chip });
    },
    clearFilters() {
      applyPrefs({ ...get().prefs, filters: {} });
    },

    toggleSelected(id) {
      let selection = get().selection;
      if (selection.queryKey !== get().activeKey) selection = emptySelection(get().activeKey);
      const ids = new Set(selection.ids);
      if (ids.has(id)) ids.delete(id);
      else ids.add(id);
      set({ selection: { ...selection, ids } });
    },
    selectAllMatching() {
      const { selection, activeKey } = get();
      const allOn = selection.mode === "exclude" && selection.ids.size === 0;
      set({
        selection: allOn
          ? emptySelection(activeKey)
          : { mode: "exclude", ids: new Set(), queryKey: activeKey },
      });
    },
    clearSelection: () => set({ selection: emptySelection(get().activeKey) }),
    isSelected(id) {
      const { mode, ids } = get().selection;
      return mode === "include" ? ids.has(id) : !ids.has(id);
    },
    selectedCount() {
      const { selection, total } = get();
      if (selection.mode === "include") return selection.ids.size;
      return total === null ? null : Math.max(0, total - selection.ids.size);
    },

    setFocusedIndex: (focusedIndex) => set({ focusedIndex }),
    moveFocus(delta) {
      const { total, focusedIndex } = get();
      if (total === 0) return;
      const last = Math.max(0, (total ?? 1) - 1);
      if (focusedIndex === null) return set({ focusedIndex: delta > 0 ? 0 : last });
      set({ focusedIndex: Math.min(last, Math.max(0, focusedIndex + delta)) });
    },

    async setStatus(id, status) {
      const index = get().indexOfId(id);
      const row = index >= 0 ? get().rowAt(index) : undefined;
      if (!row || row.product.status === status) return;
      const replace = (next: Row) => {
        const p = pageOf(index);
        const rows = [...(get().pages[p] ?? [])];
        rows[index % PAGE_SIZE] = next;
        set({ pages: { ...get().pages, [p]: rows } });
      };
      replace({ ...row, product: { ...row.product, status } });
      try {
        await workspaceApi.updateProduct(id, { status });
        markIndexStale();
        await get().hydrate([id]);
        void fetchFacets(true);
      } catch (error) {
        replace(row);
        set({ error: messageOf(error, "workspace_load_failed") });
      }
    },

    async duplicate(id) {
      try {
        const source = await workspaceApi.getProduct(id);
        const copy = await workspaceApi.createProduct({
          name: `${source.name} (copy)`,
          shortName: source.shortName,
          description: source.description,
          type: source.type,
          categoryId: source.categoryId,
          brandId: source.brandId,
          tags: source.tags,
          taxCategory: source.taxCategory,
          status: "draft",
        });
        markIndexStale();
        await get().refresh();
        return copy.id;
      } catch (error) {
        set({ error: messageOf(error, "workspace_load_failed") });
        return undefined;
      }
    },

    async hydrate(ids) {
      try {
        const rows = await workspaceApi.rows(ids);
        const byId = new Map(rows.map((r) => [r.product.id, r]));
        const pages: Record<number, Row[]> = {};
        for (const [p, list] of Object.entries(get().pages))
          pages[Number(p)] = list.some((r) => byId.has(r.product.id))
            ? list.map((r) => byId.get(r.product.id) ?? r)
            : list;
        set({ pages });
      } catch (error) {
        set({ error: messageOf(error, "workspace_load_failed") });
      }
    },

    savePreset(name) {
      if (!name.trim()) return;
      const { presets, prefs } = get();
      const next = savePresetIn(presets, name, prefs.filters, prefs.sort);
      if (!next) return set({ presetsFull: true });
      set({ presets: next });
      writePresets(next);
    },
    applyPreset(id) {
      const preset = get().presets.find((p) => p.id === id);
      if (preset) applyPrefs({ ...get().prefs, filters: { ...preset.filters }, sort: preset.sort });
    },
    deletePreset(id) {
      const presets = get().presets.filter((p) => p.id !== id);
      set({ presets, presetsFull: false });
      writePresets(presets);
    },
    activePreset: () => activePreset(get().presets, get().prefs.filters, get().prefs.sort),
    hasFilters: () => hasFilters(get().prefs.filters),
    rowHeight: () => ROW_HEIGHTS[get().prefs.density],
  };
});
