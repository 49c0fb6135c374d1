// The workspace's calls to the data server, in one object so a test can stand in for the route.
import { num, statusOf, text } from "../../shell/recordFields";
import { pb } from "../../shell/pb";
import * as catalog from "../catalogApi";
import { toProduct } from "../erpRecords";
import { CHIPS, type Row } from "./workspaceModel";

export const PAGE_ROUTE = "/api/erp/catalog/page";
export const FACETS_ROUTE = "/api/erp/catalog/facets";

export interface PageAnswer {
  rows: Row[];
  total: number | null;
  page: number;
  perPage: number;
}

export interface FacetsAnswer {
  chips: Record<string, number>;
  summary: Record<string, number>;
}

export function rowOf(raw: Record<string, unknown>): Row {
  return {
    product: toProduct(raw),
    rollup: {
      productId: text(raw.id),
      variantCount: num(raw.variantCount),
      barcodeCount: num(raw.barcodeCount),
      totalStock: num(raw.totalStock),
      minPrice: num(raw.minPrice),
      maxPrice: num(raw.maxPrice),
      stockValue: num(raw.stockValue),
      avgUnitCost: num(raw.avgUnitCost),
      outOfStockVariants: num(raw.outOfStockVariants),
      lowStockVariants: num(raw.lowStockVariants),
      updated: text(raw.updated),
      unit: text(raw.unit),
      unitMixed: raw.unitMixed === true,
    },
  };
}

const send = (path: string, body: object) =>
  pb.send(path, { method: "POST", body, requestKey: null }) as Promise<Record<string, unknown>>;

const numbers = (value: unknown, keys: readonly string[]) => {
  const source = (value && typeof value === "object" ? value : {}) as Record<string, unknown>;
  return Object.fromEntries(keys.map((k) => [k, num(source[k])]));
};

export const workspaceApi = {
  async page(body: Record<string, unknown>): Promise<PageAnswer> {
    const answer = await send(PAGE_ROUTE, body);
    const rows = Array.isArray(answer.rows) ? (answer.rows as Record<string, unknown>[]) : [];
    return {
      rows: rows.map(rowOf),
      total: typeof answer.total === "number" ? answer.total : null,
      page: typeof answer.page === "number" ? answer.page : num(body.page),
      perPage: typeof answer.perPage === "number" ? answer.perPage : num(body.perPage),
    };
  },
  async rows(ids: string[]): Promise<Row[]> {
    const answer = await send(PAGE_ROUTE, { ids });
    return (Array.isArray(answer.rows) ? (answer.rows as Record<string, unknown>[]) : []).map(
      rowOf,
    );
  },
  async facets(body: Record<string, unknown>): Promise<FacetsAnswer & { unavailable: boolean }> {
    const answer = await send(FACETS_ROUTE, body);
    return {
      chips: numbers(answer.chips, CHIPS),
      summary: numbers(answer.summary, [
        "totalProducts",
        "activeProducts",
        "variantCount",
        "inventoryValue",
        "lowStockCount",
        "outOfStockCount",
      ]),
      unavailable: answer.metricsUnavailable === true,
    };
  },
  /** The plain list, for a data server without the catalogue route: by name, no figures. */
  async fallback(options: catalog.ListProductsOptions): Promise<PageAnswer> {
    const answer = await catalog.listProducts(options);
    return {
      rows: answer.items.map((product) => ({ product })),
      total: answer.totalItems,
      page: answer.page,
      perPage: answer.perPage,
    };
  },
  async readPref(userId: string, key: string): Promise<{ id: string; value: unknown } | null> {
    try {
      const r = await pb
        .collection("erp_user_prefs")
        .getFirstListItem(pb.filter("user_id = {:u} && key = {:k}", { u: userId, k: key }), {
          requestKey: null,
        });
      return { id: r.id, value: r.value };
    } catch (error) {
      if (statusOf(error) === 404) return null;
      throw error;
    }
  },
  /** Update the member's record for the key, else create it; a lost race updates the winner's. */
  async writePref(userId: string, key: string, value: unknown): Promise<void> {
    const prefs = pb.collection("erp_user_prefs");
    const existing = await workspaceApi.readPref(userId, key);
    if (existing) {
      await prefs.update(existing.id, { value });
      return;
    }
    try {
      await prefs.create({ user_id: userId, key, value });
    } catch {
      const again = await workspaceApi.readPref(userId, key);
      if (again) await prefs.update(again.id, { value });
    }
  },
  categories: catalog.listCategories,
  brands: catalog.listBrands,
  getProduct: catalog.getProduct,
  createProduct: catalog.createProduct,
  updateProduct: catalog.updateProduct,
};
