// A supplier's account as its page shows it: the filters and the figures over the ledger, pure,
// so changing a filter reads nothing and the page only draws what these give.
import { format } from "date-fns";
import { recordDate } from "../shell/recordFields";
import type { DateRange } from "../format/dateRanges";
import { rangeBounds } from "./pageParts";
import type { LedgerEntry } from "./stockMath";

export interface AccountFilters {
  range?: DateRange;
  registerId: string;
  method: string;
  userId: string;
}

export const NO_FILTERS: AccountFilters = { registerId: "", method: "", userId: "" };

export const hasFilters = (f: AccountFilters): boolean =>
  !!f.range?.from || !!f.registerId || !!f.method || !!f.userId;

type Filterable = Pick<LedgerEntry, "date" | "registerId" | "method" | "userId">;

/** A test for one item: its date inside the range's days, and register, method, user as chosen. */
export function accountFilter(f: AccountFilters): (item: Filterable) => boolean {
  const bounds = rangeBounds(f.range);
  const from = bounds ? new Date(bounds.from).getTime() : 0;
  const to = bounds ? new Date(bounds.to).getTime() : 0;
  return (item) => {
    if (bounds) {
      const when = recordDate(item.date)?.getTime();
      if (when === undefined || when < from || when > to) return false;
    }
    return (
      (!f.registerId || item.registerId === f.registerId) &&
      (!f.method || item.method === f.method) &&
      (!f.userId || item.userId === f.userId)
    );
  };
}

export interface Share {
  key: string;
  amount: number;
}

function sharesBy(
  entries: readonly LedgerEntry[],
  key: (e: LedgerEntry) => string,
  amount: (e: LedgerEntry) => number,
): Share[] {
  const sums = new Map<string, number>();
  for (const e of entries) sums.set(key(e), (sums.get(key(e)) ?? 0) + amount(e));
  return [...sums].map(([k, a]) => ({ key: k, amount: a })).sort((a, b) => b.amount - a.amount);
}

export interface AccountFigures {
  purchases: number;
  paid: number;
  /** Not cancelled purchases per payment method ("" for none), largest first. */
  byMethod: Share[];
  /** Not cancelled payment rows per register ("" for none), largest first. */
  byRegister: Share[];
  /** The six newest entries, newest first. */
  recent: LedgerEntry[];
  lastUserId: string;
  lastPurchase: string;
}

/** The overview's figures over the filtered ledger (oldest first, as `buildLedger` gives it). */
export function accountFigures(filtered: readonly LedgerEntry[]): AccountFigures {
  const receipts = filtered.filter((e) => e.kind === "receipt" && !e.cancelled);
  const payments = filtered.filter((e) => e.kind !== "receipt" && !e.cancelled);
  const newest = [...filtered].reverse();
  return {
    purchases: receipts.reduce((s, e) => s + e.debit, 0),
    paid: payments.reduce((s, e) => s + e.credit, 0),
    byMethod: sharesBy(
      receipts,
      (e) => e.method,
      (e) => e.debit,
    ),
    byRegister: sharesBy(
      payments,
      (e) => e.registerId,
      (e) => e.credit,
    ),
    recent: newest.slice(0, 6),
    lastUserId: newest[0]?.userId ?? "",
    lastPurchase: receipts.reduce((last, e) => (e.date > last ? e.date : last), ""),
  };
}

/** What is set, joined by " · ": days as yyyy-MM-dd, then register, method and user names. */
export function filtersLabel(
  f: AccountFilters,
  names: {
    register: (id: string) => string;
    method: (m: string) => string;
    user: (id: string) => string;
  },
): string {
  const parts: string[] = [];
  if (f.range?.from)
    parts.push(
      format(f.range.from, "yyyy-MM-dd") +
        (f.range.to ? ` → ${format(f.range.to, "yyyy-MM-dd")}` : ""),
    );
  if (f.registerId) parts.push(names.register(f.registerId) || f.registerId);
  if (f.method) parts.push(names.method(f.method));
  if (f.userId) parts.push(names.user(f.userId) || f.userId);
  return parts.join(" · ");
}

export const KIND_LABELS: Record<string, string> = {
  receipt: "Purchase",
  payment: "Payment",
  return: "Return",
  credit: "Credit",
};
export const METHOD_LABELS: Record<string, string> = {
  cash: "Cash",
  card: "Card",
  ewallet: "E-wallet",
  other: "Other",
};
