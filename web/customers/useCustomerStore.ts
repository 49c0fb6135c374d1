import { create } from "zustand";
import { createJSONStorage, persist } from "zustand/middleware";
import { parseRIError } from "../shell/deleteGuard/parseRIError";
import { trackedOperations } from "../shell/trackedOperations";
import { useOrdersStore } from "../pos/orders/useOrdersStore";
import { customersApi, type CustomerRecord, type CustomerWrite } from "./customersApi";

export const CUSTOMER_STORAGE_KEY = "customer-storage";

/** A customer as the pages hold it: the record reduced, with its defaults. */
export type Customer = Omit<CustomerRecord, "isActive" | "status" | "updatedAt"> & {
  status: "active" | "inactive";
};

/** What the customer form hands in: a customer, with a photo just chosen when there is one. */
export type CustomerInput = Partial<Omit<Customer, "avatar">> & {
  avatar?: File | Blob | string | null;
};

export interface CustomerState {
  customers: Customer[];
  isLoading: boolean;
  activeOps: number;
  error: string | null;

  syncCustomers(): Promise<void>;
  addCustomer(customer: CustomerInput): Promise<string>;
  updateCustomer(customer: CustomerInput & { id: string }): Promise<void>;
  updateCustomerBalance(id: string, delta: number, reason: string): Promise<void>;
  deleteCustomer(id: string): Promise<void>;
  getCustomer(id: string): Customer | undefined;
  subscribeToCustomers(): Promise<() => void>;
}

/**
 * The store's shape of a customer. `orders` is the count of the customer's live orders, from
 * the orders store; without one the record's own figure stands.
 */
export function toStoreCustomer(c: CustomerRecord, orders = c.orders): Customer {
  return {
    id: c.id,
    name: c.name,
    phone: c.phone || "",
    email: c.email || "",
    address: c.address,
    gender: c.gender,
    type: c.type || "regular",
    status: c.isActive ? "active" : "inactive",
    orders,
    companyName: c.companyName || "",
    taxNumber: c.taxNumber || "",
    rc: c.rc || "",
    nif: c.nif || "",
    nis: c.nis || "",
    art: c.art || "",
    priority: c.priority ?? false,
    enableCredit: c.enableCredit,
    creditLimit: c.creditLimit ?? 0,
    currentBalance: c.currentBalance ?? 0,
    openingBalance: c.openingBalance ?? 0,
    createdAt: c.createdAt,
    isUnlimitedCredit: c.isUnlimitedCredit,
    paymentDueDays: c.paymentDueDays,
    gracePeriodDays: c.gracePeriodDays,
    autoBlockOnLimit: c.autoBlockOnLimit,
    tags: c.tags,
    notes: c.notes,
    avatar: c.avatar,
    birthDate: c.birthDate,
    defaultDiscount: c.defaultDiscount,
    customFields: c.customFields,
    loyaltyPoints: c.loyaltyPoints ?? 0,
    loyaltyLifetimeEarned: c.loyaltyLifetimeEarned ?? 0,
    loyaltyLifetimeRedeemed: c.loyaltyLifetimeRedeemed ?? 0,
    loyaltyLifetimeExpired: c.loyaltyLifetimeExpired ?? 0,
    loyaltyTier: c.loyaltyTier || "",
  };
}

/** Each customer's orders held by the orders store, cancelled and refunded ones left out. */
export function liveOrderCounts(): Map<string, number> {
  const counts = new Map<string, number>();
  for (const order of useOrdersStore.getState().orders) {
    if (order.status === "cancelled" || order.status === "refunded") continue;
    const id = order.customer?.id || order.customerId;
    if (id) counts.set(id, (counts.get(id) ?? 0) + 1);
  }
  return counts;
}

/** A customer as the API writes it: `status` decides `isActive`. */
function toWrite(customer: CustomerInput): CustomerWrite {
  const { id: _id, createdAt: _created, ...rest } = customer;
  return { ...rest, isActive: customer.status === "active" };
}

export const useCustomerStore = create<CustomerState>()(
  persist(
    (set, get) => {
      const run = trackedOperations(set, "CustomerStore");
      const tracked = <T>(
        operation: string,
        task: () => Promise<T>,
        logged?: (error: unknown) => boolean,
      ) => run(operation, task, { logged, clearsError: true });

      return {
        customers: [],
        isLoading: false,
        activeOps: 0,
        error: null,

        syncCustomers: () =>
          tracked("syncCustomers", async () => {
            const all = await customersApi.getAll();
            const counts = liveOrderCounts();
            set({ customers: all.map((c) => toStoreCustomer(c, counts.get(c.id) ?? 0)) });
          }),

        addCustomer: (customer) =>
          tracked("addCustomer", async () => {
            const created = await customersApi.create({
              ...toWrite(customer),
              notes: customer.notes ?? "",
            });
            await get().syncCustomers();
            return created.id;
          }),

        updateCustomer: (customer) =>
          tracked("updateCustomer", async () => {
            await customersApi.update(customer.id, toWrite(customer));
            await get().syncCustomers();
          }),

        // The realtime event brings the moved balance back.
        updateCustomerBalance: (id, delta, reason) =>
          tracked("updateCustomerBalance", async () => {
            await customersApi.updateBalance(id, delta, reason);
          }),

        deleteCustomer: (id) =>
          tracked(
            "deleteCustomer",
            async () => {
              await customersApi.delete(id);
              await get().syncCustomers();
            },
            // A customer still referenced is explained by the delete guard, not logged.
            (error) => !parseRIError(error).blocked,
          ),

        getCustomer: (id) => get().customers.find((c) => c.id === id),

        subscribeToCustomers: () =>
          customersApi.subscribe((action, record) => {
            set((s) => {
              if (action === "delete")
                return { customers: s.customers.filter((c) => c.id !== record.id) };
              const customer = toStoreCustomer(record, liveOrderCounts().get(record.id) ?? 0);
              const at = s.customers.findIndex((c) => c.id === record.id);
              if (at < 0) return { customers: [customer, ...s.customers] };
              return { customers: s.customers.map((c, i) => (i === at ? customer : c)) };
            });
          }),
      };
    },
    {
      name: CUSTOMER_STORAGE_KEY,
      storage: createJSONStorage(() => localStorage),
      partialize: (state) => ({ customers: state.customers }),
    },
  ),
);
