/** What the clear-database tab offers and sends; the data server decides and checks it all again. */

// `deletes` says what clearing the category removes, record kind by record kind, as the data
// server's registry of the same keys deletes it: the list and the confirmation show it.
export const CLEAR_CATEGORIES = [
  {
    key: "orders",
    label: "Orders & Payments",
    deletes:
      "Orders that are not on hold, with their payments, refunds, kitchen tickets, receipt prints and pager calls; online orders; retail sales.",
    sensitive: false,
  },
  {
    key: "held_orders",
    label: "Held / Open Orders",
    deletes:
      "Orders on hold, with their payments, kitchen tickets, receipt prints and pager calls, and the held-order recovery log.",
    sensitive: false,
  },
  {
    key: "customers",
    label: "Customers",
    deletes: "Customers with their loyalty points and point holds.",
    sensitive: true,
  },
  {
    key: "products",
    label: "Products & Menu",
    deletes:
      "Menu products, categories and supplements; the retail catalogue: products, variants, barcodes, categories and brands.",
    sensitive: true,
  },
  {
    key: "inventory",
    label: "Inventory & Recipes",
    deletes:
      "Ingredients, recipes, stock movements, receipts, counts, suppliers and their payments; retail stock movements.",
    sensitive: false,
  },
  {
    key: "reservations",
    label: "Reservations",
    deletes: "Reservations, online ones included.",
    sensitive: false,
  },
  {
    key: "cash",
    label: "Cash Registers",
    deletes: "The cash registers themselves and every movement in them.",
    sensitive: false,
  },
  {
    key: "reports",
    label: "Reports & Shifts",
    deletes: "Saved Z reports (the history of closed shifts).",
    sensitive: false,
  },
  {
    key: "expenses",
    label: "Expenses",
    deletes: "Expenses, their categories and their change history.",
    sensitive: false,
  },
  {
    key: "promotions",
    label: "Promotions",
    deletes: "Promotions and the record of their uses.",
    sensitive: false,
  },
  {
    key: "audit_logs",
    label: "Audit Logs",
    deletes: "The order audit trail and the cash drawer openings log.",
    sensitive: false,
  },
  {
    key: "staff",
    label: "Waiters & Drivers",
    deletes: "Waiters and delivery drivers (not the user accounts).",
    sensitive: true,
  },
  {
    key: "tables",
    label: "Tables & Floors",
    deletes: "Tables and floors.",
    sensitive: false,
  },
  { key: "kiosk", label: "Kiosk Orders", deletes: "Orders placed at the kiosk.", sensitive: false },
] as const;

export type CategoryKey = (typeof CLEAR_CATEGORIES)[number]["key"];
export const ALL_CATEGORY_KEYS: CategoryKey[] = CLEAR_CATEGORIES.map((c) => c.key);

export const CLEAR_PRESETS = [
  {
    key: "clear_sales",
    categories: ["orders", "cash", "reports"],
    label: "Clear Sales Data",
    description: "Orders, payments, cash registers and shift reports.",
    tone: "warning",
  },
  {
    key: "clear_operational",
    categories: ["orders", "held_orders", "reservations", "kiosk", "reports", "audit_logs"],
    label: "Clear Operational Data",
    description: "Orders, held orders, reservations, kiosk, reports and audit logs.",
    tone: "warning",
  },
  {
    key: "factory_reset",
    categories: ALL_CATEGORY_KEYS,
    label: "Factory Reset",
    description: "Erase all data. Users, roles and printer settings stay.",
    tone: "destructive",
  },
] as const satisfies readonly {
  key: string;
  categories: readonly CategoryKey[];
  label: string;
  description: string;
  tone: string;
}[];

export type PresetKey = (typeof CLEAR_PRESETS)[number]["key"];

export const CONFIRM_WORD = "CLEAR";
export const PRESERVED = "users, roles, settings, printers, kitchen stations";

export interface ClearSelection {
  categories: CategoryKey[];
  preset: PresetKey | null;
}

export function choosePreset(key: PresetKey): ClearSelection {
  const preset = CLEAR_PRESETS.find((p) => p.key === key)!;
  return { categories: [...preset.categories], preset: key };
}

/** Ticking or unticking a category by hand leaves any preset. */
export function toggleCategory(selection: ClearSelection, key: CategoryKey): ClearSelection {
  const has = selection.categories.includes(key);
  return {
    categories: has
      ? selection.categories.filter((c) => c !== key)
      : [...selection.categories, key],
    preset: null,
  };
}

export function isSensitive(selection: ClearSelection): boolean {
  return (
    selection.preset === "factory_reset" ||
    CLEAR_CATEGORIES.some((c) => c.sensitive && selection.categories.includes(c.key))
  );
}

export function selectedTotal(counts: Record<string, number>, categories: string[]): number {
  return categories.reduce((sum, c) => sum + (Number(counts[c]) || 0), 0);
}

/** Digits only, at most eight. */
export const pinText = (text: string) => text.replace(/\D/g, "").slice(0, 8);

export function isReady(
  selection: ClearSelection,
  confirm: string,
  pin: string,
  phase: string,
): boolean {
  return (
    selection.categories.length > 0 &&
    confirm === CONFIRM_WORD &&
    (!isSensitive(selection) || pin.length >= 4) &&
    phase === "idle"
  );
}

export function executeBody(selection: ClearSelection, backup: boolean, pin: string) {
  return {
    categories: selection.categories,
    ...(selection.preset ? { preset: selection.preset } : {}),
    backup,
    confirm: CONFIRM_WORD,
    ...(isSensitive(selection) ? { pin: pin.trim() } : {}),
  };
}

type Translate = (key: string, fallback?: string) => string;

/** The red panel's text for a refused or failed run. */
export function clearErrorText(error: unknown, t: Translate): string {
  const e = error as {
    response?: { error?: unknown; detail?: unknown };
    message?: unknown;
  } | null;
  const body = e?.response ?? {};
  const message = typeof e?.message === "string" ? e.message : "";
  const code =
    typeof body.error === "string" && body.error ? body.error : message || "unknown_error";
  const detail = typeof body.detail === "string" ? body.detail : "";
  const failed = t("settings.clear_db_failed", "The operation failed. Nothing was deleted.");
  const withDetail = (text: string) => (detail ? `${text} (${detail})` : text);
  switch (code) {
    case "invalid_pin":
      return t("settings.clear_db_bad_pin", "Incorrect security PIN.");
    case "backup_failed":
      return withDetail(
        t("settings.clear_db_backup_failed", "Backup failed — nothing was deleted."),
      );
    case "admin_only":
      return t("settings.clear_db_admin_only", "Administrators only.");
    case "invalid_confirm":
      return t("settings.clear_db_invalid_confirm", "Invalid confirmation text or password.");
  }
  if (detail) return withDetail(failed);
  return message || failed;
}
