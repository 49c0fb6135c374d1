import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import * as api from "./catalogApi";
import { EMPTY_INDEX, type CatalogIndex } from "./erpRecords";
import { useCatalogStore } from "./useCatalogStore";

vi.mock("./catalogApi", async (original) => ({
  ...(await original<typeof import("./catalogApi")>()),
  listProducts: vi.fn(),
  listCategories: vi.fn(),
  listBrands: vi.fn(),
  loadCatalogIndex: vi.fn(),
}));

const page = { items: [], page: 1, perPage: 50, totalItems: 0, totalPages: 0 };
const loaded: CatalogIndex = { products: [], variants: [], barcodes: [] };
const settle = () => new Promise((r) => setTimeout(r, 0));

beforeEach(() => {
  useCatalogStore.setState({ hasLoaded: false, index: EMPTY_INDEX, indexStale: false });
  vi.mocked(api.listBrands).mockResolvedValue([]);
  vi.mocked(api.loadCatalogIndex).mockResolvedValue(loaded);
});
afterEach(() => vi.clearAllMocks());

describe("loading the catalogue store", () => {
  it("asks for the index with the list, and takes it once the list is in", async () => {
    let answerList!: (p: typeof page) => void;
    vi.mocked(api.listProducts).mockReturnValue(new Promise((r) => (answerList = r)));
    vi.mocked(api.listCategories).mockResolvedValue([]);
    const done = useCatalogStore.getState().load();
    expect(api.loadCatalogIndex).toHaveBeenCalledTimes(1);
    await settle();
    expect(useCatalogStore.getState().index).toBe(EMPTY_INDEX);
    answerList(page);
    await done;
    await settle();
    expect(useCatalogStore.getState().index).toBe(loaded);
  });

  it("keeps the old index when the categories fail, and marks a failed index stale", async () => {
    vi.mocked(api.listProducts).mockResolvedValue(page);
    vi.mocked(api.listCategories).mockRejectedValue(new Error("down"));
    await useCatalogStore.getState().load();
    await settle();
    expect(useCatalogStore.getState()).toMatchObject({ index: EMPTY_INDEX, error: "down" });

    vi.mocked(api.listCategories).mockResolvedValue([]);
    vi.mocked(api.loadCatalogIndex).mockRejectedValue(new Error("lost"));
    await useCatalogStore.getState().load(true);
    await settle();
    expect(useCatalogStore.getState()).toMatchObject({ index: EMPTY_INDEX, indexStale: true });
  });
});
