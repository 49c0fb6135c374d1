// An audit entry made readable: its headline, its change lines, its actor and terminal, and the
// trail's CSV export.
import { format } from "date-fns";
import { csvField } from "../format/csv";
import type { AuditFilter, OrderAuditEntry } from "./auditApi";
import { classifyItemChange, diffOrderItems, type ItemChange } from "./auditItems";
import {
  ENUM_FIELD_LABELLERS,
  resolveAuditReference,
  terminalLabel,
  type AuditCtx,
  type AuditReference,
} from "./auditLabels";

export type AuditToken =
  | { kind: "text"; text: string }
  | { kind: "money"; value: number; text: string }
  | { kind: "qty"; value: number; text: string }
  | { kind: "enum"; raw: string; text: string }
  | { kind: "ref"; ref: AuditReference; text: string };

export type AuditChange = "added" | "removed" | "increased" | "decreased" | "changed";

export interface AuditLine {
  key: string;
  label: string;
  change: AuditChange;
  tokens?: AuditToken[];
  before?: AuditToken[];
  after?: AuditToken[];
}

export interface AuditView {
  id: string;
  actionType: string;
  headline: AuditToken[];
  lines: AuditLine[];
  actor: AuditReference;
  terminal: { raw: string; label: string };
  financialDelta: number;
  headlineFromLineKey?: string;
}

export const ACTIONS: Record<string, { key: string; english: string; tone: string }> = {
  order_created: {
    key: "orders.audit.action.order_created",
    english: "Order Created",
    tone: "emerald",
  },
  items_modified: {
    key: "orders.audit.action.items_modified",
    english: "Items Modified",
    tone: "amber",
  },
  discount_changed: {
    key: "orders.audit.action.discount_changed",
    english: "Discount Changed",
    tone: "purple",
  },
  order_voided: { key: "orders.audit.action.order_voided", english: "Order Voided", tone: "rose" },
  table_changed: {
    key: "orders.audit.action.table_changed",
    english: "Table Changed",
    tone: "sky",
  },
  payment_edited: {
    key: "orders.audit.action.payment_edited",
    english: "Payment Edited",
    tone: "indigo",
  },
  held_recovery_started: {
    key: "audit.action.held_recovery_started",
    english: "Recovery Started",
    tone: "slate",
  },
  held_recovery_completed: {
    key: "audit.action.held_recovery_completed",
    english: "Recovery Finished",
    tone: "slate",
  },
  other: { key: "orders.audit.action.other", english: "Order Updated", tone: "slate" },
};

const ITEM_ACTIONS = new Set(["items_modified", "order_created"]);

/** The Action filter's types, in the order it offers them after "All actions". */
export const FILTER_ACTIONS = [
  "payment_edited",
  "items_modified",
  "discount_changed",
  "order_voided",
  "table_changed",
  "order_created",
  "other",
] as const;

export const actionLabel = (type: string, ctx: Pick<AuditCtx, "at">) => {
  const row = ACTIONS[type] ?? ACTIONS.other;
  return ctx.at(row.key, row.english);
};
export const badgeLabel = (type: string, ctx: Pick<AuditCtx, "at">) => {
  const row = ACTIONS[type];
  return row ? ctx.at(row.key, row.english) : type;
};

const FIELDS = [
  ["status", "Status"],
  ["payment_status", "Payment status"],
  ["payment_method", "Payment method"],
  ["order_type", "Order type"],
  ["subtotal", "Subtotal"],
  ["discount", "Discount"],
  ["discount_value", "Discount value"],
  ["tax", "Tax"],
  ["tip", "Tip"],
  ["total", "Total"],
  ["amount_paid", "Amount paid"],
  ["balance", "Balance"],
  ["table_name", "Table"],
  ["customer_name", "Customer"],
  ["note", "Note"],
  ["cancel_note", "Cancellation note"],
] as const;
const MONEY = new Set([
  "amount_paid",
  "balance",
  "tip",
  "subtotal",
  "discount",
  "discount_value",
  "tax",
  "total",
]);
const ENUMS = new Set(["status", "payment_status", "order_type", "payment_method"]);
const HEADLINE_FIELDS = ["status", "payment_status", "total", "payment_method"];

const record = (v: unknown): Record<string, unknown> | null =>
  v && typeof v === "object" && !Array.isArray(v) ? (v as Record<string, unknown>) : null;
const asText = (v: unknown) => (v === undefined || v === null ? "" : String(v));
const joined = (tokens: AuditToken[] = []) =>
  tokens
    .map((t) => t.text)
    .join(" ")
    .replace(/\s+/g, " ")
    .trim();

function valueTokens(field: string, value: unknown, ctx: AuditCtx): AuditToken[] {
  const text = asText(value);
  if (!text) return [{ kind: "text", text: ctx.at("audit.ref.none", "—") }];
  if (MONEY.has(field))
    return [{ kind: "money", value: Number(value), text: ctx.fmt(Number(value)) }];
  if (ENUMS.has(field))
    return [
      {
        kind: "enum",
        raw: text,
        text: ENUM_FIELD_LABELLERS[field as keyof typeof ENUM_FIELD_LABELLERS](text, ctx),
      },
    ];
  return [{ kind: "text", text }];
}

const qty = (n: number, ctx: AuditCtx): AuditToken => ({
  kind: "qty",
  value: n,
  text: ctx.at("audit.item.qty", "×{{n}}", { n }),
});

function itemLine(c: ItemChange, ctx: AuditCtx): AuditLine {
  const name = c.name || ctx.at("audit.item.unnamed", "Unnamed item");
  const q = (l?: Record<string, unknown>) => (l?.quantity === undefined ? 1 : Number(l.quantity));
  const sub = (key: string, english: string) => `${name} · ${ctx.at(key, english)}`;
  const t = (s: string): AuditToken[] => [
    { kind: "text", text: s || ctx.at("audit.ref.none", "—") },
  ];
  switch (c.kind) {
    case "added":
      return { key: c.key, label: name, change: "added", tokens: [qty(q(c.after), ctx)] };
    case "removed":
      return { key: c.key, label: name, change: "removed", tokens: [qty(q(c.before), ctx)] };
    case "quantity":
      return {
        key: c.key,
        label: name,
        change: q(c.after) > q(c.before) ? "increased" : "decreased",
        before: [qty(q(c.before), ctx)],
        after: [qty(q(c.after), ctx)],
      };
    case "weight": {
      const unit = asText(c.after?.weightUnit ?? c.before?.weightUnit);
      const w = (l?: Record<string, unknown>) => `${asText(l?.weight)}${unit ? ` ${unit}` : ""}`;
      return {
        key: c.key,
        label: name,
        change: Number(c.after?.weight) > Number(c.before?.weight) ? "increased" : "decreased",
        before: t(w(c.before)),
        after: t(w(c.after)),
      };
    }
    case "price":
      return {
        key: c.key,
        label: name,
        change: "changed",
        before: valueTokens("total", c.before?.basePrice ?? 0, ctx),
        after: valueTokens("total", c.after?.basePrice ?? 0, ctx),
      };
    case "variant": {
      const v = (l?: Record<string, unknown>) => asText(record(l?.selectedVariant)?.name);
      return {
        key: c.key,
        label: sub("audit.item.variant", "Variant"),
        change: "changed",
        before: t(v(c.before)),
        after: t(v(c.after)),
      };
    }
    case "addons": {
      const a = (l?: Record<string, unknown>) =>
        (Array.isArray(l?.selectedAddons) ? (l.selectedAddons as unknown[]) : [])
          .map((x) => asText(record(x)?.name))
          .filter(Boolean)
          .join(", ");
      return {
        key: c.key,
        label: sub("audit.item.addons", "Add-ons"),
        change: "changed",
        before: t(a(c.before)),
        after: t(a(c.after)),
      };
    }
    case "discount":
      return {
        key: c.key,
        label: sub("audit.item.discount", "Discount"),
        change: "changed",
        before: valueTokens("total", c.before?.discount ?? 0, ctx),
        after: valueTokens("total", c.after?.discount ?? 0, ctx),
      };
    case "note":
      return {
        key: c.key,
        label: sub("audit.item.note", "Note"),
        change: "changed",
        before: t(asText(c.before?.note)),
        after: t(asText(c.after?.note)),
      };
  }
}

export function renderAuditEntry(entry: OrderAuditEntry, ctx: AuditCtx): AuditView {
  const b = record(entry.before);
  const a = record(entry.snapshot);
  // Only these entries are about the lines; the lines of any other entry are only context.
  const itemChanges =
    (b || a) && ITEM_ACTIONS.has(entry.actionType) ? diffOrderItems(b?.items, a?.items) : [];
  const lines: AuditLine[] = itemChanges.map((c) => itemLine(c, ctx));
  if (b || a)
    for (const [field, english] of FIELDS) {
      const before = asText(b?.[field]);
      const after = asText(a?.[field]);
      if (before === after) continue;
      const money = MONEY.has(field) && Number(before) !== Number(after);
      lines.push({
        key: `field:${field}`,
        label: ctx.at(`audit.field.${field}`, english),
        change: money ? (Number(after) > Number(before) ? "increased" : "decreased") : "changed",
        before: valueTokens(field, b?.[field], ctx),
        after: valueTokens(field, a?.[field], ctx),
      });
    }
  const fallback = entry.summary || actionLabel(entry.actionType, ctx);
  let headline: AuditToken[] = [{ kind: "text", text: fallback }];
  let headlineFromLineKey: string | undefined;
  if (itemChanges.length > 0) {
    headline = [
      {
        kind: "text",
        text: ctx.at("audit.headline.items", "{{n}} item change(s)", { n: itemChanges.length }),
      },
    ];
  } else if (lines.length > 0) {
    const line =
      HEADLINE_FIELDS.map((f) => lines.find((l) => l.key === `field:${f}`)).find(Boolean) ??
      lines[0];
    const bt = joined(line.before);
    const atx = joined(line.after);
    headline = [{ kind: "text", text: bt && atx ? `${line.label}: ${bt} → ${atx}` : line.label }];
    headlineFromLineKey = line.key;
  } else if (b || a) {
    const kind = classifyItemChange(b?.items, a?.items);
    if (kind === "kitchen")
      headline = [{ kind: "text", text: ctx.at("audit.headline.kitchen", "Sent to kitchen") }];
    else if (kind === "cogs")
      headline = [
        { kind: "text", text: ctx.at("audit.headline.cogs", "Cost figures recalculated") },
      ];
    else if (kind === "system")
      headline = [{ kind: "text", text: ctx.at("audit.headline.system", "Updated automatically") }];
  }
  return {
    id: entry.id,
    actionType: entry.actionType,
    headline,
    lines,
    actor: resolveAuditReference("user", entry.actorId, ctx, { storedName: entry.actorName }),
    terminal: { raw: entry.terminal, label: terminalLabel(entry.terminal, ctx) },
    financialDelta: entry.financialDelta,
    ...(headlineFromLineKey ? { headlineFromLineKey } : {}),
  };
}

export function formatAuditLine(line: AuditLine, arrow: string): string {
  const prefix = line.change === "added" ? "+ " : line.change === "removed" ? "- " : "~ ";
  const head = `${prefix}${line.label}`.trim();
  if (line.tokens) {
    const rest = joined(line.tokens);
    return rest ? `${head}: ${rest}` : head;
  }
  const b = joined(line.before);
  const a = joined(line.after);
  if (b && a) return `${head}: ${b} ${arrow} ${a}`;
  if (b || a) return `${head}: ${b || a}`;
  return head;
}

export const headlineText = (view: AuditView) => joined(view.headline);

/** The trail as CSV: a byte order mark, every cell quoted, rows joined by CR LF. */
export function auditCsv(
  entries: readonly OrderAuditEntry[],
  ctx: AuditCtx,
  when: (created: string) => string,
): string {
  const header = [
    ctx.at("orders.audit.col_when", "When"),
    ctx.at("orders.audit.col_action", "Action"),
    ctx.at("orders.audit.user", "User"),
    ctx.at("print.history.col_terminal", "Terminal"),
    ctx.at("orders.audit.col_summary", "Summary"),
    ctx.at("orders.audit.col_delta", "Financial Delta"),
    ctx.at("audit.csv.details", "Details"),
    ctx.at("audit.csv.ref_ids", "Reference IDs"),
  ];
  const rows = entries.map((e) => {
    const view = renderAuditEntry(e, ctx);
    const details = [headlineText(view), ...view.lines.map((l) => formatAuditLine(l, "->"))]
      .filter(Boolean)
      .join(" | ");
    const refs = new Set<string>();
    for (const l of view.lines)
      for (const t of [...(l.tokens ?? []), ...(l.before ?? []), ...(l.after ?? [])])
        if (t.kind === "ref" && t.ref.id) refs.add(t.ref.id);
    if (view.actor.id) refs.add(view.actor.id);
    return [
      when(e.created),
      badgeLabel(e.actionType, ctx),
      view.actor.source === "empty" ? "—" : view.actor.label,
      e.terminal || "—",
      e.summary,
      e.financialDelta,
      details,
      [...refs].join(" "),
    ];
  });
  return "\uFEFF" + [header, ...rows].map((r) => r.map(csvField).join(",")).join("\r\n");
}

export const auditCsvName = (orderNumber: string, orderId: string) =>
  `order-${orderNumber || orderId}-audit.csv`;

/** The printed ticket's filter line: the parts that are set, "  ·  " between them. */
export function auditFilterLabel(f: AuditFilter, ctx: Pick<AuditCtx, "at">): string {
  const day = (d: Date | undefined) => (d ? format(d, "yyyy-MM-dd") : "…");
  const parts: string[] = [];
  if (f.action && f.action !== "all") parts.push(badgeLabel(f.action, ctx));
  if (f.actor && f.actor !== "all") parts.push(f.actor);
  if (f.from || f.to) parts.push(`${day(f.from)} → ${day(f.to)}`);
  if (f.search.trim()) parts.push(`"${f.search.trim()}"`);
  return parts.join("  ·  ");
}
