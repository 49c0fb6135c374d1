// The sales report's figures, computed by the data server for a range, a register, a user and
// payment methods; the page adds the two cash amounts it lets the manager type.
import { pb } from "../shell/pb";
import { toMajor, toMinor } from "../pos/core/minorUnits";
import type { DayFigures } from "../printing/dayFigures";

export const SALES_ROUTE = "/api/reports/sales";

export interface TrendBucket {
  name: string;
  start: string;
  end: string;
}

export interface SalesQuery {
  from: Date;
  to: Date;
  registerId: string;
  userName: string;
  methods: readonly string[];
  buckets: readonly TrendBucket[];
  lines?: boolean;
}

export interface RecentOrder {
  id: string;
  orderNumber: string;
  timestamp: string;
  total: number;
  status: string;
}

export interface ServerFigures {
  /** The day's figures, each defined once on the server. */
  day?: DayFigures;
  filteredOrders: number;
  filteredExpenses: number;
  totalSales: number;
  refunds: number;
  netSales: number;
  totalEncaissement: number;
  totalExpenses: number;
  totalDecaissement: number;
  totalTransactions: number;
  totalItems: number;
  avgTicket: number;
  totalGuests: number;
  salesTrend: { name: string; sales: number }[];
  allItems: { name: string; qty: number; amount: number }[];
  topCategories: { name: string; value: number }[];
  waitersPerformance: {
    name: string;
    orders: number;
    sales: number;
    tips: number;
    system?: boolean;
  }[];
  collectedSales: number;
  pendingAmount: number;
  pendingOrders: number;
  paidOrders: number;
  partialOrders: number;
  partialRemaining: number;
  outstandingCredit: number;
  termSales: number;
  cashOut: { supplierPayments: number; other: number; refunds: number };
  scope: { sales: number; collections: number; refunds: number; orders: number } | null;
  /**
   * What the shifts opened in the range counted into their drawers (the first of each register):
   * the opening cash unless the manager types another. Their opening movements are in no other
   * figure, so the float counts once.
   */
  openingFloat: number;
  /** The cash that moved through the drawer, whatever methods the other figures follow. */
  drawer: { cashIn: number; cashOut: number; net: number };
  /** What came in by each tender method, less its refunds: a split sale counts in each. */
  takings: Takings;
  waste: number;
  purchases: { purchases: number; paid: number };
  recentOrders: RecentOrder[];
  registerName: string;
  lines?: {
    orders: RecentOrder[];
    expenses: { date: string; category: string; amount: number }[];
  };
}

export interface Takings {
  cash: number;
  card: number;
  ewallet: number;
}

export interface SalesFigures extends ServerFigures {
  parsedOpening: number;
  parsedClosing: number;
  expectedCash: number;
  netTotal: number;
  /** Whether the counted cash was typed: until then there is no difference to show. */
  counted: boolean;
  cashDifference: number;
}

/** A typed amount: a decimal with a point or a comma; anything else counts 0. */
export function parseCash(text: string): number {
  const n = Number.parseFloat(String(text ?? "").replace(",", "."));
  return Number.isFinite(n) ? n : 0;
}

/**
 * The cash inputs joined to the figures, summed in whole cents (0.1 + 0.2 − 0.3 is 0). The drawer
 * is expected to hold its opening and the cash that moved through it, never card or app takings.
 * An opening nobody typed (null) is the shifts' float.
 */
export function withCashInputs(
  f: ServerFigures,
  opening: string | null,
  closing: string,
): SalesFigures {
  const open = opening === null ? toMinor(f.openingFloat ?? 0) : toMinor(parseCash(opening));
  const close = toMinor(parseCash(closing));
  const expected = open + toMinor(f.drawer.net);
  return {
    ...f,
    // The opening typed replaces the float in the day's drawer, so one expected cash shows.
    day: f.day && { ...f.day, openingCash: toMajor(open), expectedCash: toMajor(expected) },
    parsedOpening: toMajor(open),
    parsedClosing: toMajor(close),
    expectedCash: toMajor(expected),
    netTotal: toMajor(expected),
    counted: String(closing ?? "").trim() !== "",
    cashDifference: toMajor(close - expected),
  };
}

export const reportsApi = {
  async sales(q: SalesQuery): Promise<ServerFigures> {
    return pb.send(SALES_ROUTE, {
      method: "POST",
      body: {
        from: q.from.toISOString(),
        to: q.to.toISOString(),
        registerId: q.registerId,
        userName: q.userName,
        methods: q.methods,
        buckets: q.buckets,
        lines: Boolean(q.lines),
      },
      requestKey: null,
    });
  },
};
