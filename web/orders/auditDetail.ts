// An expanded audit entry's table: each field that differs between the entry's before and after
// records, with both values as the staff read them.
import { parseItemList } from "./auditItems";
import { ENUM_FIELD_LABELLERS, resolveAuditReference, type AuditCtx } from "./auditLabels";

const FIELDS: [string, string][] = [
  ["status", "Status"],
  ["payment_status", "Payment status"],
  ["payment_method", "Payment method"],
  ["amount_paid", "Amount paid"],
  ["balance", "Balance"],
  ["tip", "Tip"],
  ["subtotal", "Subtotal"],
  ["discount", "Discount"],
  ["discount_value", "Discount value"],
  ["tax", "Tax"],
  ["total", "Total"],
  ["table_name", "Table"],
  ["customer_name", "Customer"],
  ["order_type", "Order type"],
];
const MONEY = new Set(["amount_paid", "balance", "tip", "subtotal", "discount", "tax", "total"]);
const REFERENCES: Record<string, string> = { customer_name: "customer", table_name: "table" };

export interface AuditFieldRow {
  field: string;
  label: string;
  before: string;
  after: string;
}

const recordOf = (value: unknown): Record<string, unknown> | null =>
  value && typeof value === "object" && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : null;
const textOf = (value: unknown) => (value === undefined || value === null ? "" : String(value));

function shown(field: string, value: unknown, ctx: Pick<AuditCtx, "at" | "fmt" | "lookups">) {
  const text = textOf(value).trim();
  if (!text) return "—";
  if (MONEY.has(field)) {
    const n = Number(text);
    return Number.isFinite(n) ? ctx.fmt(n) : text;
  }
  if (field in ENUM_FIELD_LABELLERS)
    return ENUM_FIELD_LABELLERS[field as keyof typeof ENUM_FIELD_LABELLERS](text, ctx);
  if (REFERENCES[field])
    return resolveAuditReference(REFERENCES[field], "", ctx, { storedName: text }).label;
  return text;
}

/** The differing fields, items first (as line counts); none when neither side is a record. */
export function auditFieldRows(
  before: unknown,
  snapshot: unknown,
  ctx: Pick<AuditCtx, "at" | "fmt" | "lookups">,
): AuditFieldRow[] {
  const b = recordOf(before) ?? {};
  const a = recordOf(snapshot) ?? {};
  const rows: AuditFieldRow[] = [];
  if ("items" in b || "items" in a) {
    const [nb, na] = [parseItemList(b.items).length, parseItemList(a.items).length];
    if (nb !== na)
      rows.push({
        field: "items",
        label: ctx.at("orders.audit.f.items", "Items"),
        before: String(nb),
        after: String(na),
      });
  }
  for (const [field, english] of FIELDS) {
    if (textOf(b[field]) === textOf(a[field])) continue;
    rows.push({
      field,
      label: ctx.at(`orders.audit.f.${field}`, english),
      before: shown(field, b[field], ctx),
      after: shown(field, a[field], ctx),
    });
  }
  return rows;
}
