// How long a scan takes at the retail till over a large catalogue: 50,000 products, 75,000
// variants, 100,000 barcodes in the catalogue index. Prints the median and p95 of `submitTerm`
// for barcodes (the lookup maps, built once when the index loads, are timed apart) and of a
// name-only search, and the page's share of the index load: the route's answer text parsed,
// decoded and made into the lookup maps. Run with `npm run bench` (see vitest.bench.config.ts);
// not part of the suite.
import { performance } from "node:perf_hooks";
import { describe, expect, it } from "vitest";
import { decodeCatalogIndex, INDEX_FIELDS } from "../../erp/catalogApi";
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

/** The index route's answer over the same catalogue, as text. */
function answerText(): string {
  const id = (prefix: string, n: number) => prefix + String(n).padStart(14, "0");
  const kind = (fields: readonly string[], count: number, row: (n: number) => unknown[]) => ({
    fields,
    values: Array.from({ length: count }, (_, n) => row(n)).flat(1),
  });
  return JSON.stringify({
    products: kind(INDEX_FIELDS.products, PRODUCTS, (n) => [
      id("p", n),
      String(n + 1),
      `Product ${n}`,
      "",
      `SKU-${n}`,
      "",
      "stock",
      "active",
      null,
      [],
    ]),
    variants: kind(INDEX_FIELDS.variants, VARIANTS, (n) => [
      id("v", n),
      n % PRODUCTS,
      "Default",
      `VSKU-${n}`,
      1 + (n % 50),
      "active",
      "",
    ]),
    barcodes: kind(INDEX_FIELDS.barcodes, BARCODES, (n) => [
      id("b", n),
      String(4_000_000_000_000 + n),
      n % VARIANTS,
      1,
      0,
    ]),
  });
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

  it("turns the index answer into usable lookup maps", () => {
    const text = answerText();
    const runs: number[][] = [];
    for (let r = 0; r < 5; r++) {
      const start = performance.now();
      const answer = JSON.parse(text);
      const parsed = performance.now();
      const index = decodeCatalogIndex(answer);
      const decoded = performance.now();
      lookupOf(index);
      runs.push([parsed - start, decoded - parsed, performance.now() - decoded]);
      expect(index.barcodes[BARCODES - 1].variantId).toBe(
        index.variants[(BARCODES - 1) % VARIANTS].id,
      );
    }
    const total = runs.map((r) => r[0] + r[1] + r[2]).sort((a, b) => a - b);
    const median = (i: number) => runs.map((r) => r[i]).sort((a, b) => a - b)[2];
    console.log(
      `[bench] erp index answer (${(text.length / 1e6).toFixed(1)} MB) to lookup maps, 5 runs: ` +
        `median ${total[2].toFixed(0)} ms (parse ${median(0).toFixed(0)}, decode ${median(1).toFixed(0)}, ` +
        `maps ${median(2).toFixed(0)})`,
    );
  });
});
