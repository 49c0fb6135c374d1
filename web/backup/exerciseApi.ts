import type { RecordModel } from "pocketbase";
import { invoke } from "../shell/bridge";
import { pb } from "../shell/pb";

export interface ExercisePreview {
  activeId: string;
  activeName: string;
  preflight: { ok: boolean; heldOrders: number; openSessions: number };
  total: number;
}

export interface Exercise {
  id: string;
  name: string;
  status: string;
  archiveFile: string;
  openedAt: string;
  closedAt: string;
  counts: Record<string, unknown>;
  carried: Record<string, unknown>;
  createdBy: string;
  created: string;
}

/** What the new exercise keeps of the closing one; keys in the order the screen shows them. */
export const CARRY_MASTER_DATA = [
  ["products", "carry_products", "Products & menu"],
  ["customers", "carry_customers", "Customers"],
  ["suppliers", "carry_suppliers", "Suppliers"],
  ["inventoryItems", "carry_inventory_items", "Inventory items & recipes"],
  ["expenseCategories", "carry_expense_categories", "Expense categories"],
  ["tables", "carry_tables", "Tables & floors"],
  ["staff", "carry_staff", "Waiters & drivers"],
  ["promotions", "carry_promotions", "Promotions"],
] as const;

export const CARRY_BALANCES = [
  ["customerBalances", "carry_customer_balances", "Customer balances (A/R)"],
  ["supplierBalances", "carry_supplier_balances", "Supplier balances (A/P)"],
  ["inventoryQty", "carry_inventory_qty", "Inventory quantities"],
  ["cashBalances", "carry_cash_balances", "Cash register balances"],
  ["loyaltyPoints", "carry_loyalty", "Loyalty points"],
] as const;

export type CarryKey = (typeof CARRY_MASTER_DATA)[number][0] | (typeof CARRY_BALANCES)[number][0];
export type CarryChoices = Record<CarryKey, boolean>;

export function defaultCarry(): CarryChoices {
  const carry = {} as CarryChoices;
  for (const [key] of [...CARRY_MASTER_DATA, ...CARRY_BALANCES]) carry[key] = true;
  carry.loyaltyPoints = false;
  return carry;
}

export const ROLLOVER_CONFIRM_WORD = "NEW EXERCISE";

export interface RolloverRequest {
  newName: string;
  carry: CarryChoices;
  archiveFile: string;
  pin: string;
  expectedActiveExerciseId: string;
  confirm?: string;
}

export interface ReviewState {
  reviewing: boolean;
  exercise_name: string;
  return_qbk_path: string;
}

const text = (value: unknown) => (typeof value === "string" ? value : "");
const object = (value: unknown) =>
  value && typeof value === "object" && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : {};

export function exerciseFromRecord(record: RecordModel): Exercise {
  return {
    id: record.id,
    name: text(record.name),
    status: text(record.status) || "archived",
    archiveFile: text(record.archive_file),
    openedAt: text(record.opened_at),
    closedAt: text(record.closed_at),
    counts: object(record.counts),
    carried: object(record.carried),
    createdBy: text(record.created_by),
    created: text(record.created),
  };
}

function post<T>(path: string, body: Record<string, unknown>): Promise<T> {
  return pb.send<T>(path, { method: "POST", body, requestKey: null });
}

export const exerciseApi = {
  preview(): Promise<ExercisePreview> {
    return post<ExercisePreview>("/api/admin/exercise/preview", {});
  },

  resolveBlockers(pin: string): Promise<unknown> {
    return post("/api/admin/exercise/resolve-blockers", { pin });
  },

  rollover(request: RolloverRequest): Promise<unknown> {
    return post("/api/admin/exercise/rollover", {
      ...request,
      confirm: request.confirm ?? ROLLOVER_CONFIRM_WORD,
    });
  },

  /** Lets the host restore the archive being opened: that restore asks for no PIN. */
  reviewStart(): Promise<unknown> {
    return post("/api/admin/exercise/review-start", {});
  },

  async listExercises(): Promise<Exercise[]> {
    const records = await pb
      .collection("exercises")
      .getFullList({ sort: "-created", requestKey: null });
    return records.map(exerciseFromRecord);
  },

  setReviewState(reviewing: boolean, exerciseName: string, returnQbkPath: string): Promise<void> {
    return invoke<void>("set_review_state", { reviewing, exerciseName, returnQbkPath });
  },

  async getReviewState(): Promise<ReviewState | null> {
    try {
      const state = await invoke<ReviewState | null>("get_review_state");
      if (!state || typeof state !== "object") return null;
      return {
        reviewing: state.reviewing === true,
        exercise_name: text(state.exercise_name),
        return_qbk_path: text(state.return_qbk_path),
      };
    } catch {
      return null;
    }
  },

  clearReviewState(): Promise<void> {
    return invoke<void>("clear_review_state");
  },
};
