import { ordersApi } from "../../pos/orders/ordersApi";
import { paymentsApi } from "../../pos/payment/paymentsApi";
import { loyaltyApi } from "../../pos/state/loyaltyApi";
import { customersApi } from "../customersApi";
import { cached, cacheKey } from "./historyCache";
import type { HistoryFilters } from "./useActivityFeed";

export interface HistorySummary {
  balance: number;
  points: { points: number; lifetimeEarned: number; lifetimeRedeemed: number } | null;
  lastTransaction: Date | null;
}

const newest = (load: () => Promise<Date | undefined>) => load().catch(() => undefined);

export async function loadSummary(customerId: string, loyalty: boolean): Promise<HistorySummary> {
  const [balance, points, order, payment, loyaltyTx] = await Promise.all([
    customersApi.calculateBalance(customerId).catch(() => 0),
    loyalty ? loyaltyApi.customerSummary(customerId).catch(() => null) : Promise.resolve(null),
    newest(
      async () =>
        (await ordersApi.getPage({ customerId }, 1, 1, "-timestamp,id")).items[0]?.timestamp,
    ),
    newest(
      async () => (await paymentsApi.getPageByCustomer(customerId, {}, 1, 1)).items[0]?.createdAt,
    ),
    loyalty
      ? newest(
          async () =>
            (await loyaltyApi.customerTransactions(customerId, { perPage: 1 })).items[0]?.created,
        )
      : Promise.resolve(undefined),
  ]);
  const times = [order, payment, loyaltyTx].filter((d): d is Date => !!d).map((d) => d.getTime());
  return { balance, points, lastTransaction: times.length ? new Date(Math.max(...times)) : null };
}

const ms = (d?: Date) => d?.getTime() ?? 0;

/** Count, total, average and largest of the filtered payments; cached a minute. */
export function paymentFigures(customerId: string, f: HistoryFilters) {
  const to = f.range?.to ?? f.range?.from;
  const key = cacheKey(customerId, "pstats", ms(f.range?.from), ms(to), f.method);
  return cached(key, async () => {
    const list = await paymentsApi.listByCustomerProjected(customerId, {
      from: f.range?.from,
      to,
      method: f.method,
    });
    const total = list.reduce((sum, p) => sum + p.amount, 0);
    return {
      count: list.length,
      total,
      average: list.length ? total / list.length : 0,
      largest: list.reduce((m, p) => Math.max(m, p.amount), 0),
    };
  }).catch(() => ({ count: 0, total: 0, average: 0, largest: 0 }));
}

/** The payments tab's chip counts; cached a minute per filter set and refresh. */
export function chipCounts(customerId: string, f: HistoryFilters, refreshNo: number) {
  const to = f.range?.to ?? f.range?.from;
  const key = cacheKey(
    customerId,
    "counts",
    ms(f.range?.from),
    ms(to),
    f.method,
    f.search.trim(),
    refreshNo,
  );
  return cached(key, async () => {
    const base = {
      customerId,
      from: f.range?.from,
      to,
      method: f.method,
      orderNumber: f.search.trim(),
    };
    const count = async (paymentStatus?: string) =>
      (await ordersApi.getPage({ ...base, paymentStatus }, 1, 1)).totalItems;
    const [orders, paid, unpaid, partial, payments] = await Promise.all([
      count(),
      count("paid"),
      count("unpaid"),
      count("partial"),
      paymentsApi
        .getPageByCustomer(
          customerId,
          { from: f.range?.from, to, method: f.method, search: f.search.trim() },
          1,
          1,
        )
        .then((p) => p.totalItems),
    ]);
    return {
      all: orders + payments,
      orders_paid: paid,
      orders_unpaid: unpaid,
      orders_partial: partial,
      payments,
    } as Record<string, number>;
  });
}
