import { useCallback, useEffect, useRef, useState } from "react";
import { ordersApi } from "../../pos/orders/ordersApi";
import { paymentsApi } from "../../pos/payment/paymentsApi";
import { endSubscriptions } from "../../shell/sync/safeUnsubscribe";
import type { LedgerTotals, StatementRow } from "../statements/statementView";
import { useCustomerStore, type Customer } from "../useCustomerStore";
import { buildLedger } from "./ledger";

const NO_STATS: LedgerTotals = { totalOrders: 0, totalPaid: 0, balance: 0 };

/**
 * The customer's ledger over the whole history, read from the data server (not the stores'
 * newest 500), again on `reload`, whenever the customer's record changes, and whenever one of
 * the customer's orders or payments changes on any terminal.
 */
export function useFinancialHistory(customerId: string) {
  const customer: Customer | undefined = useCustomerStore((s) =>
    s.customers.find((c) => c.id === customerId),
  );
  const customersLoading = useCustomerStore((s) => s.isLoading);
  const [rows, setRows] = useState<StatementRow[]>([]);
  const [stats, setStats] = useState<LedgerTotals>(NO_STATS);
  const [loading, setLoading] = useState(true);
  const loads = useRef(0);
  const opening = customer?.openingBalance ?? 0;

  const reload = useCallback(async () => {
    if (!customerId) return;
    // Changes come in bursts; only the newest load's answer is shown.
    const mine = ++loads.current;
    try {
      const [orders, payments] = await Promise.all([
        ordersApi.listForStatement(customerId),
        paymentsApi.listByCustomer(customerId),
      ]);
      if (mine !== loads.current) return;
      const ledger = buildLedger(opening, orders, payments);
      setRows(ledger.rows);
      setStats(ledger.stats);
    } catch (error) {
      console.error("[CustomerStore] ledger load failed:", error);
    } finally {
      if (mine === loads.current) setLoading(false);
    }
  }, [customerId, opening]);

  // The store hands out a new record when the customer changes (its own edit, or another
  // terminal's through the store's subscription).
  useEffect(() => {
    void reload();
  }, [reload, customer]);

  const latest = useRef(reload);
  latest.current = reload;
  useEffect(() => {
    const again = () => void latest.current();
    const pending = [
      ordersApi.subscribeToOrders((_action, order) => {
        if (order.customerId === customerId || order.customer?.id === customerId) again();
      }),
      paymentsApi.subscribe((_action, payment) => {
        if (payment.customerId === customerId) again();
      }),
    ];
    return () => endSubscriptions(pending);
  }, [customerId]);

  return {
    customer,
    transactions: customer ? rows : [],
    stats: customer ? stats : NO_STATS,
    isLoading: customersLoading || loading,
    reload,
  };
}
