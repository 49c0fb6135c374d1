// Every store that loads or listens with the sync orchestrator registers itself here, so its
// registration runs before the first sign-in. One call per data set, for instance:
//
//   registerSyncLoad("orders", () => useOrdersStore.getState().syncOrders());
//   registerSubscription("orders", () => useOrdersStore.getState().subscribeToOrders(),
//     "[PocketBaseInit] Orders subscription failed:");
//   registerCloudParticipant({ name: "cloud orders",
//     load: () => usePosStore.getState().syncCloudOrders(),
//     open: () => usePosStore.getState().subscribeToCloudOrders(),
//     warning: "[PocketBaseInit] cloud orders sub failed:" });
//   registerCataloguePush({ pushCatalog, schedulePush });
//   registerPageListener("live order", installLiveOrderSaveOnFocus);
//
// Imported once, by PocketBaseInit; also hands in the loads of the shared stores (storeLoads).
import { pushCatalog, schedulePush } from "../catalogue/publication";
import { installCashQuotaRecovery } from "../cash/cashQuotaRecovery";
import { useCashRegisterStore } from "../cash/useCashRegisterStore";
import { useCustomerStore } from "../customers/useCustomerStore";
import { useLoyaltyStore } from "../pos/loyalty/useLoyaltyStore";
import { useOrdersStore } from "../pos/orders/useOrdersStore";
import { usePaymentStore } from "../pos/payment/usePaymentStore";
import {
  installLiveOrderSaveAfterOutage,
  installLiveOrderSaveOnFocus,
  usePosStore,
} from "../pos/state/usePosStore";
import { installCardOutbox } from "../kds/cardOutbox";
import { deliverKeptOrders } from "../pos/state/liveOrderSync";
import { useUserStore } from "../shell/access/userStore";
import { registerStoreLoads } from "../shell/sync/storeLoads";
import {
  registerCataloguePush,
  registerCloudParticipant,
  registerPageListener,
  registerSettingsLoad,
  registerSubscription,
  registerSyncLoad,
} from "../shell/sync/syncRegistry";
import { loadSettings, watchCatalogue } from "./settingsSync";
import { installReceiptSmartPrint } from "../printing/receiptSmartPrint";
import { loadExpenseCategories, loadExpenses } from "../expenses/expenseSync";
import { useReservationStore } from "../reservations/useReservationStore";
import { subscribeToRoutingChanges } from "../printing/routingLive";
import { subscribeToCatalogueChanges } from "../catalogue/catalogueLive";
import { useSettingsStore } from "../settings/useSettingsStore";
import { useCatalogueStore } from "../catalogue/useCatalogueStore";
import { usePrintersStore } from "../printing/usePrintersStore";
import { usePromotionsStore } from "../pos/state/usePromotionsStore";

registerSettingsLoad(loadSettings);
registerSubscription(
  "settings",
  () => useSettingsStore.getState().subscribeToSettings(),
  "[PocketBaseInit] Settings subscription failed:",
);
registerSyncLoad("customers", () => useCustomerStore.getState().syncCustomers());
registerSyncLoad("registers", () => useCashRegisterStore.getState().syncRegisters());
registerSyncLoad("transactions", () => useCashRegisterStore.getState().syncTransactions());
registerSubscription(
  "customers",
  () => useCustomerStore.getState().subscribeToCustomers(),
  "[PocketBaseInit] Customers subscription failed:",
);
registerPageListener("cash store recovery", installCashQuotaRecovery);
registerPageListener("receipt print pipeline", installReceiptSmartPrint);
registerSyncLoad("orders", () => useOrdersStore.getState().syncOrders());
registerSyncLoad("payments", () => usePaymentStore.getState().syncPayments());
registerSyncLoad("loyalty", () => useLoyaltyStore.getState().loadSettings());
registerSubscription(
  "orders",
  () => useOrdersStore.getState().subscribeToOrders(),
  "[PocketBaseInit] Orders subscription failed:",
);
registerSubscription(
  "loyalty",
  () => useLoyaltyStore.getState().subscribe(),
  "[PocketBaseInit] Loyalty subscription failed:",
);
registerCataloguePush({ pushCatalog, schedulePush, watchChanges: watchCatalogue });
// The catalogue, the printers and stations, and the promotions load in the settings' round of
// reads; their stores register their reads when loaded, so they are loaded here, before the
// first sign-in.
void [useCatalogueStore, usePrintersStore, usePromotionsStore];
registerSyncLoad("tables", () => usePosStore.getState().syncTables());
registerSubscription(
  "tables",
  () => usePosStore.getState().subscribeToTableUpdates(),
  "[PocketBaseInit] Table subscription failed:",
);
registerSubscription(
  "pending orders",
  () => usePosStore.getState().subscribeToPendingOrders(),
  "[PocketBaseInit] Pending orders subscription failed:",
);
registerPageListener("live order", installLiveOrderSaveOnFocus);
registerCloudParticipant({
  name: "cloud orders",
  load: () => usePosStore.getState().syncCloudOrders(),
  open: () => usePosStore.getState().subscribeToCloudOrders(),
  warning: "[PocketBaseInit] cloud orders sub failed:",
});
registerSyncLoad("expenseCategories", loadExpenseCategories);
registerSyncLoad("expenses", loadExpenses);
registerCloudParticipant({
  name: "cloud reservations",
  open: () => useReservationStore.getState().subscribeToCloudReservations(),
  warning: "[PocketBaseInit] cloud reservations sub failed:",
});
registerSubscription(
  "kitchen routing",
  subscribeToRoutingChanges,
  "[PocketBaseInit] Kitchen routing subscription failed:",
);
registerSubscription(
  "catalogue",
  subscribeToCatalogueChanges,
  "[PocketBaseInit] Catalogue subscription failed:",
);
registerPageListener("live order after an outage", installLiveOrderSaveAfterOutage);
registerPageListener("kept orders and kitchen cards after an outage", () =>
  installCardOutbox(deliverKeptOrders),
);

registerStoreLoads({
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
});
