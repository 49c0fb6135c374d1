import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { tellRealtimeReconnect } from "../../shell/sync/realtimeReconnect";
import * as api from "../catalogApi";
import { decodeCatalogIndex } from "../catalogApi";
import { EMPTY_INDEX } from "../erpRecords";
import { search } from "../search";
import { storedIndexAnswer, type StoredCatalogue } from "../testing/catalog";
import { useCatalogStore } from "../useCatalogStore";
import {
  followRetailCatalog,
  openRetailCatalog,
  RETAIL_CATALOG_DELAY_MS,
  RETAIL_CATALOG_IMPORT_CHANGES,
  type SubscribeChanges,
} from "./catalogLive";

vi.mock("../catalogApi", async (original) => ({
  ...(await original<typeof import("../catalogApi")>()),
  listProducts: vi.fn(async () => ({
    items: [],
    page: 1,
    perPage: 50,
    totalItems: 0,
    totalPages: 0,
  })),
  listCategories: vi.fn(async () => []),
  listBrands: vi.fn(async () => []),
  loadCatalogIndex: vi.fn(),
}));

type Raw = Record<string, unknown>;
type Listener = Parameters<SubscribeChanges>[1];

/** The data server's catalogue: its index answer and the events its writes send. */
function catalogue() {
  const stored: StoredCatalogue = {
    erp_products: [{ id: "pS", item_number: "1", name: "Sock", status: "active" }],
    erp_variants: [
      { id: "vS", product_id: "pS", name: "Default", price: 2, status: "active", stock: 9 },
    ],
    erp_barcodes: [{ id: "bS", barcode: "111", variant_id: "vS", pack_qty: 1, pack_price: 0 }],
  };
  const listeners = new Map<string, Listener>();
  const subscribe: SubscribeChanges = async (name, onChange) => {
    listeners.set(name, onChange);
    return () => listeners.delete(name);
  };
  const index = () => decodeCatalogIndex(structuredClone(storedIndexAnswer(stored)));
  return {
    listeners,
    subscribe,
    index,
    /** Writes a variant's fields and tells the subscribers, as the data server does. */
    writeVariant(fields: Raw, tell = true) {
      const at = stored.erp_variants.findIndex((v) => v.id === fields.id);
      const record = (stored.erp_variants[at] = { ...stored.erp_variants[at], ...fields });
      if (tell) listeners.get("erp_variants")?.({ action: "update", record: { ...record } });
    },
  };
}

const loads = () => vi.mocked(api.loadCatalogIndex).mock.calls.length;
const priceOf = (code: string) =>
  search(useCatalogStore.getState().index, code, { sellableOnly: true }).exact?.unitPrice;
const settled = () => vi.advanceTimersByTimeAsync(RETAIL_CATALOG_DELAY_MS + 50);

let server: ReturnType<typeof catalogue>;
let stops: (() => void)[] = [];

beforeEach(() => {
  vi.useFakeTimers();
  server = catalogue();
  vi.mocked(api.loadCatalogIndex).mockImplementation(async () => server.index());
  useCatalogStore.setState({ hasLoaded: false, index: EMPTY_INDEX, indexStale: false });
});
afterEach(() => {
  stops.forEach((stop) => stop());
  stops = [];
  vi.clearAllMocks();
  vi.useRealTimers();
});

/** A till following the catalogue with its index loaded, as the till screen opens it. */
async function openTill() {
  stops.push(openRetailCatalog(server.subscribe));
  await vi.waitFor(() => expect(priceOf("111")).toBeDefined());
  vi.mocked(api.loadCatalogIndex).mockClear();
}

describe("a till following the catalogue", () => {
  it("opens its streams before it asks for the index, so no change is missed between them", async () => {
    let open!: () => void;
    const opened = new Promise<void>((r) => (open = r));
    stops.push(
      openRetailCatalog(async (name, onChange) => {
        await opened;
        return server.subscribe(name, onChange);
      }),
    );
    await vi.advanceTimersByTimeAsync(100);
    expect(loads()).toBe(0);
    open();
    await vi.waitFor(() => expect(loads()).toBe(1));
  });

  it("takes another till's sale from its event alone: no request, the same index", async () => {
    await openTill();
    const index = useCatalogStore.getState().index;
    server.writeVariant({ id: "vS", stock: 8 });
    await settled();
    expect(loads()).toBe(0);
    expect(useCatalogStore.getState().index).toBe(index);
  });

  it("applies a price changed elsewhere without reading the index again", async () => {
    await openTill();
    server.writeVariant({ id: "vS", price: 2.5 });
    await settled();
    expect(loads()).toBe(0);
    expect(priceOf("111")).toBe(2.5);
    expect(useCatalogStore.getState().index).toEqual(server.index());
  });

  it("reads the whole index again after a reconnect and after an import's burst", async () => {
    await openTill();
    server.writeVariant({ id: "vS", price: 3 }, false);
    tellRealtimeReconnect();
    await settled();
    expect(loads()).toBe(1);
    expect(priceOf("111")).toBe(3);

    for (let n = 0; n <= RETAIL_CATALOG_IMPORT_CHANGES; n++)
      server.writeVariant({ id: "vS", stock: n });
    await settled();
    expect(loads()).toBe(2);
  });

  it("applies what it heard during a load to that load's older answer", async () => {
    await openTill();
    const older = server.index();
    let answer!: (index: typeof older) => void;
    vi.mocked(api.loadCatalogIndex).mockReturnValueOnce(new Promise((r) => (answer = r)));
    const reload = useCatalogStore.getState().refreshIndex();
    server.writeVariant({ id: "vS", price: 4 });
    await settled();
    answer(older);
    await reload;
    expect(priceOf("111")).toBe(4);
  });

  it("keeps a newer load's index when an older load lands after it", async () => {
    await openTill();
    const older = server.index();
    let answerOlder!: (index: typeof older) => void;
    vi.mocked(api.loadCatalogIndex).mockReturnValueOnce(new Promise((r) => (answerOlder = r)));
    const first = useCatalogStore.getState().refreshIndex();
    server.writeVariant({ id: "vS", price: 6 }, false);
    await useCatalogStore.getState().refreshIndex();
    expect(priceOf("111")).toBe(6);
    answerOlder(older);
    await first;
    expect(priceOf("111")).toBe(6);
  });

  it("reads the index again when it comes back to an index loaded while no one listened", async () => {
    await openTill();
    stops.pop()!();
    server.writeVariant({ id: "vS", price: 5 });
    stops.push(await followRetailCatalog(server.subscribe));
    await vi.waitFor(() => expect(priceOf("111")).toBe(5));
    expect(loads()).toBe(1);
  });
});
