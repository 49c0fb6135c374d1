// An expense's history as the detail panel shows it: the server's audit rows turned into
// entries with their changed fields.
import { format } from "date-fns";
import type { ExpenseAuditRecord } from "./expensesApi";

export const AUDIT_ACTIONS = [
  "expense_created",
  "expense_edited",
  "receipt_added",
  "receipt_removed",
  "receipt_replaced",
  "expense_deleted",
] as const;

/** The compared fields in their order, with the label key and English text of each. */
export const AUDIT_FIELDS: readonly [field: string, key: string, label: string][] = [
  ["amount", "expenses.audit.field.amount", "Amount"],
  ["description", "expenses.audit.field.title", "Title"],
  ["category", "expenses.audit.field.category", "Category"],
  ["source_id", "expenses.audit.field.register", "Cash Register"],
  ["payment_method", "expenses.audit.field.method", "Method"],
  ["recipient", "expenses.audit.field.recipient", "Paid to"],
  ["note", "expenses.audit.field.note", "Description"],
  ["status", "expenses.audit.field.status", "Status"],
  ["date", "expenses.audit.field.date", "Date"],
];

export interface AuditContext {
  t: (key: string, fallback: string, vars?: Record<string, string | number>) => string;
  fmt: (amount: unknown) => string;
  registerName: (id: string) => string | undefined;
  categoryName: (id: string) => string | undefined;
}

export interface FieldChange {
  field: string;
  label: string;
  from: string;
  to: string;
}

export interface HistoryEntry {
  id: string;
  action: string;
  actionLabel: string;
  at: string;
  actor: string;
  changes: FieldChange[];
  summary: string;
}

const blank = (value: unknown) => value === undefined || value === null || value === "";

/** A reference by id: its current name, or a mark that it was deleted. */
function reference(
  id: string,
  name: string | undefined,
  kind: "register" | "category",
  ctx: AuditContext,
) {
  if (!id) return "—";
  if (name) return name;
  const short = id.length > 8 ? `${id.slice(0, 6)}…` : id;
  return kind === "register"
    ? ctx.t("audit.deleted_register", "Deleted register ({{id}})", { id: short })
    : ctx.t("audit.deleted_expense_category", "Deleted expense category ({{id}})", { id: short });
}

function shown(field: string, value: unknown, ctx: AuditContext): string {
  if (blank(value)) return ctx.t("expenses.audit.empty", "(empty)");
  const text = String(value);
  if (field === "amount") return ctx.fmt(Number(value));
  if (field === "category") return reference(text, ctx.categoryName(text), "category", ctx);
  if (field === "source_id") return reference(text, ctx.registerName(text), "register", ctx);
  if (field === "payment_method") return ctx.t(`common.${text}`, text);
  if (field === "date") {
    const date = new Date(text.includes("T") ? text : text.replace(" ", "T"));
    return Number.isNaN(date.getTime()) ? text : format(date, "PP");
  }
  return text;
}

const comparable = (field: string, value: unknown) =>
  field === "amount"
    ? blank(value)
      ? ""
      : String(Number(value))
    : blank(value)
      ? ""
      : String(value);

export function fieldChanges(
  before: Record<string, unknown> | null,
  after: Record<string, unknown> | null,
  ctx: AuditContext,
): FieldChange[] {
  const changes: FieldChange[] = [];
  for (const [field, key, label] of AUDIT_FIELDS) {
    const old = before?.[field];
    const now = after?.[field];
    if (comparable(field, old) === comparable(field, now)) continue;
    changes.push({
      field,
      label: ctx.t(key, label),
      from: before ? shown(field, old, ctx) : ctx.t("expenses.audit.empty", "(empty)"),
      to: after ? shown(field, now, ctx) : ctx.t("expenses.audit.empty", "(empty)"),
    });
  }
  return changes;
}

const ACTION_LABELS: Record<string, string> = {
  expense_created: "Created",
  expense_edited: "Edited",
  receipt_added: "Receipt Added",
  receipt_removed: "Receipt Removed",
  receipt_replaced: "Receipt Replaced",
  expense_deleted: "Deleted",
};

export function historyEntries(
  records: readonly ExpenseAuditRecord[],
  expense: { id: string; createdBy: string; createdAt?: Date | string },
  ctx: AuditContext,
): HistoryEntry[] {
  const label = (action: string) =>
    action in ACTION_LABELS
      ? ctx.t(`expenses.audit.action.${action}`, ACTION_LABELS[action])
      : ctx.t("expenses.audit.action.other", "Updated");
  if (records.length === 0) {
    return [
      {
        id: `${expense.id}-created`,
        action: "expense_created",
        actionLabel: label("expense_created"),
        at: expense.createdAt
          ? String(
              expense.createdAt instanceof Date
                ? expense.createdAt.toISOString()
                : expense.createdAt,
            )
          : "",
        actor: expense.createdBy,
        changes: [],
        summary: "",
      },
    ];
  }
  return records.map((r) => ({
    id: r.id,
    action: r.actionType || "other",
    actionLabel: label(r.actionType),
    at: r.created,
    actor: r.actorName,
    changes: fieldChanges(r.before, r.snapshot, ctx),
    summary: r.summary,
  }));
}

/** The entry's one line: two changes, then how many more; without changes, the summary. */
export function entryLine(entry: HistoryEntry, ctx: AuditContext): string {
  if (entry.changes.length === 0) return entry.summary;
  const first = entry.changes
    .slice(0, 2)
    .map((c) => `${c.label}: ${c.from} → ${c.to}`)
    .join(", ");
  const rest = entry.changes.length - 2;
  return rest > 0
    ? `${first}  +${ctx.t("expenses.audit.more", "{{count}} more", { count: rest })}`
    : first;
}
