// Imported once at start: the settings store and the till reach the display and drawer managers
// through these loaders, so each manager is its own chunk, fetched when first needed, and every
// caller shares its one instance.
import { registerDeviceManagers } from "../settings/deviceManagers";

registerDeviceManagers({
  customerDisplay: () => import("./customerDisplayManager").then((m) => m.customerDisplayManager),
  cashDrawer: () => import("./cashDrawerManager").then((m) => m.cashDrawerManager),
});
