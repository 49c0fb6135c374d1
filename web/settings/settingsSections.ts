import { lazy, type ComponentType, type LazyExoticComponent } from "react";

type Section = LazyExoticComponent<ComponentType>;

const section = (load: () => Promise<{ default: ComponentType }>): Section => lazy(load);

/**
 * The section each tab shows, one chunk each. A tab listed without a section here (its
 * screens are not built yet) shows the business section, as an unknown tab does.
 */
export const SETTINGS_SECTIONS: Readonly<Record<string, Section>> = {
  business: section(() => import("./sections/BusinessSection")),
  general: section(() => import("./sections/GeneralSection")),
  layout: section(() => import("./sections/LayoutSection")),
  printer: section(() => import("./sections/PrinterSection")),
  kitchen: section(() => import("./sections/KitchenSection")),
  kds: section(() => import("./sections/KdsSection")),
  currency: section(() => import("./sections/CurrencySection")),
  weight: section(() => import("./sections/WeightSection")),
  reservations: section(() => import("./sections/ReservationsSection")),
  shortcuts: section(() => import("./sections/ShortcutsSection")),
  kiosk: section(() => import("./kiosk/KioskSection")),
  "customer-display": section(() => import("./sections/CustomerDisplaySection")),
  "cash-drawer": section(() => import("./drawer/CashDrawerSection")),
  reports: section(() => import("./sections/ReportsSection")),
  backup: section(() => import("./sections/BackupSection")),
  loyalty: section(() => import("./sections/LoyaltySection")),
  integrations: section(() => import("./sections/IntegrationsSection")),
  "app-mode": section(() => import("./sections/AppModeSection")),
  "clear-db": section(() => import("./sections/ClearDatabaseSection")),
};
