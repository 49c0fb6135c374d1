// The owner's figures for a range, computed by the data server from the range's orders, cash
// movements, expenses and waste.
import { pb } from "../shell/pb";
import type { DayFigures } from "../printing/dayFigures";

export const OWNER_ROUTE = "/api/analytics/owner";

export interface OwnerFilters {
  start: Date | null;
  end: Date | null;
  registerId: string;
  /** An operator's name, compared with the name before the colon of an order's `updatedBy`. */
  userId: string;
  method: string;
}

interface Performer {
  name: string;
}

export interface OwnerAnalytics {
  /** The day's figures, each defined once on the server. */
  day?: DayFigures;
  profitability: {
    revenue: number;
    pendingRevenue: number;
    partialRemaining: number;
    outstandingCredit: number;
    refunds: number;
    cogs: number;
    grossProfit: number;
    operatingExpenses: number;
    waste: number;
    netProfit: number;
    profitMargin: number;
    hasData: boolean;
  };
  cash: {
    encaissement: number;
    refunds: number;
    decaissement: number;
    netCash: number;
    openingCash: number;
    expectedCash: number;
    byRegister: { id: string; name: string; netCash: number }[];
    byMethod: { method: string; amount: number; pct: number }[];
    hasData: boolean;
  };
  sales: {
    orders: number;
    refundedOrders: number;
    paidOrders: number;
    partialOrders: number;
    pendingOrders: number;
    avgTicket: number;
    itemsSold: number;
    customersServed: number;
    newCustomers: number;
    returningCustomers: number;
    hasData: boolean;
  };
  topPerformers: {
    topProduct: (Performer & { revenue: number; units: number }) | null;
    topCategory: (Performer & { revenue: number; units: number }) | null;
    topCashier: (Performer & { amount: number }) | null;
    topWaiter: (Performer & { revenue: number; orders: number }) | null;
    topRegister: (Performer & { netCash: number }) | null;
    hasData: boolean;
  };
}

export function emptyOwnerAnalytics(): OwnerAnalytics {
  return {
    profitability: {
      revenue: 0,
      pendingRevenue: 0,
      partialRemaining: 0,
      outstandingCredit: 0,
      refunds: 0,
      cogs: 0,
      grossProfit: 0,
      operatingExpenses: 0,
      waste: 0,
      netProfit: 0,
      profitMargin: 0,
      hasData: false,
    },
    cash: {
      encaissement: 0,
      refunds: 0,
      decaissement: 0,
      netCash: 0,
      openingCash: 0,
      expectedCash: 0,
      byRegister: [],
      byMethod: [],
      hasData: false,
    },
    sales: {
      orders: 0,
      refundedOrders: 0,
      paidOrders: 0,
      partialOrders: 0,
      pendingOrders: 0,
      avgTicket: 0,
      itemsSold: 0,
      customersServed: 0,
      newCustomers: 0,
      returningCustomers: 0,
      hasData: false,
    },
    topPerformers: {
      topProduct: null,
      topCategory: null,
      topCashier: null,
      topWaiter: null,
      topRegister: null,
      hasData: false,
    },
  };
}

export const ownerAnalyticsApi = {
  async load(f: OwnerFilters & { start: Date; end: Date }): Promise<OwnerAnalytics> {
    return pb.send(OWNER_ROUTE, {
      method: "POST",
      body: {
        start: f.start.toISOString(),
        end: f.end.toISOString(),
        registerId: f.registerId,
        userId: f.userId,
        method: f.method,
      },
      requestKey: null,
    });
  },
};
