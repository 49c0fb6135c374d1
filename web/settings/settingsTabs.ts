import {
  Archive,
  BarChart3,
  Building2,
  ChefHat,
  Coins,
  CalendarClock,
  Database,
  FileText,
  Gift,
  Keyboard,
  Monitor,
  MonitorSmartphone,
  Plug,
  Printer,
  Scale,
  Server,
  Settings2,
  Wallet,
  type LucideIcon,
} from "lucide-react";

export interface SettingsTab {
  id: string;
  labelKey: string;
  label: string;
  icon: LucideIcon;
}

/** The tabs every permitted user sees, in display order. */
export const FIXED_TABS: readonly SettingsTab[] = [
  { id: "business", labelKey: "settings.tab_business", label: "Business", icon: Building2 },
  { id: "general", labelKey: "settings.tab_general", label: "General", icon: Settings2 },
  { id: "layout", labelKey: "settings.tab_layout", label: "Invoice", icon: FileText },
  { id: "printer", labelKey: "settings.tab_printer", label: "Printer", icon: Printer },
  { id: "kitchen", labelKey: "settings.tab_kitchen", label: "Kitchen", icon: ChefHat },
  { id: "kds", labelKey: "settings.tab_kds", label: "Kitchen Display", icon: Monitor },
  { id: "currency", labelKey: "settings.tab_currency", label: "Currency", icon: Coins },
  { id: "weight", labelKey: "settings.tab_weight", label: "Weight", icon: Scale },
  {
    id: "reservations",
    labelKey: "settings.tab_reservations",
    label: "Reservations",
    icon: CalendarClock,
  },
  { id: "shortcuts", labelKey: "settings.tab_shortcuts", label: "Shortcuts", icon: Keyboard },
  { id: "kiosk", labelKey: "settings.tab_kiosk", label: "Kiosk Mode", icon: MonitorSmartphone },
  {
    id: "customer-display",
    labelKey: "settings.tab_customer_display",
    label: "Customer Display",
    icon: MonitorSmartphone,
  },
  { id: "cash-drawer", labelKey: "settings.tab_cash_drawer", label: "Cash Drawer", icon: Wallet },
  { id: "loyalty", labelKey: "settings.tab_loyalty", label: "Loyalty Program", icon: Gift },
  { id: "integrations", labelKey: "settings.tab_integrations", label: "Integrations", icon: Plug },
  { id: "reports", labelKey: "settings.tab_reports", label: "Reports", icon: BarChart3 },
  { id: "backup", labelKey: "settings.tab_backup", label: "Backup & Restore", icon: Archive },
];

export const APP_MODE_TAB: SettingsTab = {
  id: "app-mode",
  labelKey: "settings.tab_app_mode",
  label: "Application Mode",
  icon: Server,
};
export const CLEAR_DB_TAB: SettingsTab = {
  id: "clear-db",
  labelKey: "settings.tab_clear_db",
  label: "Clear Database",
  icon: Database,
};

/** Rights that open the settings page: the older names of company edit and printing config. */
export const SETTINGS_PAGE_RIGHTS = ["config_company_edit", "config_printing"] as const;
export const CLEAR_DB_RIGHT = "settings.data.clear";

/** The tabs a user sees: the fixed ones, then application mode for "admin", then clearing. */
export function availableTabs(isAdmin: boolean, canClear: boolean): SettingsTab[] {
  return [...FIXED_TABS, ...(isAdmin ? [APP_MODE_TAB] : []), ...(canClear ? [CLEAR_DB_TAB] : [])];
}

/** The tab whose section shows: the active one when available, else the business tab. */
export function shownTab(active: string, tabs: readonly SettingsTab[]): string {
  return tabs.some((t) => t.id === active) ? active : "business";
}
