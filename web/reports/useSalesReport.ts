// The sales report's figures for the current filters: asked again at each change of range,
// register, user or methods, late answers dropped. A failed load keeps the placeholders; the
// next change tries again.
import { useEffect, useRef, useState } from "react";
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
} {
  const [figures, setFigures] = useState<ServerFigures | null>(null);
  const [loading, setLoading] = useState(true);
  const [failed, setFailed] = useState(false);
  const sequence = useRef(0);
  const key = [
    q.start.getTime(),
    q.end.getTime(),
    q.registerId,
    q.userName,
    q.methods.join(","),
  ].join("|");

  useEffect(() => {
    const mine = ++sequence.current;
    setLoading(true);
    reportsApi
      .sales({ ...q, from: q.start, to: q.end, buckets: trendBuckets(q.start, q.end) })
      .then((answer) => {
        if (mine !== sequence.current) return;
        setFigures(answer);
        setFailed(false);
      })
      .catch((error) => {
        if (mine !== sequence.current) return;
        console.error("[Reports] Range figures failed:", error);
        setFigures(null);
        setFailed(true);
      })
      .finally(() => mine === sequence.current && setLoading(false));
    // The key holds every input.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key]);

  return { figures: loading ? null : figures, loading, failed };
}
