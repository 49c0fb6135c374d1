// How long a scan takes at the retail till over a large catalogue: 50,000 products, 75,000
// variants, 100,000 barcodes in the catalogue index. Prints the median and p95 of `submitTerm`
// for barcodes (the lookup maps, built once when the index loads, are timed apart) and of a
// name-only search. Run with `npm run bench` (see vitest.bench.config.ts); not part of the suite.
import { performance } from "node:perf_hooks";
import { describe, expect, it } from "vitest";
import type { CatalogIndex } from "../../erp/erpRecords";
import { lookupOf, search } from "../../erp/search";
import { useRetailTillStore } from "../../erp/till/useRetailTillStore";
import { useCatalogStore } from "../../erp/useCatalogStore";

const PRODUCTS = 50_000;
const VARIANTS = 75_000;
const BARCODES = 100_000;
const RUNS = 2_000;

function catalogue(): CatalogIndex {
  const products = Array.from({ length: PRODUCTS }, (_, i) => ({
    id: `p${i}`,
    itemNumber: String(i + 1),
    name: `Product ${i} ${["shoe", "sock", "hat", "coat"][i % 4]}`,
    sku: `SKU-${i}`,
    type: "stock",
    status: "active",
    tags: [],
    images: [],
  }));
  const variants = Array.from({ length: VARIANTS }, (_, i) => ({
    id: `v${i}`,
    productId: `p${i % PRODUCTS}`,
    name: "",
    sku: `VSKU-${i}`,
    attributes: null,
    price: 1 + (i % 50),
    cost: 0,
    avgCost: 0,
    stock: 10,
    reorderPoint: 0,
    status: "active",
    unit: "pcs",
  }));
  const barcodes = Array.from({ length: BARCODES }, (_, i) => ({
    id: `b${i}`,
    barcode: String(4_000_000_000_000 + i),
    variantId: `v${i % VARIANTS}`,
    packQty: 1,
    packPrice: 0,
    label: "",
    barcodeType: "EAN13",
  }));
  return { products, variants, barcodes };
}

const percentile = (sorted: number[], p: number) => sorted[Math.floor((sorted.length - 1) * p)];

describe("retail scan speed", () => {
  it("resolves barcodes and names over 50,000 products", () => {
    const index = catalogue();
    useCatalogStore.setState({ index });
    const till = useRetailTillStore.getState();
    const first = performance.now();
    lookupOf(index);
    const build = performance.now() - first;
    const times: number[] = [];
    for (let i = 0; i < RUNS; i++) {
      till.clear();
      const code = String(4_000_000_000_000 + ((i * 7919) % BARCODES));
      const start = performance.now();
      const outcome = till.submitTerm(code);
      times.push(performance.now() - start);
      expect(outcome.kind).toBe("added");
    }
    const names: number[] = [];
    for (let i = 0; i < 50; i++) {
      const start = performance.now();
      search(index, "shoe", { sellableOnly: true, limit: 20 });
      names.push(performance.now() - start);
    }
    times.sort((a, b) => a - b);
    names.sort((a, b) => a - b);
    console.log(
      `[bench] erp scan: first ${build.toFixed(1)} ms (maps), barcode p50 ${percentile(times, 0.5).toFixed(3)} ms ` +
        `p95 ${percentile(times, 0.95).toFixed(3)} ms; name search p50 ${percentile(names, 0.5).toFixed(1)} ms`,
    );
  });
});
