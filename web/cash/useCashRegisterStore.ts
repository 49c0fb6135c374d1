import { create } from "zustand";
import { registerNegativeOf } from "./registerNegative";
import { createJSONStorage, persist } from "zustand/middleware";
import { messageOf } from "../shell/errorMessage";
import { parseRIError } from "../shell/deleteGuard/parseRIError";
import {
  CACHED_MOVEMENTS,
  cashRegistersApi,
  type CashMovement,
  type CashRegisterRecord,
  type MovementWrite,
} from "./cashRegistersApi";
import { guardedStorage } from "./guardedStorage";
import { quietRefresh, type QuietRefresh } from "../shell/sync/quietRefresh";
import { TRANSFER_KINDS } from "./movementFilter";

export const CASH_STORAGE_KEY = "cash-register-storage";
export const REALTIME_QUIET_MS = 300;

/** A register as the pages hold it. */
export interface CashRegister {
  id: string;
  name: string;
  type: "Cash";
  initialBalance: number;
  currentBalance: number;
  totalIn: number;
  totalOut: number;
  createdBy: "admin";
  createdAt: string;
  status: "active" | "inactive";
  accept: string[];
}

export interface RegisterInput {
  name: string;
  initialBalance?: number;
  status?: string;
  accept?: string[];
}

export type MovementInput = Omit<MovementWrite, "notes">;

export interface MovementChanges {
  registerId?: string;
  amount?: number;
  type?: string;
  operationType?: string;
  description?: string;
  category?: string;
}

export interface TransferInput {
  fromRegisterId: string;
  toRegisterId: string;
  amount: number;
  description: string;
  createdBy?: string;
  /** The member was asked and agreed that this takes the source below zero. */
  confirmNegative?: boolean;
}

export interface TransferChange {
  transferTransactionId: string;
  fromRegisterId: string;
  toRegisterId: string;
  amount: number;
  description: string;
  confirmNegative?: boolean;
}

export interface CashRegisterState {
  registers: CashRegister[];
  transactions: CashMovement[];
  isLoading: boolean;
  error: string | null;
  unsubscribe: (() => void) | null;

  syncRegisters(): Promise<void>;
  syncTransactions(): Promise<void>;
  startRealtimeSync(): Promise<void>;
  stopRealtimeSync(): void;
  addRegister(input: RegisterInput): Promise<void>;
  updateRegister(register: Pick<CashRegister, "id" | "name" | "accept" | "status">): Promise<void>;
  deleteRegister(id: string): Promise<void>;
  addTransaction(input: MovementInput): Promise<CashMovement>;
  deleteTransaction(id: string): Promise<void>;
  deleteTransactionByPaymentId(id: string): Promise<void>;
  deleteTransactionsByOrderId(orderId: string): Promise<void>;
  updateTransactionByPaymentId(id: string, changes: MovementChanges): Promise<void>;
  transferBetweenRegisters(input: TransferInput): Promise<CashMovement>;
  updateTransfer(change: TransferChange): Promise<void>;
  recoverStore(): Promise<void>;
}

export function toStoreRegister(r: CashRegisterRecord): CashRegister {
  return {
    id: r.id,
    name: r.name,
    type: "Cash",
    initialBalance: r.initialBalance,
    currentBalance: r.currentBalance,
    totalIn: r.totalIn,
    totalOut: r.totalOut,
    createdBy: "admin",
    createdAt: r.createdAt,
    status: r.isActive ? "active" : "inactive",
    accept: r.accept,
  };
}

/** Kinds whose system-generated movements a page may still delete. */
const DELETABLE_SYSTEM_KINDS: readonly string[] = [...TRANSFER_KINDS, "payment"];

export const SYSTEM_GENERATED_REFUSAL =
  "Cannot delete system-generated transactions (sales, refunds)";

const withHead = (movement: CashMovement, list: CashMovement[]) =>
  [movement, ...list.filter((m) => m.id !== movement.id)].slice(0, CACHED_MOVEMENTS);

const transferText = (description: string, from: string, to: string) =>
  `${description} | ${from} → ${to}`;

let realtime: QuietRefresh | null = null;

export const useCashRegisterStore = create<CashRegisterState>()(
  persist(
    (set, get) => {
      /** Logs the operation's line, keeps the message and hands the error on. */
      const failed = (operation: string, error: unknown, log = true): never => {
        if (log) console.error(`[CashRegisterStore] ${operation} failed:`, error);
        set({ error: log ? messageOf(error) : null, isLoading: false });
        throw error;
      };

      /**
       * The data server moves balances and totals in the movement's own transaction; the
       * page reads the touched registers back instead of computing them.
       */
      const readBack = async (ids: string[]): Promise<CashRegister[]> => {
        const cached = new Set(get().registers.map((r) => r.id));
        const wanted = [...new Set(ids)].filter((id) => id && cached.has(id));
        const fresh = await Promise.all(wanted.map((id) => cashRegistersApi.getById(id)));
        const byId = new Map(fresh.map((r) => [r.id, toStoreRegister(r)]));
        return get().registers.map((r) => byId.get(r.id) ?? r);
      };

      const cachedOr = async (
        match: (m: CashMovement) => boolean,
        lookUp: () => Promise<CashMovement | null>,
      ): Promise<CashMovement | null> => get().transactions.find(match) ?? (await lookUp());

      const removeMovement = async (movement: CashMovement): Promise<void> => {
        if (movement.isSystemGenerated && !DELETABLE_SYSTEM_KINDS.includes(movement.operationType))
          throw new Error(SYSTEM_GENERATED_REFUSAL);
        await cashRegistersApi.deleteTransaction(movement.id);
        const registers = await readBack([movement.registerId, movement.transferRegisterId]);
        set((s) => ({
          registers,
          transactions: s.transactions.filter((m) => m.id !== movement.id),
          isLoading: false,
        }));
      };

      return {
        registers: [],
        transactions: [],
        isLoading: false,
        error: null,
        unsubscribe: null,

        async syncRegisters() {
          set({ isLoading: true });
          try {
            const registers = (await cashRegistersApi.getAll()).map(toStoreRegister);
            set({ registers, isLoading: false, error: null });
          } catch (error) {
            failed("syncRegisters", error);
          }
        },

        async syncTransactions() {
          try {
            set({ transactions: await cashRegistersApi.getAllTransactions(), error: null });
          } catch (error) {
            failed("syncTransactions", error);
          }
        },

        async startRealtimeSync() {
          get().stopRealtimeSync();
          const refresh = quietRefresh(
            async () => {
              await get().syncTransactions();
              await get().syncRegisters();
            },
            REALTIME_QUIET_MS,
            (error) => console.warn("[CashRegisterStore] Realtime re-sync failed:", error),
          );
          realtime = refresh;
          try {
            const stop = await cashRegistersApi.subscribeToTransactions(() => refresh.request());
            if (realtime !== refresh) {
              // Stopped while the subscription was opening.
              stop();
              return;
            }
            set({ unsubscribe: stop });
          } catch (error) {
            if (realtime === refresh) realtime = null;
            console.warn(
              "[CashRegisterStore] Could not start realtime sync (offline or mock mode):",
              error,
            );
          }
        },

        stopRealtimeSync() {
          realtime?.cancel();
          realtime = null;
          get().unsubscribe?.();
          set({ unsubscribe: null });
        },

        async addRegister(input) {
          set({ isLoading: true });
          try {
            await cashRegistersApi.create({
              name: input.name,
              description: "",
              initialBalance: input.initialBalance ?? 0,
              accept: input.accept,
            });
            await get().syncRegisters();
          } catch (error) {
            failed("addRegister", error);
          }
        },

        async updateRegister(register) {
          set({ isLoading: true });
          try {
            await cashRegistersApi.update(register.id, {
              name: register.name,
              accept: register.accept,
              isActive: register.status === "active",
            });
            await get().syncRegisters();
          } catch (error) {
            failed("updateRegister", error);
          }
        },

        async deleteRegister(id) {
          set({ isLoading: true });
          try {
            await cashRegistersApi.delete(id);
            await get().syncRegisters();
          } catch (error) {
            // A register still in use is explained by the delete guard, not logged.
            failed("deleteRegister", error, !parseRIError(error).blocked);
          }
        },

        async addTransaction(input) {
          set({ isLoading: true, error: null });
          try {
            if (get().registers.length === 0) await get().syncRegisters();
            if (!get().registers.some((r) => r.id === input.registerId))
              throw new Error(`Register with id ${input.registerId} not found`);
            const movement = await cashRegistersApi.createTransaction({
              ...input,
              notes: input.relatedOrderId || input.relatedInvoiceRef || "",
            });
            const registers = await readBack([movement.registerId]);
            set((s) => ({
              registers,
              transactions: withHead(movement, s.transactions),
              isLoading: false,
            }));
            return movement;
          } catch (error) {
            // Below zero is a question for the member, not a fault.
            return failed("addTransaction", error, !registerNegativeOf(error));
          }
        },

        async deleteTransaction(id) {
          set({ isLoading: true, error: null });
          try {
            // A movement older than the cached window is looked up on the data server.
            const movement = await cachedOr(
              (m) => m.id === id,
              () => cashRegistersApi.findTransaction(id),
            );
            if (!movement) throw new Error("Transaction not found");
            await removeMovement(movement);
          } catch (error) {
            failed("deleteTransaction", error);
          }
        },

        async deleteTransactionsByOrderId(orderId) {
          try {
            await cashRegistersApi.removeOrderMovements(orderId);
          } catch (error) {
            console.warn(
              "[CashRegisterStore] Could not remove the order's movements",
              orderId,
              error,
            );
            return;
          }
          set((s) => ({
            transactions: s.transactions.filter((m) => m.relatedOrderId !== orderId),
          }));
          await get()
            .syncRegisters()
            .catch(() => {});
        },

        async deleteTransactionByPaymentId(id) {
          let movement: CashMovement | null;
          try {
            movement = await cachedOr(
              (m) => m.relatedPaymentId === id || m.relatedExpenseId === id,
              () => cashRegistersApi.findTransactionByRelatedId(id),
            );
          } catch (error) {
            return failed("deleteTransaction", error);
          }
          if (movement) await get().deleteTransaction(movement.id);
        },

        async updateTransactionByPaymentId(id, changes) {
          set({ isLoading: true });
          try {
            const old = await cachedOr(
              (m) => m.relatedPaymentId === id || m.relatedExpenseId === id,
              () => cashRegistersApi.findTransactionByRelatedId(id),
            );
            if (!old) {
              set({ isLoading: false });
              return;
            }
            const defined = Object.fromEntries(
              Object.entries(changes).filter(([, value]) => value !== undefined),
            );
            // Its time stays: the movement is sent without one.
            const { createdAt: _time, ...fields } = { ...old, ...defined };
            const movement = await cashRegistersApi.updateTransaction(old.id, fields);
            const registers = await readBack([old.registerId, movement.registerId]);
            set((s) => ({
              registers,
              transactions: s.transactions.map((m) => (m.id === movement.id ? movement : m)),
              isLoading: false,
            }));
          } catch (error) {
            failed("updateTransactionByPaymentId", error);
          }
        },

        async transferBetweenRegisters(input) {
          set({ isLoading: true });
          try {
            const { registers } = get();
            const source = registers.find((r) => r.id === input.fromRegisterId);
            const destination = registers.find((r) => r.id === input.toRegisterId);
            if (!source || !destination) throw new Error("Invalid register IDs");
            // Whether the source may go below zero is the data server's question, with its figures.
            const now = Date.now();
            const movement = await cashRegistersApi.createTransaction({
              registerId: source.id,
              type: "transfert",
              operationType: "transfer_out",
              amount: input.amount,
              description: transferText(input.description, source.name, destination.name),
              category: "Transfert",
              createdBy: input.createdBy || "admin",
              isSystemGenerated: true,
              transferRegisterId: destination.id,
              transferTransactionId: `TRANSFER-${now}`,
              createdAt: new Date(now),
              confirmNegative: input.confirmNegative,
            });
            const moved = await readBack([source.id, destination.id]);
            set((s) => ({
              registers: moved,
              transactions: withHead(movement, s.transactions),
              isLoading: false,
            }));
            return movement;
          } catch (error) {
            return failed("transferBetweenRegisters", error, !registerNegativeOf(error));
          }
        },

        async updateTransfer(change) {
          set({ isLoading: true });
          try {
            const old = await cachedOr(
              (m) => m.transferTransactionId === change.transferTransactionId,
              () => cashRegistersApi.findTransfer(change.transferTransactionId),
            );
            if (!old) throw new Error("Could not find transfer transaction");
            const nameOf = (id: string) => get().registers.find((r) => r.id === id)?.name ?? "";
            const movement = await cashRegistersApi.updateTransaction(old.id, {
              registerId: change.fromRegisterId,
              type: "transfert",
              operationType: "transfer_out",
              amount: change.amount,
              description: transferText(
                change.description,
                nameOf(change.fromRegisterId),
                nameOf(change.toRegisterId),
              ),
              category: "Transfert",
              isSystemGenerated: true,
              transferRegisterId: change.toRegisterId,
              transferTransactionId: old.transferTransactionId,
              confirmNegative: change.confirmNegative,
            });
            const registers = await readBack([
              old.registerId,
              old.transferRegisterId,
              change.fromRegisterId,
              change.toRegisterId,
            ]);
            set((s) => ({
              registers,
              transactions: s.transactions.map((m) => (m.id === movement.id ? movement : m)),
              isLoading: false,
            }));
          } catch (error) {
            failed("updateTransfer", error, !registerNegativeOf(error));
          }
        },

        async recoverStore() {
          console.warn("[CashRegisterStore] Triggering recovery flow...");
          set({ registers: [], transactions: [], error: null, isLoading: true });
          try {
            localStorage.removeItem(CASH_STORAGE_KEY);
          } catch {
            // The copy is rebuilt below whatever the storage does.
          }
          try {
            await get().syncTransactions();
            await get().syncRegisters();
            set({ isLoading: false });
            console.info("[CashRegisterStore] Recovery flow completed successfully.");
          } catch (error) {
            console.error("[CashRegisterStore] Recovery flow failed:", error);
            set({ error: `Recovery failed: ${messageOf(error)}`, isLoading: false });
          }
        },
      };
    },
    {
      name: CASH_STORAGE_KEY,
      version: 1,
      storage: createJSONStorage(() => guardedStorage()),
      partialize: (state) => ({ registers: state.registers }),
    },
  ),
);
