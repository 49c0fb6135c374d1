import { useEffect, useState } from "react";
import { cashRegistersApi } from "../cash/cashRegistersApi";
import type { CashRegister } from "../cash/useCashRegisterStore";

/** What moved a drawer's cash balance, in and out; card and app money stay apart. */
export interface DrawerFlow {
  cashIn: number;
  cashOut: number;
}

// A register's totals move with every movement it takes, so they key its reload.
const keyOf = (r: CashRegister) => `${r.id}:${r.currentBalance}:${r.totalIn}:${r.totalOut}`;

/**
 * Each register's drawer cash in and out over all its movements, as the data server sums them,
 * so that initial balance + in − out is its balance. A register not yet answered is absent.
 */
export function useDrawerFlows(registers: readonly CashRegister[]): Record<string, DrawerFlow> {
  const [flows, setFlows] = useState<Record<string, DrawerFlow>>({});
  const key = registers.map(keyOf).join("|");
  useEffect(() => {
    let live = true;
    for (const r of registers) {
      cashRegistersApi.getTransactionsSummary({ registerId: r.id }).then(
        (s) =>
          live && setFlows((old) => ({ ...old, [r.id]: { cashIn: s.cashIn, cashOut: s.cashOut } })),
        (error) => console.warn("[CashManagement] drawer summary failed:", error),
      );
    }
    return () => {
      live = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the key holds what a reload needs
  }, [key]);
  return flows;
}
