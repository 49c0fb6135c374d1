import { useEffect, useState } from "react";
import { customersApi } from "../../customers/customersApi";
import { Num } from "../../format";
import { useTranslation } from "../../i18n/translation";
import { cn } from "../../ui";

export interface CustomerBalanceProps {
  customerId: string;
  /** Shown until the computed balance arrives, and whenever that fetch fails. */
  initialBalance: number;
  fmt(amount: number): string;
  showLabel?: boolean;
  /** The open order, left out so that it does not count twice. */
  excludeOrderId?: string | null;
}

/** What the customer owes, computed by the data server; bold red while above zero. */
export function CustomerBalance({
  customerId,
  initialBalance,
  fmt,
  showLabel = false,
  excludeOrderId,
}: CustomerBalanceProps) {
  const { t } = useTranslation();
  const [fetched, setFetched] = useState<number | null>(null);
  useEffect(() => setFetched(null), [initialBalance]);
  useEffect(() => {
    let live = true;
    customersApi.calculateBalance(customerId, excludeOrderId ?? undefined).then(
      (balance) => live && setFetched(balance),
      (error) => console.error("[POS] Failed to fetch customer balance:", error),
    );
    return () => {
      live = false;
    };
  }, [customerId, excludeOrderId]);
  const balance = fetched ?? initialBalance;
  return (
    <span
      data-testid="customer-balance"
      className={cn(balance > 0 && "font-bold text-destructive")}
    >
      {showLabel && `${t("balance", "Balance")}: `}
      <Num>{fmt(balance)}</Num>
    </span>
  );
}
