// The till's code lookup over the catalogue index: exact codes first, in a fixed order, then a
// ranked name search. The lookup maps are built once per loaded index, so a scan costs a few
// map reads however large the catalogue is.
import {
  isSellable,
  resolveSellPrice,
  type CatalogIndex,
  type IndexBarcode,
  type IndexProduct,
  type IndexVariant,
} from "./erpRecords";

export type MatchedOn = "barcode" | "variant_sku" | "product_sku" | "internal_code";
export type RankedOn = "short_name" | "name" | "tag" | "code";

export interface ExactHit {
  product: IndexProduct;
  variant: IndexVariant;
  barcode?: IndexBarcode;
  packQty: number;
  unitPrice: number;
  matchedOn: MatchedOn;
}

export interface RankedMatch {
  product: IndexProduct;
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
const NO_TAGS: readonly string[] = Object.freeze([]);

// Only the first record with a code is ever a candidate, so each code map keeps that one. A
// product code reaches the product's first variant, or its first sellable one when only those
// count, so those two are kept rather than every product's list of variants.
interface Lookup {
  barcodes: Map<string, IndexBarcode>;
  variantSkus: Map<string, IndexVariant>;
  productSkus: Map<string, IndexProduct>;
  internalCodes: Map<string, IndexProduct>;
  // Records by id, made on first need: a decoded index's links make them unneeded.
  byId?: { products: Map<string, IndexProduct>; variants: Map<string, IndexVariant> };
  index: CatalogIndex;
  firstVariant: Map<string, IndexVariant>;
  firstSellable: Map<string, IndexVariant>;
  // The name search's texts, one entry per product at the product's position.
  texts: {
    short: string[];
    name: string[];
    tags: (readonly string[])[];
    codes: [string[], string[], string[]];
  };
}

const lookups = new WeakMap<CatalogIndex, Lookup>();

// The lists are walked from their end and every record is set, so the first with a key is the one
// left: one map write per record rather than a read and a write.
function keep<T>(map: Map<string, T>, key: string, value: T) {
  if (key) map.set(key, value);
}

/** Builds the index's lookup maps now, so the first scan does not pay for them. */
export function lookupOf(index: CatalogIndex): Lookup {
  const cached = lookups.get(index);
  if (cached) return cached;
  const { products, variants, barcodes } = index;
  const n = products.length;
  const l: Lookup = {
    barcodes: new Map(),
    variantSkus: new Map(),
    productSkus: new Map(),
    internalCodes: new Map(),
    index,
    firstVariant: new Map(),
    firstSellable: new Map(),
    texts: {
      short: new Array<string>(n),
      name: new Array<string>(n),
      tags: new Array<readonly string[]>(n),
      codes: [new Array<string>(n), new Array<string>(n), new Array<string>(n)],
    },
  };
  for (let i = barcodes.length - 1; i >= 0; i--)
    keep(l.barcodes, norm(barcodes[i].barcode), barcodes[i]);
  for (let i = variants.length - 1; i >= 0; i--) {
    const v = variants[i];
    keep(l.variantSkus, norm(v.sku), v);
    keep(l.firstVariant, v.productId, v);
    if (isSellable(v.status)) keep(l.firstSellable, v.productId, v);
  }
  const { texts } = l;
  for (let i = n - 1; i >= 0; i--) {
    const p = products[i];
    const sku = norm(p.sku);
    const internal = norm(p.internalCode);
    keep(l.productSkus, sku, p);
    keep(l.internalCodes, internal, p);
    texts.short[i] = norm(p.shortName);
    texts.name[i] = norm(p.name);
    texts.tags[i] = p.tags.length ? p.tags.map(norm) : NO_TAGS;
    texts.codes[0][i] = sku;
    texts.codes[1][i] = internal;
    texts.codes[2][i] = norm(p.itemNumber);
  }
  lookups.set(index, l);
  return l;
}

function byId(l: Lookup) {
  if (!l.byId) {
    const products = new Map<string, IndexProduct>();
    const variants = new Map<string, IndexVariant>();
    const index = l.index;
    for (let i = index.products.length - 1; i >= 0; i--)
      keep(products, index.products[i].id, index.products[i]);
    for (let i = index.variants.length - 1; i >= 0; i--)
      keep(variants, index.variants[i].id, index.variants[i]);
    l.byId = { products, variants };
  }
  return l.byId;
}

// An empty id names no record.
const variantOf = (l: Lookup, b: IndexBarcode) =>
  b.variant ?? (b.variantId ? byId(l).variants.get(b.variantId) : undefined);
const productOf = (l: Lookup, v: IndexVariant) =>
  v.product ?? (v.productId ? byId(l).products.get(v.productId) : undefined);

function usable(
  product: IndexProduct | undefined,
  variant: IndexVariant | undefined,
  sellableOnly: boolean,
): product is IndexProduct {
  if (!product || !variant) return false;
  return !sellableOnly || (isSellable(product.status) && isSellable(variant.status));
}

function exactHit(l: Lookup, term: string, sellableOnly: boolean): ExactHit | undefined {
  // Only the first record with the code is a candidate; when it cannot be sold the next kind
  // of code is tried.
  const barcode = l.barcodes.get(term);
  if (barcode) {
    const variant = variantOf(l, barcode);
    const product = variant && productOf(l, variant);
    if (usable(product, variant, sellableOnly)) {
      const price = resolveSellPrice(variant!, barcode);
      return { product, variant: variant!, barcode, ...pick(price), matchedOn: "barcode" };
    }
  }
  const bySku = l.variantSkus.get(term);
  if (bySku) {
    const product = productOf(l, bySku);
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
    const variant = (sellableOnly ? l.firstSellable : l.firstVariant).get(product.id);
    if (variant) return { product, variant, ...pick(resolveSellPrice(variant)), matchedOn };
  }
  return undefined;
}

const pick = (p: { packQty: number; unitPrice: number }) => ({
  packQty: p.packQty,
  unitPrice: p.unitPrice,
});

function rankOf(
  texts: Lookup["texts"],
  i: number,
  term: string,
  includeCodes: boolean,
): [number, RankedOn] | null {
  const short = texts.short[i];
  if (short.startsWith(term)) return [0, "short_name"];
  if (short.includes(term)) return [1, "short_name"];
  const name = texts.name[i];
  if (name.startsWith(term)) return [2, "name"];
  if (name.includes(term)) return [3, "name"];
  if (texts.tags[i].some((tag) => tag.includes(term))) return [4, "tag"];
  if (includeCodes && texts.codes.some((c) => c[i].includes(term))) return [5, "code"];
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
  const { products } = index;
  for (let i = 0; i < products.length; i++) {
    const product = products[i];
    if (sellableOnly && !isSellable(product.status)) continue;
    const rank = rankOf(l.texts, i, t, options.includeCodes ?? false);
    if (rank) matches.push({ product, rank: rank[0], matchedOn: rank[1], key: l.texts.name[i] });
  }
  const collator = new Intl.Collator();
  matches.sort((a, b) => a.rank - b.rank || collator.compare(a.key, b.key));
  const kept = limit > 0 ? matches.slice(0, limit) : matches;
  return {
    matches: kept.map(({ product, rank, matchedOn }) => ({ product, rank, matchedOn })),
    viaExactCode: false,
  };
}
