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
// Imported once, by PocketBaseInit.
import { pushCatalog, schedulePush } from "../../catalogue/publication";
import { installCashQuotaRecovery } from "../../cash/cashQuotaRecovery";
import { useCashRegisterStore } from "../../cash/useCashRegisterStore";
import { useCustomerStore } from "../../customers/useCustomerStore";
import { useLoyaltyStore } from "../../pos/loyalty/useLoyaltyStore";
import { useOrdersStore } from "../../pos/orders/useOrdersStore";
import { usePaymentStore } from "../../pos/payment/usePaymentStore";
import {
  installLiveOrderSaveAfterOutage,
  installLiveOrderSaveOnFocus,
  usePosStore,
} from "../../pos/cart/usePosStore";
import { installCardOutbox } from "../../kds/cardOutbox";
import { deliverKeptOrders } from "../../pos/cart/liveOrderSync";
import {
  registerCataloguePush,
  registerCloudParticipant,
  registerPageListener,
  registerSubscription,
  registerSyncLoad,
} from "./syncRegistry";
import { installReceiptSmartPrint } from "../../printing/receiptSmartPrint";
import { loadExpenseCategories, loadExpenses } from "../../expenses/expenseSync";
import { useReservationStore } from "../../reservations/useReservationStore";
import { subscribeToRoutingChanges } from "../../printing/routingLive";
import { subscribeToCatalogueChanges } from "../../catalogue/catalogueLive";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { useCatalogueStore } from "../../catalogue/useCatalogueStore";
import { usePrintersStore } from "../../printing/usePrintersStore";
import { usePromotionsStore } from "../../pos/promotions/usePromotionsStore";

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
registerCataloguePush({
  pushCatalog,
  schedulePush,
  watchLists(push) {
    const stops = [
      useCatalogueStore.subscribe((next, previous) => {
        if (next.products !== previous.products) push("products");
        if (next.categories !== previous.categories) push("categories");
        if (next.supplements !== previous.supplements) push("supplements");
      }),
      usePromotionsStore.subscribe((next, previous) => {
        if (next.promotions !== previous.promotions) push("promotions");
      }),
    ];
    return () => stops.forEach((stop) => stop());
  },
});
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
