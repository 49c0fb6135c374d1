// The till's code lookup over the catalogue index: exact codes first, in a fixed order, then a
// ranked name search. The lookup maps are built once per loaded index, so a scan costs a few
// map reads however large the catalogue is.
import {
  isSellable,
  resolveSellPrice,
  type CatalogIndex,
  type ErpBarcode,
  type ErpProduct,
  type ErpVariant,
} from "./erpRecords";

export type MatchedOn = "barcode" | "variant_sku" | "product_sku" | "internal_code";
export type RankedOn = "short_name" | "name" | "tag" | "code";

export interface ExactHit {
  product: ErpProduct;
  variant: ErpVariant;
  barcode?: ErpBarcode;
  packQty: number;
  unitPrice: number;
  matchedOn: MatchedOn;
}

export interface RankedMatch {
  product: ErpProduct;
  rank: number;
  matchedOn: RankedOn;
}

export interface SearchResult {
  exact?: ExactHit;
  matches: RankedMatch[];
  viaExactCode: boolean;
}

export interface SearchOptions {
  sellableOnly?: boolean;
  limit?: number;
  includeCodes?: boolean;
}

const norm = (s: unknown) => (typeof s === "string" ? s.trim().toLowerCase() : "");

// Only the first record with a code is ever a candidate, so each code map keeps that one.
interface Lookup {
  barcodes: Map<string, ErpBarcode>;
  variantSkus: Map<string, ErpVariant>;
  productSkus: Map<string, ErpProduct>;
  internalCodes: Map<string, ErpProduct>;
  products: Map<string, ErpProduct>;
  variants: Map<string, ErpVariant>;
  variantsOf: Map<string, ErpVariant[]>;
  texts: { product: ErpProduct; short: string; name: string; tags: string[]; codes: string[] }[];
}

const lookups = new WeakMap<CatalogIndex, Lookup>();

function first<T>(map: Map<string, T>, key: string, value: T) {
  if (key && !map.has(key)) map.set(key, value);
}

function push<T>(map: Map<string, T[]>, key: string, value: T) {
  if (!key) return;
  const list = map.get(key);
  if (list) list.push(value);
  else map.set(key, [value]);
}

/** Builds the index's lookup maps now, so the first scan does not pay for them. */
export function lookupOf(index: CatalogIndex): Lookup {
  const cached = lookups.get(index);
  if (cached) return cached;
  const l: Lookup = {
    barcodes: new Map(),
    variantSkus: new Map(),
    productSkus: new Map(),
    internalCodes: new Map(),
    products: new Map(),
    variants: new Map(),
    variantsOf: new Map(),
    texts: [],
  };
  for (const b of index.barcodes) first(l.barcodes, norm(b.barcode), b);
  for (const v of index.variants) {
    first(l.variants, v.id, v);
    first(l.variantSkus, norm(v.sku), v);
    push(l.variantsOf, v.productId, v);
  }
  for (const p of index.products) {
    first(l.products, p.id, p);
    first(l.productSkus, norm(p.sku), p);
    first(l.internalCodes, norm(p.internalCode), p);
    l.texts.push({
      product: p,
      short: norm(p.shortName),
      name: norm(p.name),
      tags: p.tags.map(norm),
      codes: [norm(p.sku), norm(p.internalCode), norm(p.itemNumber)],
    });
  }
  lookups.set(index, l);
  return l;
}

function usable(
  product: ErpProduct | undefined,
  variant: ErpVariant | undefined,
  sellableOnly: boolean,
): product is ErpProduct {
  if (!product || !variant) return false;
  return !sellableOnly || (isSellable(product.status) && isSellable(variant.status));
}

function exactHit(l: Lookup, term: string, sellableOnly: boolean): ExactHit | undefined {
  // Only the first record with the code is a candidate; when it cannot be sold the next kind
  // of code is tried.
  const barcode = l.barcodes.get(term);
  if (barcode) {
    const variant = l.variants.get(barcode.variantId);
    const product = variant && l.products.get(variant.productId);
    if (usable(product, variant, sellableOnly)) {
      const price = resolveSellPrice(variant!, barcode);
      return { product, variant: variant!, barcode, ...pick(price), matchedOn: "barcode" };
    }
  }
  const bySku = l.variantSkus.get(term);
  if (bySku) {
    const product = l.products.get(bySku.productId);
    if (usable(product, bySku, sellableOnly))
      return {
        product,
        variant: bySku,
        ...pick(resolveSellPrice(bySku)),
        matchedOn: "variant_sku",
      };
  }
  for (const [map, matchedOn] of [
    [l.productSkus, "product_sku"],
    [l.internalCodes, "internal_code"],
  ] as const) {
    const product = map.get(term);
    if (!product || (sellableOnly && !isSellable(product.status))) continue;
    const owned = l.variantsOf.get(product.id) ?? [];
    const variant = sellableOnly ? owned.find((v) => isSellable(v.status)) : owned[0];
    if (variant) return { product, variant, ...pick(resolveSellPrice(variant)), matchedOn };
  }
  return undefined;
}

const pick = (p: { packQty: number; unitPrice: number }) => ({
  packQty: p.packQty,
  unitPrice: p.unitPrice,
});

function rankOf(
  entry: Lookup["texts"][number],
  term: string,
  includeCodes: boolean,
): [number, RankedOn] | null {
  if (entry.short.startsWith(term)) return [0, "short_name"];
  if (entry.short.includes(term)) return [1, "short_name"];
  if (entry.name.startsWith(term)) return [2, "name"];
  if (entry.name.includes(term)) return [3, "name"];
  if (entry.tags.some((tag) => tag.includes(term))) return [4, "tag"];
  if (includeCodes && entry.codes.some((c) => c.includes(term))) return [5, "code"];
  return null;
}

export function search(
  index: CatalogIndex,
  term: string,
  options: SearchOptions = {},
): SearchResult {
  const sellableOnly = options.sellableOnly ?? false;
  const limit = options.limit ?? 50;
  const t = norm(term);
  if (!t) return { matches: [], viaExactCode: false };
  const l = lookupOf(index);
  const exact = exactHit(l, t, sellableOnly);
  if (exact) return { exact, matches: [], viaExactCode: true };
  const matches: (RankedMatch & { key: string })[] = [];
  for (const entry of l.texts) {
    if (sellableOnly && !isSellable(entry.product.status)) continue;
    const rank = rankOf(entry, t, options.includeCodes ?? false);
    if (rank)
      matches.push({ product: entry.product, rank: rank[0], matchedOn: rank[1], key: entry.name });
  }
  const collator = new Intl.Collator();
  matches.sort((a, b) => a.rank - b.rank || collator.compare(a.key, b.key));
  const kept = limit > 0 ? matches.slice(0, limit) : matches;
  return {
    matches: kept.map(({ product, rank, matchedOn }) => ({ product, rank, matchedOn })),
    viaExactCode: false,
  };
}
