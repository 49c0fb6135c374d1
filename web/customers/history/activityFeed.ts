// The history page's feed: orders, payments and loyalty transactions merged newest first, 25 at
// a time, never fetching more than one page per source ahead of what is shown.
export const FEED_PAGE = 25;

export type ActivityKind = "order" | "payment" | "loyalty";

export interface ActivityItem<Raw = unknown> {
  id: string;
  kind: ActivityKind;
  date: Date;
  amount: number;
  badge: string;
  raw: Raw;
}

export interface FeedSource {
  key: string;
  buffer: ActivityItem[];
  nextPage: number;
  exhausted: boolean;
  error?: string;
  fetchPage: (page: number) => Promise<ActivityItem[]>;
}

const KIND_RANK: Record<ActivityKind, number> = { loyalty: 0, order: 1, payment: 2 };

/** Newer first; on equal times loyalty, then order, then payment; then by id. */
export function feedOrder(a: ActivityItem, b: ActivityItem): number {
  const byTime = b.date.getTime() - a.date.getTime();
  if (byTime) return byTime;
  const byKind = KIND_RANK[a.kind] - KIND_RANK[b.kind];
  if (byKind) return byKind;
  return a.id < b.id ? -1 : a.id > b.id ? 1 : 0;
}

export function newSource(key: string, fetchPage: FeedSource["fetchPage"]): FeedSource {
  return { key, buffer: [], nextPage: 1, exhausted: false, fetchPage };
}

const canFetch = (s: FeedSource) => !s.exhausted && !s.error;

async function fill(sources: FeedSource[]): Promise<void> {
  await Promise.all(
    sources
      .filter((s) => canFetch(s) && s.buffer.length === 0)
      .map(async (s) => {
        try {
          const items = await s.fetchPage(s.nextPage);
          s.buffer.push(...items);
          s.nextPage += 1;
          if (items.length < FEED_PAGE) s.exhausted = true;
        } catch (error) {
          s.error = error instanceof Error ? error.message : String(error);
          s.exhausted = true;
        }
      }),
  );
}

/** Takes up to `wanted` items off the sources in feed order, fetching as the merge needs. */
export async function takeFromFeed(sources: FeedSource[], wanted: number): Promise<ActivityItem[]> {
  const taken: ActivityItem[] = [];
  while (taken.length < wanted) {
    await fill(sources);
    while (taken.length < wanted) {
      // A source still to fetch may hold the next item: stop and fetch it first.
      if (sources.some((s) => s.buffer.length === 0 && canFetch(s))) break;
      const heads = sources.filter((s) => s.buffer.length > 0);
      if (heads.length === 0) break;
      const next = heads.reduce((best, s) =>
        feedOrder(s.buffer[0], best.buffer[0]) < 0 ? s : best,
      );
      taken.push(next.buffer.shift()!);
    }
    // Short of items with nothing left to fetch: every buffer is empty and the feed is done.
    if (!sources.some((s) => s.buffer.length === 0 && canFetch(s))) break;
  }
  return taken;
}

export function feedHasMore(sources: readonly FeedSource[]): boolean {
  return sources.some((s) => s.buffer.length > 0 || canFetch(s));
}

/** How many items a refresh reloads: what was shown, at least a page, at most 500. */
export const refreshSize = (shown: number) => Math.max(FEED_PAGE, Math.min(shown, 500));

export type HistoryTab = "payments" | "loyalty" | "all";
export type SourceKey = "orders" | "payments" | "loyalty";

export interface SourcePlan {
  key: SourceKey;
  paymentStatus?: string;
  loyaltyTypes?: string[];
}

/** Which sources a tab and chip read; loyalty has none while a method or search filter is on. */
export function sourcesFor(tab: HistoryTab, chip: string, filtered: boolean): SourcePlan[] {
  if (tab === "payments") {
    if (chip === "orders_paid") return [{ key: "orders", paymentStatus: "paid" }];
    if (chip === "orders_unpaid") return [{ key: "orders", paymentStatus: "unpaid" }];
    if (chip === "orders_partial") return [{ key: "orders", paymentStatus: "partial" }];
    if (chip === "payments") return [{ key: "payments" }];
    return [{ key: "orders" }, { key: "payments" }];
  }
  if (tab === "loyalty") {
    if (filtered) return [];
    const types: Record<string, string[]> = {
      earn: ["earn"],
      redeem: ["redeem"],
      expire: ["expire"],
      adjust: ["manual_adjust", "refund_adjust"],
    };
    return [{ key: "loyalty", loyaltyTypes: types[chip] }];
  }
  if (chip === "orders") return [{ key: "orders" }];
  if (chip === "payments") return [{ key: "payments" }];
  if (chip === "loyalty") return filtered ? [] : [{ key: "loyalty" }];
  return filtered
    ? [{ key: "orders" }, { key: "payments" }]
    : [{ key: "orders" }, { key: "payments" }, { key: "loyalty" }];
}
