import { create } from "zustand";
import { createJSONStorage, persist } from "zustand/middleware";
import { recordDate } from "../../shell/recordFields";
import { messageOf } from "../../shell/errorMessage";
import { pb } from "../../shell/pb";
import { paymentsApi, type Payment } from "./paymentsApi";

export const PAYMENT_STORAGE_KEY = "payment-storage";
export const RECALC_PAYMENTS_ROUTE = "/api/orders/recalc-payments";
const KEPT_PAYMENTS = 500;

/** The payments store's short form of a payment. */
export interface StoredPayment {
  id: string;
  orderId: string;
  customerId: string;
  amount: number;
  method: string;
  timestamp: Date | undefined;
  note: string;
  /** The cash register that received the money. */
  destinationId: string;
}

export type PaymentInput = Omit<StoredPayment, "id" | "timestamp"> & { id?: string };

export function toStoredPayment(p: Payment): StoredPayment {
  return {
    id: p.id,
    orderId: p.orderId || "",
    customerId: p.customerId || "",
    amount: p.amount,
    method: p.method,
    timestamp: p.createdAt,
    note: p.notes || "",
    destinationId: p.reference || "",
  };
}

/**
 * The order's paid amount, balance and payment status, recomputed by the data server from its
 * payments in one transaction. Never fails.
 */
export async function recalcOrderAfterPaymentChange(orderId: string | null | undefined) {
  if (!orderId) return;
  try {
    await pb.send(RECALC_PAYMENTS_ROUTE, { method: "POST", body: { orderId }, requestKey: null });
  } catch (error) {
    console.error("[PaymentStore] recalcOrderAfterPaymentChange failed:", error);
  }
}

export interface PaymentState {
  payments: StoredPayment[];
  isLoading: boolean;
  error: string | null;
  syncPayments: () => Promise<void>;
  addPayment: (payment: PaymentInput, options?: { deferOrderRecalc?: boolean }) => Promise<string>;
  updatePayment: (payment: PaymentInput & { id: string }) => Promise<void>;
  deletePayment: (id: string) => Promise<void>;
  getPaymentsByCustomer: (customerId: string) => StoredPayment[];
  getPaymentsByOrder: (orderId: string) => StoredPayment[];
}

const writeOf = (p: PaymentInput) => ({
  orderId: p.orderId,
  customerId: p.customerId,
  amount: p.amount,
  method: p.method,
  status: "completed",
  reference: p.destinationId,
  notes: p.note,
});

export const usePaymentStore = create<PaymentState>()(
  persist(
    (set, get) => {
      const backgroundSync = () =>
        void get()
          .syncPayments()
          .catch((error) => console.warn("[PaymentStore] background syncPayments failed:", error));

      const failed = (operation: string, error: unknown): never => {
        console.error(`[PaymentStore] ${operation} failed:`, error);
        set({ error: messageOf(error), isLoading: false });
        throw error;
      };

      return {
        payments: [],
        isLoading: false,
        error: null,

        async syncPayments() {
          set({ isLoading: true });
          try {
            const all = await paymentsApi.getAll();
            set({ payments: all.map(toStoredPayment), isLoading: false, error: null });
          } catch (error) {
            console.error("[PaymentStore] syncPayments failed:", error);
            set({ payments: [], error: messageOf(error), isLoading: false });
            throw error;
          }
        },

        async addPayment(payment, options = {}) {
          let created: Payment;
          try {
            created = await paymentsApi.create(writeOf(payment));
          } catch (error) {
            return failed("addPayment", error);
          }
          set((s) => ({ payments: [toStoredPayment(created), ...s.payments] }));
          backgroundSync();
          if (!options.deferOrderRecalc) await recalcOrderAfterPaymentChange(created.orderId);
          return created.id;
        },

        async updatePayment(payment) {
          let stored: Payment;
          try {
            stored = await paymentsApi.update(payment.id, writeOf(payment));
          } catch (error) {
            return failed("updatePayment", error);
          }
          set((s) => ({
            payments: s.payments.map((p) => (p.id === stored.id ? toStoredPayment(stored) : p)),
          }));
          backgroundSync();
          await recalcOrderAfterPaymentChange(stored.orderId);
        },

        async deletePayment(id) {
          const orderId = get().payments.find((p) => p.id === id)?.orderId;
          try {
            await paymentsApi.delete(id);
          } catch (error) {
            return failed("deletePayment", error);
          }
          set((s) => ({ payments: s.payments.filter((p) => p.id !== id) }));
          backgroundSync();
          await recalcOrderAfterPaymentChange(orderId);
        },

        getPaymentsByCustomer: (customerId) =>
          get().payments.filter((p) => p.customerId === customerId),
        getPaymentsByOrder: (orderId) => get().payments.filter((p) => p.orderId === orderId),
      };
    },
    {
      name: PAYMENT_STORAGE_KEY,
      storage: createJSONStorage(() => localStorage),
      partialize: (state) => ({ payments: state.payments.slice(0, KEPT_PAYMENTS) }),
      merge: (persisted, current) => ({
        ...current,
        payments: ((persisted as { payments?: StoredPayment[] } | undefined)?.payments ?? []).map(
          (p) => ({ ...p, timestamp: recordDate(p.timestamp) }),
        ),
      }),
    },
  ),
);
