// The sales report's figures for the current filters: asked again at each change of range,
// register, user or methods, and whenever an order, a cash movement or an expense changes on any
// terminal; late answers dropped. A reload keeps the figures on screen until the new ones land.
// A failed load says so; the next change, or `reload`, tries again.
import { useCallback, useEffect, useRef, useState } from "react";
import { followDayChanges } from "../owner-analytics/dayChanges";
import { reportsApi, type ServerFigures } from "./reportsApi";
import { trendBuckets } from "./reportRange";

export interface SalesReportInputs {
  start: Date;
  end: Date;
  registerId: string;
  userName: string;
  methods: readonly string[];
}

export function useSalesReport(q: SalesReportInputs): {
  figures: ServerFigures | null;
  loading: boolean;
  failed: boolean;
  /** Loads the figures now and answers them (null when the load failed or was overtaken). */
  reload: () => Promise<ServerFigures | null>;
} {
  const [figures, setFigures] = useState<ServerFigures | null>(null);
  const [loading, setLoading] = useState(true);
  const [failed, setFailed] = useState(false);
  const [tick, setTick] = useState(0);
  const sequence = useRef(0);
  const inputs = useRef(q);
  inputs.current = q;
  const key = [
    q.start.getTime(),
    q.end.getTime(),
    q.registerId,
    q.userName,
    q.methods.join(","),
  ].join("|");
  const shownKey = useRef<string | null>(null);

  const load = useCallback(async (): Promise<ServerFigures | null> => {
    const mine = ++sequence.current;
    const now = inputs.current;
    try {
      const answer = await reportsApi.sales({
        ...now,
        from: now.start,
        to: now.end,
        buckets: trendBuckets(now.start, now.end),
      });
      if (mine !== sequence.current) return null;
      setFigures(answer);
      setFailed(false);
      return answer;
    } catch (error) {
      if (mine !== sequence.current) return null;
      console.error("[Reports] Range figures failed:", error);
      setFigures(null);
      setFailed(true);
      return null;
    } finally {
      if (mine === sequence.current) setLoading(false);
    }
  }, []);

  useEffect(() => followDayChanges(() => setTick((n) => n + 1)), []);

  useEffect(() => {
    // New filters wait for their own figures; a change of the day keeps the old ones meanwhile.
    if (shownKey.current !== key) setLoading(true);
    shownKey.current = key;
    void load();
  }, [key, tick, load]);

  const reload = useCallback(() => load(), [load]);
  return { figures: loading ? null : figures, loading, failed, reload };
}
