// Turning audit records' raw values (ids, status words, method codes, timestamps) into readable,
// translated text. Names come only from maps the caller built from loaded stores; a reference
// that no map knows reads as a deleted record with a shortened id.
import { isValid } from "date-fns";
import { fmtDate } from "../format/dateLocale";
import { DATE_AND_TIME } from "../format/formatters";

export type Lookup = ReadonlyMap<string, string>;

export const AUDIT_REFERENCE_TYPES = [
  ["product", "products", "Deleted product ({{id}})"],
  ["category", "categories", "Deleted category ({{id}})"],
  ["kitchen_station", "kitchenStations", "Deleted station ({{id}})"],
  ["kitchen_printer", "kitchenPrinters", "Deleted printer ({{id}})"],
  ["customer", "customers", "Deleted customer ({{id}})"],
  ["user", "users", "Deleted user ({{id}})"],
  ["table", "tables", "Deleted table ({{id}})"],
  ["waiter", "waiters", "Deleted waiter ({{id}})"],
  ["livreur", "livreurs", "Deleted driver ({{id}})"],
  ["cash_register", "cashRegisters", "Deleted register ({{id}})"],
  ["expense_category", "expenseCategories", "Deleted expense category ({{id}})"],
  ["supplier", "suppliers", "Deleted supplier ({{id}})"],
  ["ingredient", "ingredients", "Deleted ingredient ({{id}})"],
  ["order", "orders", "Deleted order ({{id}})"],
  ["exercise", "exercises", "Deleted exercise ({{id}})"],
] as const;

export type AuditEntityType = (typeof AUDIT_REFERENCE_TYPES)[number][0];
export type LookupName = (typeof AUDIT_REFERENCE_TYPES)[number][1];

export interface AuditCtx {
  t: (key: string, fallback?: string, vars?: Record<string, string | number>) => string;
  at: (key: string, english: string, params?: Record<string, unknown>) => string;
  fmt: (amount: number) => string;
  formatDateTime: (value: unknown) => string;
  lookups: Partial<Record<LookupName, Lookup>>;
  rtl: boolean;
  currentTerminalId: string;
}

export interface AuditReference {
  id: string;
  entityType: string;
  label: string;
  source: "denormalized" | "store" | "empty" | "unknown";
}

const PLACEHOLDER = /{{\s*([A-Za-z0-9_]+)\s*}}/g;

/** The lookup with an English fallback: a missing, empty or echoed answer gives `english`. */
export function makeAt(t: AuditCtx["t"]): AuditCtx["at"] {
  return (key, english, params) => {
    let answer = "";
    try {
      answer = t(key, "", params as Record<string, string | number> | undefined);
    } catch {
      answer = "";
    }
    if (answer && answer !== key) return answer;
    if (!params) return english;
    return english.replace(PLACEHOLDER, (_, name: string) =>
      params[name] === undefined || params[name] === null ? "" : String(params[name]),
    );
  };
}

export const shortRefId = (id: string) => (id.length > 8 ? `${id.slice(0, 6)}…` : id);

const trimmedText = (value: unknown) => (typeof value === "string" ? value.trim() : "");

/** One id-to-name map from a store's records; blank ids and names are left out. */
export function lookupOf<T>(
  records: readonly T[],
  id: (r: T) => unknown,
  name: (r: T) => unknown,
): Lookup {
  const out = new Map<string, string>();
  for (const r of records) {
    const key = trimmedText(id(r));
    const label = trimmedText(name(r));
    if (key && label) out.set(key, label);
  }
  return out;
}

export function resolveAuditReference(
  entityType: string,
  id: unknown,
  ctx: Pick<AuditCtx, "at" | "lookups">,
  options: { storedName?: unknown; preferStored?: boolean } = {},
): AuditReference {
  const i = trimmedText(id);
  const n = trimmedText(options.storedName);
  const preferStored = options.preferStored !== false;
  if (preferStored && n) return { id: i, entityType, label: n, source: "denormalized" };
  const row = AUDIT_REFERENCE_TYPES.find(([type]) => type === entityType);
  const known = i && row ? ctx.lookups[row[1]]?.get(i)?.trim() : "";
  if (known) return { id: i, entityType, label: known, source: "store" };
  if (n) return { id: i, entityType, label: n, source: "denormalized" };
  if (!i) return { id: "", entityType, label: ctx.at("audit.ref.none", "—"), source: "empty" };
  const [key, english] = row
    ? [`audit.ref.unknown.${row[0]}`, row[2]]
    : ["audit.ref.unknown.generic", "Deleted record ({{id}})"];
  return {
    id: i,
    entityType,
    label: ctx.at(key, english, { id: shortRefId(i) }),
    source: "unknown",
  };
}

type Table = Record<string, [string, string]>;

const STATUS: Table = {
  pending: ["status.pending", "Pending"],
  preparing: ["status.preparing", "Preparing"],
  cooking: ["status.cooking", "Cooking"],
  ready: ["status.ready", "Ready"],
  out_for_delivery: ["status.out_for_delivery", "Out for Delivery"],
  served: ["status.served", "Served"],
  completed: ["status.completed", "Completed"],
  cancelled: ["status.cancelled", "Cancelled"],
  refunded: ["status.refunded", "Refunded"],
  sent_to_kitchen: ["audit.enum.status.sent_to_kitchen", "Sent to kitchen"],
  in_preparation: ["audit.enum.status.in_preparation", "In preparation"],
  in_progress: ["audit.enum.status.in_progress", "In progress"],
};
const PAYMENT_STATUS: Table = {
  unpaid: ["audit.enum.payment_status.unpaid", "Unpaid"],
  partial: ["audit.enum.payment_status.partial", "Partially paid"],
  paid: ["audit.enum.payment_status.paid", "Paid"],
  refunded: ["status.refunded", "Refunded"],
};
const ORDER_TYPE: Table = {
  dine_in: ["dine_in", "Dine In"],
  takeaway: ["takeaway", "Takeaway"],
  delivery: ["delivery", "Delivery"],
  pickup: ["audit.enum.order_type.pickup", "Pickup"],
  kiosk: ["audit.enum.order_type.kiosk", "Kiosk"],
};
const PAYMENT_METHOD: Table = {
  cash: ["cash", "Cash"],
  card: ["card", "Card"],
  credit: ["audit.enum.method.credit", "Credit"],
  mobile: ["audit.enum.method.mobile", "Mobile"],
  ewallet: ["app", "App"],
  term: ["orders.filters.method_term", "Term (On Account)"],
  split: ["orders.filters.method_split", "Split"],
  check: ["audit.enum.method.check", "Cheque"],
  other: ["audit.enum.method.other", "Other"],
  unknown: ["common.unknown", "Unknown"],
};

type Labeller = (value: unknown, ctx: Pick<AuditCtx, "at">) => string;

function labeller(table: Table, normalise: (v: string) => string = (v) => v): Labeller {
  return (value, ctx) => {
    const text = value === undefined || value === null ? "" : String(value).trim();
    if (!text) return ctx.at("audit.ref.none", "—");
    const row = table[text] ?? table[normalise(text.toLowerCase())];
    return row ? ctx.at(row[0], row[1]) : text;
  };
}

export const ENUM_FIELD_LABELLERS: Record<
  "status" | "payment_status" | "order_type" | "payment_method",
  Labeller
> = {
  status: labeller(STATUS),
  payment_status: labeller(PAYMENT_STATUS),
  order_type: labeller(ORDER_TYPE, (v) => v.replace(/-/g, "_")),
  payment_method: labeller(PAYMENT_METHOD),
};

export const paymentMethodLabel = ENUM_FIELD_LABELLERS.payment_method;

function parseDate(value: unknown): Date | null {
  if (value === undefined || value === null || value === "") return null;
  if (value instanceof Date) return isValid(value) ? value : null;
  if (typeof value === "number") {
    const d = new Date(value);
    return isValid(d) ? d : null;
  }
  if (typeof value === "string") {
    // The data server writes a space between the date and the time.
    const d = new Date(value.trim().replace(" ", "T"));
    return isValid(d) ? d : null;
  }
  return null;
}

/**
 * A date in the library's pattern language ("PPp", "PP", "yyyy-MM-dd HH:mm"), with the month and
 * day names of `language`; "—" when none.
 */
export function safeFormat(value: unknown, pattern: string, language: string): string {
  const d = parseDate(value);
  return d ? fmtDate(d, pattern, language) : "—";
}

/** The parts of a date each place of the trail shows, written in the reader's language. */
export const AUDIT_DATE_PARTS = {
  row: { month: "short", day: "numeric", hour: "2-digit", minute: "2-digit" },
  csv: DATE_AND_TIME,
  ticketRow: { month: "2-digit", day: "2-digit", hour: "2-digit", minute: "2-digit" },
} satisfies Record<string, Intl.DateTimeFormatOptions>;

/** A trail date through the language's date formatter (`useFormatters().formatDate`); "—" when none. */
export function auditDate(
  value: unknown,
  parts: Intl.DateTimeFormatOptions,
  formatDate: (value: Date, options: Intl.DateTimeFormatOptions) => string,
): string {
  const d = parseDate(value);
  return d ? formatDate(d, parts) : "—";
}

/** The same reading; a missing or invalid value gives now. */
export function toValidDate(value: unknown): Date {
  return parseDate(value) ?? new Date();
}

/** The terminal's label: this device, another device by its first six characters, or unknown. */
export function terminalLabel(
  raw: string,
  ctx: Pick<AuditCtx, "at" | "currentTerminalId">,
): string {
  const id = raw.trim();
  if (!id) return ctx.at("audit.terminal.unknown", "Unknown device");
  if (id === ctx.currentTerminalId) return ctx.at("audit.terminal.this_device", "This device");
  return ctx.at("audit.terminal.other", "Device {{id}}", { id: id.slice(0, 6) });
}
