import { useCallback, useEffect, useRef, useState } from "react";
import {
  cashRegistersApi,
  MOVEMENTS_PAGE_SIZE,
  type CashMovement,
  type MovementsSummary,
} from "../cash/cashRegistersApi";
import type { MovementFilter } from "../cash/movementFilter";

/** Another terminal's change reloads the first page and the summary this long after the last. */
export const PAGE_QUIET_MS = 600;

/** One register's movements, page by page, with the data server's summary of the filter. */
export function useMovements(filter: MovementFilter | null, sort: string) {
  const [rows, setRows] = useState<CashMovement[]>([]);
  const [page, setPage] = useState(1);
  const [pages, setPages] = useState(1);
  const [summary, setSummary] = useState<MovementsSummary | null>(null);
  const [loading, setLoading] = useState(false);
  const counter = useRef(0);

  const load = useCallback(
    async (wanted: number) => {
      const n = ++counter.current;
      if (!filter) {
        setRows([]);
        setPages(1);
        setSummary(null);
        return;
      }
      setLoading(true);
      if (wanted === 1)
        cashRegistersApi.getTransactionsSummary(filter).then(
          (s) => n === counter.current && setSummary(s),
          (error) => {
            console.warn("[CashManagement] tx summary failed:", error);
            if (n === counter.current) setSummary(null);
          },
        );
      try {
        const answer = await cashRegistersApi.getTransactionsPage(
          filter,
          wanted,
          MOVEMENTS_PAGE_SIZE,
          sort,
        );
        if (n !== counter.current) return;
        setRows((old) => (wanted === 1 ? answer.items : [...old, ...answer.items]));
        setPage(wanted);
        setPages(answer.totalPages);
      } catch (error) {
        console.error("[CashManagement] tx page fetch failed:", error);
        if (n === counter.current && wanted === 1) {
          setRows([]);
          setPages(1);
        }
      } finally {
        if (n === counter.current) setLoading(false);
      }
    },
    [filter, sort],
  );

  useEffect(() => void load(1), [load]);

  // The page's own subscription, apart from the ledger store's.
  const registerId = filter?.registerId;
  const reload = useRef(load);
  reload.current = load;
  useEffect(() => {
    if (!registerId) return;
    let timer: ReturnType<typeof setTimeout> | null = null;
    let stop: (() => void) | null = null;
    let gone = false;
    void cashRegistersApi
      .subscribeToTransactions(() => {
        if (timer) clearTimeout(timer);
        timer = setTimeout(() => void reload.current(1), PAGE_QUIET_MS);
      })
      .then((unsubscribe) => (gone ? unsubscribe() : (stop = unsubscribe)))
      .catch(() => {});
    return () => {
      gone = true;
      if (timer) clearTimeout(timer);
      stop?.();
    };
  }, [registerId]);

  return { rows, page, pages, summary, loading, load };
}
