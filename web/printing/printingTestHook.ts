// The real-app smoke test drives printing before the till's screens exist: with page storage
// "quenzo_test_hooks" = "1" (read once per page load, like "quenzo_perf") the print entries are
// put on the window. Page storage is cleared at every start, so a run never keeps it.
export function exposePrintingWhenAsked(): void {
  let asked = false;
  try {
    asked = localStorage.getItem("quenzo_test_hooks") === "1";
  } catch {
    return;
  }
  if (!asked) return;
  void Promise.all([
    import("./smartPrint"),
    import("../kds/kitchenRouting"),
    import("../settings/useSettingsStore"),
    import("../catalogue/useCatalogueStore"),
    import("./usePrintersStore"),
  ]).then(([pipeline, routing, settings, catalogue, printers]) => {
    (window as unknown as Record<string, unknown>).__quenzoPrinting = {
      handleSmartPrint: pipeline.handleSmartPrint,
      routeOrderToKitchenPrinters: routing.routeOrderToKitchenPrinters,
      useSettingsStore: settings.useSettingsStore,
      useCatalogueStore: catalogue.useCatalogueStore,
      usePrintersStore: printers.usePrintersStore,
    };
  });
}
