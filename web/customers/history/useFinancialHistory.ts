import { useCallback, useEffect, useState } from "react";
import { ordersApi } from "../../pos/ordersApi";
import { paymentsApi } from "../../pos/paymentsApi";
import type { LedgerTotals, StatementRow } from "../statements/statementView";
import { useCustomerStore, type Customer } from "../useCustomerStore";
import { buildLedger } from "./ledger";

const NO_STATS: LedgerTotals = { totalOrders: 0, totalPaid: 0, balance: 0 };

/**
 * The customer's ledger over the whole history, read from the data server (not the stores'
 * newest 500), again on `reload` and whenever one of the customer's orders or payments changes.
 */
export function useFinancialHistory(customerId: string) {
  const customer: Customer | undefined = useCustomerStore((s) =>
    s.customers.find((c) => c.id === customerId),
  );
  const customersLoading = useCustomerStore((s) => s.isLoading);
  const [rows, setRows] = useState<StatementRow[]>([]);
  const [stats, setStats] = useState<LedgerTotals>(NO_STATS);
  const [loading, setLoading] = useState(true);
  const opening = customer?.openingBalance ?? 0;

  const reload = useCallback(async () => {
    if (!customerId) return;
    try {
      const [orders, payments] = await Promise.all([
        ordersApi.listForStatement(customerId),
        paymentsApi.listByCustomer(customerId),
      ]);
      const ledger = buildLedger(opening, orders, payments);
      setRows(ledger.rows);
      setStats(ledger.stats);
    } catch (error) {
      console.error("[CustomerStore] ledger load failed:", error);
    } finally {
      setLoading(false);
    }
  }, [customerId, opening]);

  useEffect(() => {
    void reload();
    let stop: (() => void) | null = null;
    let gone = false;
    void ordersApi
      .subscribeToOrders((_action, order) => {
        if (order.customerId === customerId || order.customer?.id === customerId) void reload();
      })
      .then((unsubscribe) => (gone ? unsubscribe() : (stop = unsubscribe)))
      .catch(() => {});
    return () => {
      gone = true;
      stop?.();
    };
  }, [customerId, reload]);

  return {
    customer,
    transactions: customer ? rows : [],
    stats: customer ? stats : NO_STATS,
    isLoading: customersLoading || loading,
    reload,
  };
}
