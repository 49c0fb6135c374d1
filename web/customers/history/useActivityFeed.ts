import { endOfDay, startOfDay } from "date-fns";
import { useCallback, useEffect, useRef, useState } from "react";
import { loyaltyApi } from "../../pos/state/loyaltyApi";
import { ordersApi } from "../../pos/orders/ordersApi";
import { paymentsApi } from "../../pos/payment/paymentsApi";
import {
  FEED_PAGE,
  feedHasMore,
  newSource,
  refreshSize,
  sourcesFor,
  takeFromFeed,
  type ActivityItem,
  type FeedSource,
  type HistoryTab,
  type SourcePlan,
} from "./activityFeed";

export interface HistoryFilters {
  range?: { from?: Date; to?: Date };
  method: string;
  search: string;
}

export const isFiltered = (f: HistoryFilters) => f.search.trim() !== "" || f.method !== "all";

/** One page of a source as activity items, for the feed (25) or the export (200). */
export function sourcePage(customerId: string, plan: SourcePlan, f: HistoryFilters) {
  const from = f.range?.from;
  const to = f.range?.to ?? f.range?.from;
  return async (
    page: number,
    perPage = FEED_PAGE,
  ): Promise<{ items: ActivityItem[]; totalItems: number }> => {
    if (plan.key === "orders") {
      const answer = await ordersApi.getPage(
        {
          customerId,
          from,
          to,
          method: f.method,
          orderNumber: f.search.trim(),
          paymentStatus: plan.paymentStatus,
        },
        page,
        perPage,
        "-timestamp,id",
      );
      const items = answer.items.map((o) => ({
        id: `order:${o.id}`,
        kind: "order" as const,
        date: o.timestamp ?? new Date(0),
        amount: o.total,
        badge: o.paymentStatus,
        raw: o,
      }));
      return { items, totalItems: answer.totalItems };
    }
    if (plan.key === "payments") {
      const answer = await paymentsApi.getPageByCustomer(
        customerId,
        { from, to, method: f.method, search: f.search.trim() },
        page,
        perPage,
      );
      const items = answer.items.map((p) => ({
        id: `payment:${p.id}`,
        kind: "payment" as const,
        date: p.createdAt ?? new Date(0),
        amount: p.amount,
        badge: p.status,
        raw: p,
      }));
      return { items, totalItems: answer.totalItems };
    }
    const answer = await loyaltyApi.customerTransactions(customerId, {
      page,
      perPage,
      types: plan.loyaltyTypes,
      from: from ? startOfDay(from) : undefined,
      to: to ? endOfDay(to) : undefined,
    });
    const items = answer.items.map((l) => ({
      id: `loyalty:${l.id}`,
      kind: "loyalty" as const,
      date: l.created ?? new Date(0),
      amount: l.points,
      badge: l.type,
      raw: l,
    }));
    return { items, totalItems: answer.totalItems };
  };
}

/** The feed of the page for a tab, chip and filters; a newer load drops an older one's answer. */
export function useActivityFeed(
  customerId: string,
  tab: HistoryTab,
  chip: string,
  filters: HistoryFilters,
) {
  const [items, setItems] = useState<ActivityItem[]>([]);
  const [loading, setLoading] = useState(false);
  const [more, setMore] = useState(false);
  const [failed, setFailed] = useState(false);
  const sources = useRef<FeedSource[]>([]);
  const loads = useRef(0);
  const shown = useRef(0);
  const { range, method, search } = filters;
  const from = range?.from?.getTime();
  const to = range?.to?.getTime();

  const build = useCallback(() => {
    const f = {
      range: from ? { from: new Date(from), to: to ? new Date(to) : undefined } : undefined,
      method,
      search,
    };
    sources.current = sourcesFor(tab, chip, isFiltered(f)).map((plan) => {
      const page = sourcePage(customerId, plan, f);
      return newSource(plan.key, async (n) => (await page(n)).items);
    });
  }, [customerId, tab, chip, from, to, method, search]);

  const take = useCallback(async (wanted: number, replace: boolean) => {
    const n = ++loads.current;
    setLoading(true);
    const got = await takeFromFeed(sources.current, wanted);
    if (n !== loads.current) return;
    setItems((old) => {
      const next = replace ? got : [...old, ...got];
      shown.current = next.length;
      return next;
    });
    setMore(feedHasMore(sources.current));
    setFailed(sources.current.some((s) => !!s.error));
    setLoading(false);
  }, []);

  useEffect(() => {
    build();
    setItems([]);
    void take(FEED_PAGE, true);
  }, [build, take]);

  const loadMore = useCallback(() => {
    if (!loading && more) void take(FEED_PAGE, false);
  }, [loading, more, take]);

  const refresh = useCallback(() => {
    build();
    void take(refreshSize(shown.current), true);
  }, [build, take]);

  return { items, loading, more, failed, loadMore, refresh };
}
