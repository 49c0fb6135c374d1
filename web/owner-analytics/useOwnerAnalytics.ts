// The owner's figures of a range, shared through the front end's 60-second cache: callers with
// the same range and filters share one load, an order, cash or expense change empties the cache,
// and a reload caused by a change or a filter keeps the figures on screen until the new ones
// arrive.
import { useEffect, useRef, useState } from "react";
import {
  cachedBundle,
  getOwnerAnalyticsCacheGeneration,
  invalidateOwnerAnalyticsCache,
} from "../pos/orders/analyticsCache";
import { followDayChanges } from "./dayChanges";
import {
  emptyOwnerAnalytics,
  ownerAnalyticsApi,
  type OwnerAnalytics,
  type OwnerFilters,
} from "./ownerAnalyticsApi";

export interface OwnerAnalyticsResult extends OwnerAnalytics {
  meta: { loading: boolean };
}

/** The part of the key that, when it changes, makes the user wait for the figures. */
export function rangeKey(f: OwnerFilters, refresh: number): string {
  return [f.start?.getTime(), f.end?.getTime(), refresh].join("::");
}

export function useOwnerAnalytics(filters: OwnerFilters, refresh = 0): OwnerAnalyticsResult {
  const [bundle, setBundle] = useState<OwnerAnalytics>(emptyOwnerAnalytics);
  const [loading, setLoading] = useState(true);
  const [tick, setTick] = useState(0);
  const sequence = useRef(0);
  const previousRange = useRef<string | null>(null);

  useEffect(
    () =>
      followDayChanges(() => {
        invalidateOwnerAnalyticsCache();
        setTick((n) => n + 1);
      }),
    [],
  );

  const { start, end, registerId, userId, method } = filters;
  const range = rangeKey(filters, refresh);
  // A filter tap keeps the figures on screen until the filtered ones arrive; a filter chosen
  // again within the cache's minute answers at once.
  const key = [range, registerId, userId, method].join("::");
  useEffect(() => {
    if (!start || !end) return;
    const mine = ++sequence.current;
    if (range !== previousRange.current) setLoading(true);
    previousRange.current = range;
    const cacheKey = `${key}::${tick}::${getOwnerAnalyticsCacheGeneration()}`;
    cachedBundle(cacheKey, () => ownerAnalyticsApi.load({ start, end, registerId, userId, method }))
      .then(
        (value) => mine === sequence.current && setBundle(value),
        () => mine === sequence.current && setBundle(emptyOwnerAnalytics()),
      )
      .finally(() => mine === sequence.current && setLoading(false));
    // The key holds every filter; the dates themselves are read through it.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key, tick]);

  const shown = start && end ? bundle : emptyOwnerAnalytics();
  return { ...shown, meta: { loading } };
}
