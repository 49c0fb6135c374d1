import { endOfDay, startOfDay } from "date-fns";
import { pb } from "../../shell/pb";
import { filterSafe } from "../../shell/recordFields";
import { METHOD_TERM, METHOD_UNKNOWN, NO_TABLE } from "./orderConstants";
import type { OrderCounts, OrderFilters } from "./orderTypes";

/** A filter day: a date, or "YYYY-MM-DD" read as that local calendar day. */
export function localDay(value: Date | string): Date {
  if (value instanceof Date) return value;
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(value.trim());
  return match
    ? new Date(Number(match[1]), Number(match[2]) - 1, Number(match[3]))
    : new Date(value);
}

const bound = (filter: string, value: string) => pb.filter(filter, { v: filterSafe(value) });

// Unpaid sales on account are not yet completed sales: they count under "on account".
const COMPLETED = `(status = "completed" && (payment_method != "${METHOD_TERM}" || payment_status = "paid"))`;
const ON_ACCOUNT = `(payment_method = "${METHOD_TERM}" && payment_status != "paid")`;
const UNPAID = `(payment_status = "unpaid" || payment_status = "")`;

function statusCondition(status: string): string {
  if (status === "on_account") return ON_ACCOUNT;
  if (status === "completed") return COMPLETED;
  if (status === "tables") return `table_id != ""`;
  return bound("status = {:v}", status);
}

const active = (value: string | undefined): value is string =>
  value !== undefined && value !== "" && value !== "all";

/** The conditions of `getCounts`' base filter, shared by every list filter. */
function baseConditions(f: OrderFilters): string[] {
  const out: string[] = [];
  if (f.from) out.push(`timestamp >= "${startOfDay(localDay(f.from)).toISOString()}"`);
  if (f.to) out.push(`timestamp <= "${endOfDay(localDay(f.to)).toISOString()}"`);
  if (active(f.source)) {
    out.push(
      f.source === "POS" ? `(source = "POS" || source = "")` : bound("source = {:v}", f.source),
    );
  }
  if (active(f.waiterId)) out.push(bound("waiter_id = {:v}", f.waiterId));
  if (active(f.livreurId)) out.push(bound("livreur_id = {:v}", f.livreurId));
  if (active(f.method)) {
    out.push(
      f.method === METHOD_UNKNOWN
        ? `payment_method = ""`
        : bound("payment_method = {:v}", f.method),
    );
  }
  if (active(f.tableId)) {
    out.push(f.tableId === NO_TABLE ? `table_id = ""` : bound("table_id = {:v}", f.tableId));
  }
  const search = filterSafe(f.search ?? "").trim();
  if (search) {
    const fields = [
      "order_number",
      "customer_name",
      "customer_phone",
      "table_name",
      "waiter_name",
      "livreur_name",
    ];
    out.push(`(${fields.map((name) => pb.filter(`${name} ~ {:v}`, { v: search })).join(" || ")})`);
  }
  return out;
}

/** The order desk's filter text; every value from the filters is bound, quotes removed. */
export function buildOrderFilter(filters: OrderFilters = {}): string {
  const out = baseConditions(filters);
  if (active(filters.status)) out.push(statusCondition(filters.status));
  if (active(filters.paymentStatus)) {
    out.push(
      filters.paymentStatus === "unpaid"
        ? UNPAID
        : bound("payment_status = {:v}", filters.paymentStatus),
    );
  }
  if (filters.customerId) out.push(bound("customer_id = {:v}", filters.customerId));
  if (filters.edited === "edited") out.push("is_edited = true");
  else if (filters.edited === "not_edited") out.push("is_edited = false");
  const orderNumber = filterSafe(filters.orderNumber ?? "").trim();
  if (orderNumber) out.push(pb.filter("order_number ~ {:v}", { v: orderNumber }));
  return out.join(" && ");
}

/** The six counts as the counts route takes them: the shared base filter and each count's own
 * condition under it ("" for all of the base). */
export function countQuery(filters: OrderFilters = {}): {
  filter: string;
  counts: Record<keyof OrderCounts, string>;
} {
  const base = baseConditions({
    from: filters.from,
    to: filters.to,
    search: filters.search,
    source: filters.source,
    waiterId: filters.waiterId,
    livreurId: filters.livreurId,
    method: filters.method,
    tableId: filters.tableId,
  });
  return {
    filter: base.join(" && "),
    counts: {
      all: "",
      pending: statusCondition("pending"),
      completed: COMPLETED,
      cancelled: statusCondition("cancelled"),
      unpaid: UNPAID,
      on_account: ON_ACCOUNT,
    },
  };
}
