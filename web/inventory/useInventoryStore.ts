// The ingredients, suppliers and a range's movements every stock screen shares, kept current by
// realtime. Stock operations write movements or call the routes; the new stock is read back.
import { create } from "zustand";
import { statusOf } from "../shell/recordFields";
import { defaultDateRange } from "../format/dateRanges";
import { ingredientsApi, stockMovementsApi, suppliersApi, type Change } from "./inventoryApi";
import type {
  Ingredient,
  IngredientInput,
  StockMovement,
  Supplier,
  SupplierInput,
} from "./inventoryRecords";

export const MOVEMENTS_KEPT = 500;
export const REREAD_MS = 400;

export interface NewIngredient extends IngredientInput {
  name: string;
  openingStock?: number;
  openingCost?: number;
}

export interface ImportRow {
  name: string;
  unit?: string;
  category?: string;
  minStock?: number;
  openingStock?: number;
  openingCost?: number;
}

export interface InventoryState {
  ingredients: Ingredient[];
  suppliers: Supplier[];
  movements: StockMovement[];
  range: { from: string; to: string };
  isLoading: boolean;
  hasLoaded: boolean;
  fetchAll(force?: boolean): Promise<void>;
  setRange(from: string, to: string): Promise<void>;
  subscribe(): Promise<() => void>;
  refreshIngredient(id: string): Promise<void>;
  addIngredient(input: NewIngredient): Promise<Ingredient>;
  updateIngredient(id: string, changes: IngredientInput): Promise<void>;
  deleteIngredient(id: string): Promise<void>;
  bulkImportIngredients(rows: readonly ImportRow[]): Promise<number>;
  addSupplier(input: SupplierInput): Promise<Supplier>;
  updateSupplier(id: string, changes: SupplierInput): Promise<void>;
  deleteSupplier(id: string): Promise<void>;
  recordWaste(ingredientId: string, qty: number, reason: string, note?: string): Promise<void>;
  adjustStock(ingredientId: string, target: number, reason: string): Promise<void>;
}

/** The entry with the same id replaced in place, else appended. */
export function putInto<T extends { id: string }>(list: readonly T[], item: T): T[] {
  const at = list.findIndex((x) => x.id === item.id);
  return at < 0 ? [...list, item] : list.map((x, i) => (i === at ? item : x));
}

/** A movement event: new ones go first, and the list keeps its newest 500. */
export function applyMovementEvent(
  list: readonly StockMovement[],
  action: Change,
  record: StockMovement,
): StockMovement[] {
  if (action === "delete") return list.filter((m) => m.id !== record.id);
  if (list.some((m) => m.id === record.id)) return putInto(list, record);
  return [record, ...list].slice(0, MOVEMENTS_KEPT);
}

function initialRange() {
  const r = defaultDateRange();
  return { from: r.from.toISOString(), to: r.to.toISOString() };
}

let loading = false;

export const useInventoryStore = create<InventoryState>()((set, get) => {
  const later = (id: string) => setTimeout(() => void get().refreshIngredient(id), REREAD_MS);
  return {
    ingredients: [],
    suppliers: [],
    movements: [],
    range: initialRange(),
    isLoading: false,
    hasLoaded: false,

    async fetchAll(force = false) {
      if (loading || (get().hasLoaded && !force)) return;
      loading = true;
      set({ isLoading: true });
      try {
        const { from, to } = get().range;
        const [ingredients, suppliers, movements] = await Promise.all([
          ingredientsApi.getAll(),
          suppliersApi.getAll(),
          stockMovementsApi.getByRange(from, to),
        ]);
        set({ ingredients, suppliers, movements, hasLoaded: true });
      } catch (error) {
        if (statusOf(error) === 404)
          set({ ingredients: [], suppliers: [], movements: [], hasLoaded: true });
        else console.error("[InventoryStore] fetchAll failed:", error);
      } finally {
        loading = false;
        set({ isLoading: false });
      }
    },

    async setRange(from, to) {
      set({ range: { from, to } });
      try {
        const movements = await stockMovementsApi.getByRange(from, to);
        if (get().range.from === from && get().range.to === to) set({ movements });
      } catch (error) {
        if (statusOf(error) === 404) set({ movements: [] });
        else console.error("[InventoryStore] setRange reload failed:", error);
      }
    },

    async subscribe() {
      const closers: (() => void)[] = [];
      try {
        closers.push(
          await ingredientsApi.subscribe((action, record) =>
            set((s) => ({
              ingredients:
                action === "delete"
                  ? s.ingredients.filter((i) => i.id !== record.id)
                  : putInto(s.ingredients, record),
            })),
          ),
        );
        closers.push(
          await suppliersApi.subscribe((action, record) =>
            set((s) => ({
              suppliers:
                action === "delete"
                  ? s.suppliers.filter((i) => i.id !== record.id)
                  : putInto(s.suppliers, record),
            })),
          ),
        );
        closers.push(
          await stockMovementsApi.subscribe((action, record) =>
            set((s) => ({ movements: applyMovementEvent(s.movements, action, record) })),
          ),
        );
      } catch (error) {
        console.error("[InventoryStore] subscribe failed (missing collections?):", error);
      }
      return () => closers.forEach((close) => close());
    },

    async refreshIngredient(id) {
      try {
        const fresh = await ingredientsApi.getById(id);
        set((s) => ({ ingredients: putInto(s.ingredients, fresh) }));
      } catch {
        // The realtime update brings it as well.
      }
    },

    async addIngredient({ openingStock, openingCost, ...input }) {
      const created = await ingredientsApi.create({
        ...input,
        stock: 0,
        cost: 0,
        isActive: input.isActive ?? true,
      });
      set((s) => ({ ingredients: putInto(s.ingredients, created) }));
      if (openingStock) {
        const cost = openingCost ?? 0;
        await stockMovementsApi.create({
          ingredientId: created.id,
          type: "adjustment",
          direction: openingStock > 0 ? "in" : "out",
          qty: Math.abs(openingStock),
          unitCost: cost,
          value: Math.abs(openingStock) * cost,
          refType: "opening",
          reason: "opening_stock",
        });
        later(created.id);
      }
      return created;
    },

    async updateIngredient(id, changes) {
      const { stock: _stock, cost: _cost, ...rest } = changes;
      const updated = await ingredientsApi.update(id, rest);
      set((s) => ({ ingredients: putInto(s.ingredients, updated) }));
    },

    async deleteIngredient(id) {
      await ingredientsApi.delete(id);
      set((s) => ({ ingredients: s.ingredients.filter((i) => i.id !== id) }));
    },

    async bulkImportIngredients(rows) {
      let created = 0;
      for (const row of rows) {
        const name = row.name.trim();
        if (!name) continue;
        try {
          await get().addIngredient({
            name,
            unit: row.unit ?? "",
            category: row.category ?? "",
            minStock: row.minStock ?? 0,
            openingStock: row.openingStock ?? 0,
            openingCost: row.openingCost ?? 0,
          });
          created++;
        } catch (error) {
          console.error("[InventoryStore] import row failed:", name, error);
        }
      }
      return created;
    },

    async addSupplier(input) {
      const created = await suppliersApi.create({ ...input, isActive: input.isActive ?? true });
      set((s) => ({ suppliers: putInto(s.suppliers, created) }));
      return created;
    },

    async updateSupplier(id, changes) {
      const updated = await suppliersApi.update(id, changes);
      set((s) => ({ suppliers: putInto(s.suppliers, updated) }));
    },

    async deleteSupplier(id) {
      await suppliersApi.delete(id);
      set((s) => ({ suppliers: s.suppliers.filter((i) => i.id !== id) }));
    },

    async recordWaste(ingredientId, qty, reason, note) {
      const cost = get().ingredients.find((i) => i.id === ingredientId)?.cost ?? 0;
      await stockMovementsApi.create({
        ingredientId,
        type: "waste",
        direction: "out",
        qty: Math.abs(qty),
        unitCost: cost,
        value: Math.abs(qty) * cost,
        refType: "waste",
        reason,
        note: note || undefined,
      });
      later(ingredientId);
    },

    /** Refused with 409 `stock_changed` when another terminal moved the stock first. */
    async adjustStock(ingredientId, target, reason) {
      const expectedStock = get().ingredients.find((i) => i.id === ingredientId)?.stock ?? 0;
      if (target === expectedStock) return;
      await stockMovementsApi.adjust({ ingredientId, target, expectedStock, reason });
      later(ingredientId);
    },
  };
});
