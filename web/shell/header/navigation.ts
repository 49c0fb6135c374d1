// What the bottom bar and the More menu offer, and to whom. Permission keys are legacy keys or
// catalogue ids, checked through the user store's hasPermission.

export interface BottomNavEntry {
  route: string;
  labelKey?: string;
  label: string;
  permission?: string;
  kind: "link" | "centre" | "more";
}

export const BOTTOM_NAV_ENTRIES: readonly BottomNavEntry[] = [
  {
    route: "/dashboard",
    labelKey: "nav.home",
    label: "Home",
    permission: "view_dashboard",
    kind: "link",
  },
  {
    route: "/orders",
    labelKey: "nav.orders",
    label: "Orders",
    permission: "invoice_view",
    kind: "link",
  },
  { route: "/pos", labelKey: "nav.pos", label: "POS", permission: "pos_add_item", kind: "centre" },
  {
    route: "/tables",
    labelKey: "nav.table",
    label: "Table",
    permission: "pos_add_item",
    kind: "link",
  },
  { route: "#more", labelKey: "nav.more", label: "More", kind: "more" },
];

/** A link is active on its own path and on the paths below it, not on longer names. */
export function isActiveRoute(pathname: string, route: string): boolean {
  return pathname === route || pathname.startsWith(`${route}/`);
}

export type Check = (permission: string) => boolean;

/** Before the bar has mounted only More shows; afterwards the entries the user may open. */
export function visibleBottomEntries(mounted: boolean, check: Check): BottomNavEntry[] {
  return BOTTOM_NAV_ENTRIES.filter(
    (entry) => !entry.permission || (mounted && check(entry.permission)),
  );
}

export type RestaurantSwitch = "inventoryEnabled" | "erpEnabled";

export interface MoreTile {
  id: string;
  icon: string;
  labelKey?: string;
  label: string;
  descKey?: string;
  desc: string;
  route?: string;
  settingsTab?: string;
  permission: string;
  /**
   * The right the screen behind the tile asks for, where it is not the tile's own: without it
   * the tile would open on "Access Denied", so it is not offered.
   */
  screenRight?: string;
  needs?: RestaurantSwitch;
}

export interface MoreGroup {
  id: string;
  headingKey: string;
  heading: string;
  tiles: readonly MoreTile[];
}

// prettier-ignore
export const MORE_GROUPS: readonly MoreGroup[] = [
  {
    id: "management",
    headingKey: "more.category.management",
    heading: "Management & Operations",
    tiles: [
      { id: "customers", icon: "users", labelKey: "more.customers.label", label: "Customers", descKey: "more.customers.desc", desc: "CRM, History & Loyalty", route: "/customers", permission: "invoice_view" },
      { id: "products", icon: "utensils", labelKey: "more.products.label", label: "Products / Menu", descKey: "more.products.desc", desc: "Dishes, Prices & Images", route: "/products", permission: "items_view" },
      { id: "supplements", icon: "plus", labelKey: "supplements.title", label: "Supplements", descKey: "supplements.desc", desc: "Manage global add-ons, extras, and item supplements.", route: "/supplements", permission: "items_view" },
      { id: "inventory", icon: "boxes", labelKey: "inventory.hub.title", label: "Inventory", descKey: "inventory.hub.desc", desc: "Ingredients, stock, waste & reports", route: "/inventory", permission: "inventory.view", needs: "inventoryEnabled" },
      { id: "erp-products", icon: "package", labelKey: "erp.products", label: "Products", descKey: "erp.enable_desc", desc: "Enable the ERP Product Master and Retail POS — a separate catalog and checkout for retail goods, independent of the restaurant menu. Existing data is preserved when off.", route: "/erp/products", permission: "erp.products.view", needs: "erpEnabled" },
      { id: "erp-pos", icon: "scan", labelKey: "erp.pos", label: "Retail POS", descKey: "erp.pos_desc", desc: "Retail checkout — scan, tender, receipt", route: "/erp/pos", permission: "erp.pos.sell", needs: "erpEnabled" },
      { id: "erp-categories", icon: "folder", labelKey: "erp.categories", label: "Categories", descKey: "erp.categories_desc", desc: "Organize the ERP catalog", route: "/erp/categories", permission: "erp.products.view", needs: "erpEnabled" },
      { id: "waiters", icon: "user-check", labelKey: "more.waiters.label", label: "Waiters", descKey: "more.waiters.desc", desc: "Performance & Stats", route: "/waiters", permission: "waiter_view" },
      { id: "livreurs", icon: "bike", labelKey: "more.livreurs.label", label: "Drivers", descKey: "more.livreurs.desc", desc: "Deliveries & COD Tracking", route: "/livreurs", permission: "livreur_view" },
      { id: "reservations", icon: "calendar", labelKey: "reservations.title", label: "Reservations", descKey: "reservations.desc", desc: "Manage restaurant bookings", route: "/reservations", permission: "invoice_view", screenRight: "reservations.view" },
      { id: "promotions", icon: "tag", labelKey: "promotions.title", label: "Promotions & Offers", descKey: "promotions.desc", desc: "Manage discounts and offers", route: "/promotions", permission: "items_view" },
      { id: "kiosk", icon: "monitor", labelKey: "kiosk.title", label: "Kiosk Mode", descKey: "kiosk.desc", desc: "Self-ordering interface", route: "/kiosk", permission: "items_view" },
    ],
  },
  {
    id: "kitchen",
    headingKey: "kitchen_and_queue",
    heading: "Kitchen & Queue",
    tiles: [
      { id: "kds", icon: "chef", label: "Kitchen Display (KDS)", desc: "Kitchen order tracker", route: "/kds", permission: "pos_add_item" },
      { id: "queue", icon: "list", label: "Customer Queue", desc: "Customer-facing queue display", route: "/queue", permission: "pos_add_item" },
      { id: "pickup", icon: "bell", label: "Pickup Station", desc: "Confirm and handoff ready orders", route: "/pickup", permission: "pos_add_item" },
    ],
  },
  {
    id: "finance",
    headingKey: "more.category.finance",
    heading: "Finance & Reports",
    tiles: [
      { id: "owner-analytics", icon: "chart", labelKey: "analytics.nav.label", label: "Owner Analytics", descKey: "analytics.nav.desc", desc: "Executive financial health at a glance", route: "/owner-analytics", permission: "analytics.owner.view" },
      { id: "zreport", icon: "file", labelKey: "more.zreport.label", label: "Z Report", descKey: "more.zreport.desc", desc: "End of Day sales & balances", route: "/reports", permission: "report_z_view" },
      { id: "cash", icon: "wallet", labelKey: "more.cash.label", label: "Cash Management", descKey: "more.cash.desc", desc: "Shifts & Drawer Balance", route: "/cash-management", permission: "report_z_view", screenRight: "cash.view" },
      { id: "expenses", icon: "receipt", labelKey: "more.expenses.label", label: "Expenses", descKey: "more.expenses.desc", desc: "Operational Costs", route: "/expenses", permission: "report_z_view" },
    ],
  },
  {
    id: "system",
    headingKey: "more.category.system",
    heading: "System & Settings",
    tiles: [
      { id: "staff", icon: "shield", labelKey: "more.staff.label", label: "Staff Users", descKey: "more.staff.desc", desc: "Access & Permissions", route: "/staff", permission: "user_view" },
      { id: "settings", icon: "settings", labelKey: "more.settings.label", label: "General Settings", descKey: "more.settings.desc", desc: "Sound, Currency & Receipts", settingsTab: "general", permission: "config_company_edit" },
      { id: "erp-settings", icon: "sliders", labelKey: "erp.settings.title", label: "ERP Platform", descKey: "erp.settings.subtitle", desc: "Configuration for the ERP catalog, retail checkout and inventory", route: "/settings/erp", permission: "erp.settings.manage" },
    ],
  },
];

export type Switches = Partial<Record<RestaurantSwitch, boolean>>;

/** The groups with the tiles the user may open; a group left empty is dropped. */
export function visibleMoreGroups(check: Check, switches: Switches): MoreGroup[] {
  return MORE_GROUPS.map((group) => ({
    ...group,
    tiles: group.tiles.filter(
      (tile) =>
        check(tile.permission) &&
        (!tile.screenRight || check(tile.screenRight)) &&
        (!tile.needs || switches[tile.needs] === true),
    ),
  })).filter((group) => group.tiles.length > 0);
}

export function tileDestination(tile: MoreTile): string {
  return tile.settingsTab ? `/settings/pos?tab=${tile.settingsTab}` : (tile.route ?? "/");
}
