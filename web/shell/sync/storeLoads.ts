// The shared stores a screen lists or takes names from. Each load here is quiet: a failure
// leaves the store as it was, and the screen shows what it has (an id in place of a name).
import { useCashRegisterStore } from "../../cash/useCashRegisterStore";
import { useCustomerStore } from "../../customers/useCustomerStore";
import { useOrdersStore } from "../../pos/orders/useOrdersStore";
import { usePaymentStore } from "../../pos/payment/usePaymentStore";
import { useUserStore } from "../access/userStore";

const STORES = {
  customers: {
    load: () => useCustomerStore.getState().syncCustomers(),
    held: () => useCustomerStore.getState().customers.length,
  },
  orders: {
    load: () => useOrdersStore.getState().syncOrders(),
    held: () => useOrdersStore.getState().orders.length,
  },
  payments: {
    load: () => usePaymentStore.getState().syncPayments(),
    held: () => usePaymentStore.getState().payments.length,
  },
  registers: {
    load: () => useCashRegisterStore.getState().syncRegisters(),
    held: () => useCashRegisterStore.getState().registers.length,
  },
  users: {
    load: () => useUserStore.getState().syncUsers(),
    held: () => useUserStore.getState().users.length,
  },
};

export type StoreName = keyof typeof STORES;

/** Loads each store named again, in turn, without waiting. */
export function reloadStores(...names: StoreName[]): void {
  for (const name of names) STORES[name].load().catch(() => {});
}

/** Loads each store named that holds nothing yet; one already loaded is kept as it is. */
export function loadMissingStores(...names: StoreName[]): void {
  for (const name of names) if (!STORES[name].held()) STORES[name].load().catch(() => {});
}
