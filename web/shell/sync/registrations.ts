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
export {};
