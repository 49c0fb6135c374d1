// The retail catalogue of this page context: the list page the screens show, the categories and
// brands, and the in-memory index the till resolves scans against.
import { create } from "zustand";
import { statusOf } from "../shell/recordFields";
import * as api from "./catalogApi";
import { applyCatalogChanges, readyForChanges, type CatalogChange } from "./catalogIndexChanges";
import {
  EMPTY_INDEX,
  type CatalogIndex,
  type ErpBrand,
  type ErpCategory,
  type ErpProduct,
} from "./erpRecords";
import { lookupOf, search, type SearchOptions } from "./search";

export interface CatalogState {
  products: ErpProduct[];
  categories: ErpCategory[];
  brands: ErpBrand[];
  index: CatalogIndex;
  page: number;
  perPage: number;
  totalItems: number;
  totalPages: number;
  query: api.ListProductsOptions;
  isLoading: boolean;
  isLoadingMore: boolean;
  hasLoaded: boolean;
  indexStale: boolean;
  error: string | null;
  load(force?: boolean): Promise<void>;
  refresh(): Promise<void>;
  loadMore(): Promise<void>;
  setQuery(query: api.ListProductsOptions): Promise<void>;
  setPage(n: number): Promise<void>;
  find(term: string, options?: SearchOptions): ReturnType<typeof search>;
  suggest(term: string, n?: number): ReturnType<typeof search>["matches"];
  createProduct(input: api.ProductInput): Promise<ErpProduct>;
  updateProduct(id: string, changes: api.ProductInput): Promise<ErpProduct>;
  archiveProduct(id: string): Promise<void>;
  refreshIndex(): Promise<void>;
  /** Other terminals' writes, heard from the realtime stream, applied to the index. */
  applyIndexChanges(changes: readonly CatalogChange[]): void;
  /**
   * The caller now hears every change until it calls the answer: an index asked for while none
   * was heard may miss some, and is loaded again.
   */
  followIndex(): () => void;
  getProduct: typeof api.getProduct;
  createCategory(input: Parameters<typeof api.createCategory>[0]): Promise<ErpCategory>;
  createBrand(input: Parameters<typeof api.createBrand>[0]): Promise<ErpBrand>;
}

/** A missing collection (404) is an empty catalogue, not a failure. */
function errorText(error: unknown): string | null {
  if (statusOf(error) === 404) return null;
  const message = (error as { message?: unknown })?.message;
  return typeof message === "string" && message ? message : "catalog_load_failed";
}

let loading = false;

/** Builds what scans and the next change heard look records up by, before the index is used. */
function readied(index: CatalogIndex): CatalogIndex {
  lookupOf(index);
  readyForChanges(index);
  return index;
}

// Each index load in flight keeps the changes heard since it was asked for: its answer may be
// older than any of them, so they are applied to it when it lands, whichever load lands last.
const loadsInFlight = new Set<CatalogChange[]>();
let followers = 0;
// Changes went unheard since the last index was asked for (none was asked, or no one followed).
let unheard = true;
let indexAsked = false;

let asked = 0;
let landedLast = 0;

/**
 * Asks for the index; `landed` is the answer with the changes heard meanwhile, null when only
 * another load gives the right index, undefined when a load asked for later has landed first.
 */
function askIndex(): {
  answer: Promise<CatalogIndex>;
  landed: (index: CatalogIndex) => CatalogIndex | null | undefined;
} {
  const heard: CatalogChange[] = [];
  const order = ++asked;
  loadsInFlight.add(heard);
  indexAsked = true;
  unheard = followers === 0;
  const answer = api.loadCatalogIndex();
  answer.catch(() => loadsInFlight.delete(heard));
  return {
    answer,
    landed(index) {
      loadsInFlight.delete(heard);
      if (order < landedLast) return undefined;
      landedLast = order;
      return heard.length ? applyCatalogChanges(index, heard) : index;
    },
  };
}

export const useCatalogStore = create<CatalogState>()((set, get) => ({
  products: [],
  categories: [],
  brands: [],
  index: EMPTY_INDEX,
  page: 1,
  perPage: 50,
  totalItems: 0,
  totalPages: 0,
  query: {},
  isLoading: false,
  isLoadingMore: false,
  hasLoaded: false,
  indexStale: false,
  error: null,

  async load(force = false) {
    if (loading || (get().hasLoaded && !force)) return;
    loading = true;
    set({ isLoading: true, error: null });
    // The index is the largest answer: it is asked for with the rest, and taken only once the
    // categories and brands are in, as if asked for after them.
    const indexed = askIndex();
    indexed.answer.catch(() => undefined);
    try {
      const listed = get().refresh();
      try {
        const [categories, brands] = await Promise.all([api.listCategories(), api.listBrands()]);
        set({ categories, brands, hasLoaded: true });
      } catch (error) {
        set({ error: errorText(error), hasLoaded: true });
        await listed;
        return;
      }
      await listed;
      void indexed.answer.then(
        (answer) => {
          const index = indexed.landed(answer);
          if (index === undefined) return;
          if (!index) return void get().refreshIndex();
          set({ index: readied(index), indexStale: false });
        },
        () => set({ indexStale: true }),
      );
    } finally {
      loading = false;
      set({ isLoading: false });
    }
  },

  async refresh() {
    const { query, page, perPage } = get();
    try {
      const answer = await api.listProducts({ ...query, page, perPage });
      set({
        products: answer.items,
        totalItems: answer.totalItems,
        totalPages: answer.totalPages,
        page: answer.page,
      });
    } catch (error) {
      set({ products: [], totalItems: 0, totalPages: 0, error: errorText(error) });
    }
  },

  async loadMore() {
    const { isLoading, isLoadingMore, page, totalPages, query, perPage } = get();
    if (isLoading || isLoadingMore || page >= totalPages) return;
    set({ isLoadingMore: true });
    try {
      const answer = await api.listProducts({ ...query, page: page + 1, perPage });
      const held = new Set(get().products.map((p) => p.id));
      set({
        products: [...get().products, ...answer.items.filter((p) => !held.has(p.id))],
        page: answer.page,
        totalItems: answer.totalItems,
        totalPages: answer.totalPages,
      });
    } catch (error) {
      set({ error: errorText(error) });
    } finally {
      set({ isLoadingMore: false });
    }
  },

  async setQuery(query) {
    set({ query: { ...get().query, ...query }, page: 1 });
    await get().refresh();
  },

  async setPage(n) {
    set({ page: Math.max(1, n) });
    await get().refresh();
  },

  find: (term, options) => search(get().index, term, options),
  suggest: (term, n = 20) => search(get().index, term, { limit: n }).matches,

  async createProduct(input) {
    const product = await api.createProduct(input);
    await get().refresh();
    set({ indexStale: true });
    return product;
  },

  async updateProduct(id, changes) {
    const product = await api.updateProduct(id, changes);
    set({ products: get().products.map((p) => (p.id === id ? product : p)), indexStale: true });
    return product;
  },

  async archiveProduct(id) {
    await api.archiveProduct(id);
    set({ products: get().products.filter((p) => p.id !== id), indexStale: true });
    await get().refresh();
  },

  async refreshIndex() {
    const indexed = askIndex();
    let index: CatalogIndex | null | undefined;
    try {
      index = indexed.landed(await indexed.answer);
    } catch {
      // The old index keeps serving scans.
      return;
    }
    if (index === undefined) return;
    if (!index) return get().refreshIndex();
    set({ index: readied(index), indexStale: false });
  },

  applyIndexChanges(changes) {
    if (changes.length === 0 || !indexAsked) return;
    for (const heard of loadsInFlight) heard.push(...changes);
    const next = applyCatalogChanges(get().index, changes);
    // A change the index cannot take waits for the load in flight, else asks for one.
    if (!next) {
      if (loadsInFlight.size === 0) void get().refreshIndex();
      return;
    }
    if (next === get().index) return;
    set({ index: readied(next) });
  },

  followIndex() {
    followers++;
    if (unheard && indexAsked) void get().refreshIndex();
    let following = true;
    return () => {
      if (!following) return;
      following = false;
      if (--followers === 0) unheard = true;
    };
  },

  getProduct: api.getProduct,

  async createCategory(input) {
    const category = await api.createCategory(input);
    set({ categories: [...get().categories, category] });
    return category;
  },

  async createBrand(input) {
    const brand = await api.createBrand(input);
    set({ brands: [...get().brands, brand] });
    return brand;
  },
}));

/** Catalogue edits made outside the store (editor, workspace) tell the till to reload the index. */
export function markIndexStale(): void {
  useCatalogStore.setState({ indexStale: true });
}
