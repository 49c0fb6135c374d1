import { create } from "zustand";
import { createJSONStorage, persist } from "zustand/middleware";
import { trackedOperations } from "../shell/trackedOperations";
import { expensesApi, type Expense, type ExpenseInput } from "./expensesApi";

export const EXPENSE_STORAGE_KEY = "expense-storage";

export interface StoreCategory {
  id: string;
  name: string;
  status: "active" | "inactive";
  description: string;
}

/** An expense as the store holds it: names resolved at load time. */
export interface StoreExpense {
  id: string;
  category: string;
  categoryId: string;
  amount: number;
  description: string;
  date: Date | string;
  paymentMethod: string;
  recipient: string;
  status: "paid";
  sourceId: string;
  note: string;
  createdBy: string;
  receipt: string;
  receiptUrl: string;
  receiptThumbUrl: string;
  receiptIsPdf: boolean;
  createdAt: Date | string | undefined;
}

export interface ExpenseFields {
  categoryId: string;
  amount: number;
  description: string;
  date: Date;
  paymentMethod: string;
  recipient: string;
  sourceId: string;
  note: string;
  createdBy: string;
  receiptFile?: File | null;
  confirmNegative?: boolean;
}

export interface ExpenseState {
  categories: StoreCategory[];
  expenses: StoreExpense[];
  isLoading: boolean;
  activeOps: number;
  error: string | null;
  syncCategories(): Promise<void>;
  syncExpenses(): Promise<void>;
  addCategory(c: { name: string; description: string; status: string }): Promise<string>;
  updateCategory(c: {
    id: string;
    name: string;
    description: string;
    status: string;
  }): Promise<void>;
  deleteCategory(id: string): Promise<void>;
  addExpense(e: ExpenseFields): Promise<string>;
  updateExpense(
    e: ExpenseFields & { id: string; lastEditedBy: string; removeReceipt?: boolean },
  ): Promise<void>;
  deleteExpense(id: string): Promise<void>;
}

export function toStoreExpense(e: Expense, names: ReadonlyMap<string, string>): StoreExpense {
  return {
    id: e.id,
    category: names.get(e.categoryId) ?? "",
    categoryId: e.categoryId,
    amount: e.amount,
    description: e.description,
    date: e.date ? new Date(e.date) : "",
    paymentMethod: e.paymentMethod,
    recipient: e.reference,
    status: "paid",
    sourceId: e.sourceId,
    note: e.note,
    createdBy: e.createdBy,
    receipt: e.receipt,
    receiptUrl: e.receiptUrl,
    receiptThumbUrl: e.receiptThumbUrl,
    receiptIsPdf: e.receiptIsPdf,
    createdAt: e.createdAt,
  };
}

const input = (e: ExpenseFields): ExpenseInput => ({
  categoryId: e.categoryId,
  amount: e.amount,
  description: e.description,
  date: e.date,
  paymentMethod: e.paymentMethod,
  reference: e.recipient,
  sourceId: e.sourceId,
  note: e.note,
  createdBy: e.createdBy,
  receiptFile: e.receiptFile ?? null,
  confirmNegative: e.confirmNegative,
});

export const useExpenseStore = create<ExpenseState>()(
  persist(
    (set, get) => {
      // The category operations leave `error` alone; the loads and expense operations keep it.
      const run = trackedOperations(set, "ExpenseStore");
      const tracked = <T>(operation: string, task: () => Promise<T>, keepsError = true) =>
        run(operation, task, { keepsError });

      return {
        categories: [],
        expenses: [],
        isLoading: false,
        activeOps: 0,
        error: null,

        syncCategories: () =>
          tracked("syncCategories", async () => {
            const all = await expensesApi.getAllCategories();
            set({
              categories: all.map((c) => ({
                id: c.id,
                name: c.name,
                status: c.isActive ? "active" : "inactive",
                description: c.description || "",
              })),
              error: null,
            });
          }),

        syncExpenses: () =>
          tracked("syncExpenses", async () => {
            const all = await expensesApi.getAll();
            const names = new Map(get().categories.map((c) => [c.id, c.name]));
            set({ expenses: all.map((e) => toStoreExpense(e, names)), error: null });
          }),

        addCategory: (c) =>
          tracked(
            "addCategory",
            async () => {
              const created = await expensesApi.createCategory(c);
              await get().syncCategories();
              return created.id;
            },
            false,
          ),

        updateCategory: (c) =>
          tracked(
            "updateCategory",
            async () => {
              await expensesApi.updateCategory(c.id, {
                name: c.name,
                description: c.description,
                isActive: c.status === "active",
              });
              await get().syncCategories();
            },
            false,
          ),

        deleteCategory: (id) =>
          tracked(
            "deleteCategory",
            async () => {
              await expensesApi.deleteCategory(id);
              await get().syncCategories();
            },
            false,
          ),

        addExpense: (e) =>
          tracked("addExpense", async () => {
            const created = await expensesApi.create(input(e));
            await get().syncExpenses();
            return created.id;
          }),

        updateExpense: (e) =>
          tracked("updateExpense", async () => {
            await expensesApi.update(e.id, {
              ...input(e),
              lastEditedBy: e.lastEditedBy,
              removeReceipt: e.removeReceipt,
            });
            await get().syncExpenses();
          }),

        deleteExpense: (id) =>
          tracked("deleteExpense", async () => {
            await expensesApi.delete(id);
            await get().syncExpenses();
          }),
      };
    },
    {
      name: EXPENSE_STORAGE_KEY,
      storage: createJSONStorage(() => localStorage),
      partialize: (s) => ({ categories: s.categories, expenses: s.expenses }),
    },
  ),
);
