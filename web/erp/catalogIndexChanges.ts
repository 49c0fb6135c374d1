// Other terminals' catalogue writes, as the realtime stream tells them, applied to the till's
// index in place of reloading it: a sale on another till changes a variant's stock, which the
// index does not hold, so the index stays as it is; an edit replaces, adds or drops the records
// it names and relinks what pointed at them. The index built this way equals a fresh load.
import { text } from "../shell/recordFields";
import { indexRecordOf } from "./catalogApi";
import type { CatalogIndex, IndexBarcode, IndexProduct, IndexVariant } from "./erpRecords";

export const CATALOG_COLLECTIONS = ["erp_products", "erp_variants", "erp_barcodes"] as const;
export type CatalogCollection = (typeof CATALOG_COLLECTIONS)[number];

export interface CatalogChange {
  collection: CatalogCollection;
  action: string;
  record: Record<string, unknown>;
}

type Raw = Record<string, unknown>;
/** Each record's newest state in a run of changes; null once deleted. */
type Latest = Map<string, Raw | null>;

const positions = new WeakMap<readonly { id: string }[], Map<string, number>>();

/** Where each id sits in `list`, worked out once per list. */
function positionsOf(list: readonly { id: string }[]): Map<string, number> {
  let found = positions.get(list);
  if (!found) {
    found = new Map();
    for (let i = 0; i < list.length; i++) found.set(list[i].id, i);
    positions.set(list, found);
  }
  return found;
}

/** Readies a freshly loaded or changed index for the next change, as its lookup is readied. */
export function readyForChanges(index: CatalogIndex): void {
  positionsOf(index.products);
  positionsOf(index.variants);
  positionsOf(index.barcodes);
}

const sameList = (a: readonly string[], b: readonly string[]) =>
  a.length === b.length && a.every((x, i) => x === b[i]);

const sameProduct = (a: IndexProduct, b: IndexProduct) =>
  a.itemNumber === b.itemNumber &&
  a.name === b.name &&
  a.shortName === b.shortName &&
  a.sku === b.sku &&
  a.internalCode === b.internalCode &&
  a.type === b.type &&
  a.status === b.status &&
  sameList(a.tags, b.tags) &&
  sameList(a.images, b.images);

const sameVariant = (a: IndexVariant, b: IndexVariant) =>
  a.product === b.product &&
  a.name === b.name &&
  a.sku === b.sku &&
  a.price === b.price &&
  a.status === b.status &&
  a.image === b.image;

const sameBarcode = (a: IndexBarcode, b: IndexBarcode) =>
  a.variant === b.variant &&
  a.barcode === b.barcode &&
  a.packQty === b.packQty &&
  a.packPrice === b.packPrice;

/** The data server's name order: its texts compare by code point (UTF-8 bytes), not UTF-16. */
function byCodePoint(a: string, b: string): number {
  for (let i = 0, j = 0; i < a.length && j < b.length;) {
    const x = a.codePointAt(i)!;
    const y = b.codePointAt(j)!;
    if (x !== y) return x - y;
    i += x > 0xffff ? 2 : 1;
    j += y > 0xffff ? 2 : 1;
  }
  return a.length - b.length;
}

/**
 * Replaces, drops and adds `list`'s records as `latest` says: `make` builds a record from its
 * stored state (undefined when it names a record the index lacks), and `relink`, given when the
 * kind before changed, rebuilds a kept record whose link moved. `swapped` learns each old
 * record's successor (undefined when dropped), so the next kind relinks to it. Added records go
 * last, as the data server's stored order has them.
 */
function patch<T extends { id: string }>(
  list: T[],
  latest: Latest,
  make: (raw: Raw) => T | undefined,
  same: (a: T, b: T) => boolean,
  relink: ((kept: T) => T) | null,
  swapped: Map<T, T | undefined>,
): T[] | null {
  if (latest.size === 0 && !relink) return list;
  const at = positionsOf(list);
  let out: T[] | null = null;
  const added: T[] = [];
  let dropped = false;
  for (const [id, raw] of latest) {
    const i = at.get(id);
    if (raw === null) {
      if (i !== undefined) swapped.set(list[i], undefined);
      dropped ||= i !== undefined;
      continue;
    }
    const made = make(raw);
    if (!made) return null;
    if (i === undefined) added.push(made);
    else if (!same(list[i], made)) {
      (out ??= list.slice())[i] = made;
      swapped.set(list[i], made);
    }
  }
  if (relink)
    for (let i = 0; i < list.length; i++) {
      const old = list[i];
      if (swapped.has(old)) continue;
      const moved = relink(old);
      if (moved === old) continue;
      (out ??= list.slice())[i] = moved;
      swapped.set(old, moved);
    }
  if (!out && !dropped && added.length === 0) return list;
  let next = out ?? list.slice();
  if (dropped) next = next.filter((record) => !swapped.has(record));
  next.push(...added);
  return next;
}

/**
 * Rebuilds a record whose link (read by `linkOf`) points at a record `swapped` replaced or
 * dropped; null when nothing was swapped, so the records need no pass at all.
 */
function relinker<T, L extends object>(
  swapped: Map<L, L | undefined>,
  linkOf: (record: T) => L | undefined,
  relink: (record: T, to: L | undefined) => T,
): ((record: T) => T) | null {
  if (swapped.size === 0) return null;
  return (record) => {
    const link = linkOf(record);
    return link && swapped.has(link) ? relink(record, swapped.get(link)) : record;
  };
}

/** Each record's last state in `changes`, by kind. */
function latestOf(changes: readonly CatalogChange[]): Record<CatalogCollection, Latest> {
  const latest = {
    erp_products: new Map(),
    erp_variants: new Map(),
    erp_barcodes: new Map(),
  } as Record<CatalogCollection, Latest>;
  for (const { collection, action, record } of changes) {
    const id = text(record?.id);
    if (id) latest[collection]?.set(id, action === "delete" ? null : record);
  }
  return latest;
}

/**
 * Products with the changed ones in their place: the name order is the data server's (name,
 * then the order stored, which puts a new product after those of the same name). A product
 * renamed to a name others already bear has a place only the data server knows: null.
 */
function patchProducts(
  products: IndexProduct[],
  latest: Latest,
  swapped: Map<IndexProduct, IndexProduct | undefined>,
): IndexProduct[] | null {
  if (latest.size === 0) return products;
  const at = positionsOf(products);
  let out: IndexProduct[] | null = null;
  const placed: IndexProduct[] = [];
  let moved = false;
  for (const [id, raw] of latest) {
    const i = at.get(id);
    const made = raw ? indexRecordOf.product(raw) : undefined;
    if (i === undefined) {
      if (made) placed.push(made);
      continue;
    }
    const old = products[i];
    if (made && sameProduct(old, made)) continue;
    swapped.set(old, made);
    if (made && made.name === old.name) (out ??= products.slice())[i] = made;
    else {
      // Renamed or deleted: taken out, and a renamed one put back in its new place.
      moved = true;
      if (made) placed.push(made);
    }
  }
  if (!out && !moved && placed.length === 0) return products;
  let next = out ?? products.slice();
  if (moved) next = next.filter((product) => !swapped.has(product));
  for (const product of placed) {
    let low = 0;
    let high = next.length;
    while (low < high) {
      const mid = (low + high) >> 1;
      if (byCodePoint(next[mid].name, product.name) <= 0) low = mid + 1;
      else high = mid;
    }
    if (at.has(product.id) && low > 0 && next[low - 1].name === product.name) return null;
    next.splice(low, 0, product);
  }
  return next;
}

/**
 * `index` with `changes` applied in the order heard: the same index when none touches what it
 * holds, null when only a fresh load gives the right one (a record names one the index lacks, or
 * a product's place among those of its name is unknown).
 */
export function applyCatalogChanges(
  index: CatalogIndex,
  changes: readonly CatalogChange[],
): CatalogIndex | null {
  const latest = latestOf(changes);
  const productSwap = new Map<IndexProduct, IndexProduct | undefined>();
  const products = patchProducts(index.products, latest.erp_products, productSwap);
  if (!products) return null;

  let productById: Map<string, number> | null = null;
  const productOf = (id: string): IndexProduct | undefined => {
    productById ??= positionsOf(products);
    const i = productById.get(id);
    return i === undefined ? undefined : products[i];
  };
  const variantSwap = new Map<IndexVariant, IndexVariant | undefined>();
  const variants = patch(
    index.variants,
    latest.erp_variants,
    (raw) => {
      const product = productOf(text(raw.product_id));
      return product && indexRecordOf.variant(raw, product);
    },
    sameVariant,
    relinker(
      productSwap,
      (kept) => kept.product,
      (kept, product) => ({
        ...kept,
        product,
        productId: product?.id ?? "",
      }),
    ),
    variantSwap,
  );
  if (!variants) return null;

  let variantById: Map<string, number> | null = null;
  const variantOf = (id: string): IndexVariant | undefined => {
    variantById ??= positionsOf(variants);
    const i = variantById.get(id);
    return i === undefined ? undefined : variants[i];
  };
  const barcodes = patch(
    index.barcodes,
    latest.erp_barcodes,
    (raw) => {
      const variant = variantOf(text(raw.variant_id));
      return variant && indexRecordOf.barcode(raw, variant);
    },
    sameBarcode,
    relinker(
      variantSwap,
      (kept) => kept.variant,
      (kept, variant) => ({
        ...kept,
        variant,
        variantId: variant?.id ?? "",
      }),
    ),
    new Map(),
  );
  if (!barcodes) return null;

  if (products === index.products && variants === index.variants && barcodes === index.barcodes)
    return index;
  return { products, variants, barcodes };
}
