import { beforeEach, describe, expect, it, vi } from "vitest";
import { ClientResponseError } from "pocketbase";
import type { StockMovement } from "./inventoryRecords";

const api = vi.hoisted(() => ({
  ingredients: vi.fn(),
  suppliers: vi.fn(),
  movements: vi.fn(),
  onMovement: null as null | ((action: string, record: unknown) => void),
}));
vi.mock("./inventoryApi", () => ({
  ingredientsApi: { getAll: api.ingredients, subscribe: async () => () => {} },
  suppliersApi: { getAll: api.suppliers, subscribe: async () => () => {} },
  stockMovementsApi: {
    getByRange: api.movements,
    subscribe: async (cb: (action: string, record: unknown) => void) => {
      api.onMovement = cb;
      return () => {};
    },
  },
}));

const { useInventoryStore } = await import("./useInventoryStore");
const movement = (id: string) => ({ id, type: "waste", direction: "out" }) as StockMovement;

beforeEach(() => {
  useInventoryStore.setState({ ingredients: [], suppliers: [], movements: [], hasLoaded: false });
});

describe("the inventory store", () => {
  it("keeps the newest 500 of 600 realtime movements, newest first", async () => {
    await useInventoryStore.getState().subscribe();
    for (let i = 0; i < 600; i++) api.onMovement!("create", movement(`m${i}`));
    const kept = useInventoryStore.getState().movements;
    expect([kept.length, kept[0].id, kept[499].id]).toEqual([500, "m599", "m100"]);
  });

  it("counts a 404 load as loaded and empty", async () => {
    const missing = new ClientResponseError({ status: 404, response: {} });
    api.ingredients.mockRejectedValue(missing);
    api.suppliers.mockResolvedValue([]);
    api.movements.mockResolvedValue([]);
    useInventoryStore.setState({ ingredients: [{ id: "x" } as never] });
    await useInventoryStore.getState().fetchAll(true);
    expect(useInventoryStore.getState()).toMatchObject({
      hasLoaded: true,
      ingredients: [],
      isLoading: false,
    });
  });
});
