// Reads of the order trail (`order_audit_logs`), written only by the data server.
import { endOfDay, startOfDay } from "date-fns";
import type { RecordModel } from "pocketbase";
import { filterSafe } from "../shell/recordFields";
import { pb } from "../shell/pb";

export const AUDIT_PAGE_SIZE = 25;
const EXPORT_PAGE = 200;
const LIST_FIELDS =
  "id,order_id,order_number,action_type,actor_id,actor_name,terminal,summary,financial_delta,created,before,snapshot";

export interface AuditFilter {
  orderId: string;
  action: string;
  actor: string;
  from?: Date;
  to?: Date;
  search: string;
}

export interface OrderAuditEntry {
  id: string;
  orderId: string;
  orderNumber: string;
  actionType: string;
  actorId: string;
  actorName: string;
  terminal: string;
  summary: string;
  financialDelta: number;
  created: string;
  before: unknown;
  snapshot: unknown;
  customerBalanceChange?: number;
  paymentBefore?: unknown;
  paymentAfter?: unknown;
  registerChanges?: unknown;
  metadata?: unknown;
}

const logs = () => pb.collection("order_audit_logs");
const quoted = (value: string) => `"${filterSafe(value)}"`;

/** The filter text; every value quoted with its quotes and backslashes removed. */
export function auditFilterText(f: AuditFilter): string {
  const out = [`order_id = ${quoted(f.orderId)}`];
  if (f.action && f.action !== "all") out.push(`action_type = ${quoted(f.action)}`);
  if (f.actor && f.actor !== "all") out.push(`actor_name = ${quoted(f.actor)}`);
  if (f.from) out.push(`created >= "${startOfDay(f.from).toISOString()}"`);
  if (f.to) out.push(`created <= "${endOfDay(f.to).toISOString()}"`);
  const q = filterSafe(f.search.trim());
  if (q) out.push(`(summary ~ "${q}" || actor_name ~ "${q}")`);
  return out.join(" && ");
}

const text = (v: unknown) => (typeof v === "string" ? v : "");
const num = (v: unknown) => (typeof v === "number" && Number.isFinite(v) ? v : 0);

export function toAuditEntry(r: RecordModel): OrderAuditEntry {
  return {
    id: r.id,
    orderId: text(r.order_id),
    orderNumber: text(r.order_number),
    actionType: text(r.action_type) || "other",
    actorId: text(r.actor_id),
    actorName: text(r.actor_name),
    terminal: text(r.terminal),
    summary: text(r.summary),
    financialDelta: num(r.financial_delta),
    created: text(r.created),
    before: r.before ?? null,
    snapshot: r.snapshot ?? null,
    ...(r.customer_balance_change !== undefined
      ? {
          customerBalanceChange: num(r.customer_balance_change),
          paymentBefore: r.payment_before ?? null,
          paymentAfter: r.payment_after ?? null,
          registerChanges: r.register_changes ?? null,
          metadata: r.metadata ?? null,
        }
      : {}),
  };
}

export const auditApi = {
  async fetchAuditPage(filter: AuditFilter, page: number, perPage = AUDIT_PAGE_SIZE) {
    const r = await logs().getList(page, perPage, {
      filter: auditFilterText(filter),
      sort: "-created,-id",
      fields: LIST_FIELDS,
      requestKey: null,
    });
    return { ...r, items: r.items.map(toAuditEntry) };
  },

  async fetchAllAudit(filter: AuditFilter, progress?: (read: number, total: number) => void) {
    const out: OrderAuditEntry[] = [];
    for (let page = 1; ; page++) {
      const r = await logs().getList(page, EXPORT_PAGE, {
        filter: auditFilterText(filter),
        sort: "-created,-id",
        fields: LIST_FIELDS,
        requestKey: null,
      });
      out.push(...r.items.map(toAuditEntry));
      progress?.(out.length, r.totalItems);
      if (r.items.length < EXPORT_PAGE || out.length >= r.totalItems) return out;
    }
  },

  async fetchAuditEntry(id: string) {
    return toAuditEntry(await logs().getOne(id, { requestKey: null }));
  },

  /** Distinct actor names of the order's trail, from at most 200 entries. */
  async fetchAuditActors(orderId: string): Promise<string[]> {
    const r = await logs().getList(1, 200, {
      filter: `order_id = ${quoted(orderId)}`,
      sort: "-created",
      fields: "actor_name",
      requestKey: null,
    });
    // Newest first, each name where it first appears.
    return [...new Set(r.items.map((i) => text(i.actor_name).trim()).filter(Boolean))];
  },
};
