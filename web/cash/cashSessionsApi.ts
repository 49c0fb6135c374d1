import type { RecordModel } from "pocketbase";
import { filterSafe, num, text } from "../shell/recordFields";
import { pb } from "../shell/pb";

// A drawer's shift. The data server opens, moves and closes it in its own transactions and
// answers what it stored; the pages only read sessions back.
export const SESSION_OPEN_ROUTE = "/api/cash/sessions/open";
export const SESSION_MOVEMENT_ROUTE = "/api/cash/sessions/movement";
export const SESSION_FIGURES_ROUTE = "/api/cash/sessions/figures";
export const SESSION_CLOSE_ROUTE = "/api/cash/sessions/close";

/** The shift's cash as the data server counts it. */
export interface ShiftFigures {
  openingBalance: number;
  cashSales: number;
  cashIn: number;
  cashOut: number;
  cashRefunds: number;
  expectedCash: number;
  pendingOrders: number;
}

/** What the closure stored for its Z ticket. */
export interface ShiftSnapshot {
  type: string;
  reportNumber: string;
  startTime: string;
  endTime: string;
  registerName: string;
  openedBy: string;
  closedBy: string;
  /** The day's sales figures for the shift's time and register, as the reports define them. */
  financials: {
    grossSales: number;
    discounts?: number;
    promotions?: number;
    netSales: number;
    tax?: number;
    tips?: number;
    totalSales?: number;
    refunds: number;
  };
  /** Payments received by method, less their refunds. */
  payments: Record<string, number>;
  /** The shift's figures at the close, beside the cash counted. */
  cashDrawer: Omit<ShiftFigures, "pendingOrders"> & { actualCash: number; difference: number };
  stats: { totalOrders: number; pendingOrders: number };
}

export interface CashSession {
  id: string;
  registerId: string;
  registerName: string;
  status: "open" | "closed";
  openedBy: string;
  openedAt: string;
  openingFloat: number;
  closedBy: string;
  closedAt: string;
  expected: number;
  counted: number;
  difference: number;
  pendingOrders: number;
  snapshot: ShiftSnapshot | null;
}

export function toCashSession(r: RecordModel | Record<string, unknown>): CashSession {
  const snapshot = r.z_snapshot;
  return {
    id: text(r.id),
    registerId: text(r.register_id),
    registerName: text(r.register_name),
    status: r.status === "open" ? "open" : "closed",
    openedBy: text(r.opened_by_name),
    openedAt: text(r.opened_at),
    openingFloat: num(r.opening_float),
    closedBy: text(r.closed_by_name),
    closedAt: text(r.closed_at),
    expected: num(r.expected),
    counted: num(r.counted),
    difference: num(r.difference),
    pendingOrders: num(r.pending_orders),
    snapshot:
      snapshot && typeof snapshot === "object" && !Array.isArray(snapshot)
        ? (snapshot as ShiftSnapshot)
        : null,
  };
}

function toFigures(f: Record<string, unknown> | undefined): ShiftFigures {
  return {
    openingBalance: num(f?.openingBalance),
    cashSales: num(f?.cashSales),
    cashIn: num(f?.cashIn),
    cashOut: num(f?.cashOut),
    cashRefunds: num(f?.cashRefunds),
    expectedCash: num(f?.expectedCash),
    pendingOrders: num(f?.pendingOrders),
  };
}

type Answer = { session?: Record<string, unknown>; figures?: Record<string, unknown> };

const send = (route: string, body: Record<string, unknown>) =>
  pb.send<Answer>(route, { method: "POST", body });

export const cashSessionsApi = {
  /** The register's open shift, or null. */
  async findOpen(registerId: string): Promise<CashSession | null> {
    const page = await pb.collection("cash_sessions").getList(1, 1, {
      filter: `register_id = "${filterSafe(registerId)}" && status = "open"`,
      sort: "-opened_at",
    });
    return page.items[0] ? toCashSession(page.items[0]) : null;
  },

  /** The register's last closed shift, or null. */
  async lastClosed(registerId: string): Promise<CashSession | null> {
    const page = await pb.collection("cash_sessions").getList(1, 1, {
      filter: `register_id = "${filterSafe(registerId)}" && status = "closed"`,
      sort: "-closed_at",
      requestKey: null,
    });
    return page.items[0] ? toCashSession(page.items[0]) : null;
  },

  /**
   * Opens the register's shift at the counted float. With a `reason`, a float other than the
   * register's cash is cash brought from or taken to the safe, a movement of the day; without
   * one the gap is the shift's opening difference.
   */
  async open(registerId: string, openingBalance: number, description: string, reason = "") {
    const answer = await send(SESSION_OPEN_ROUTE, {
      registerId,
      openingBalance,
      description,
      ...(reason ? { reason } : {}),
    });
    return toCashSession(answer.session ?? {});
  },

  async recordMovement(
    sessionId: string,
    direction: "in" | "out",
    amount: number,
    reason: string,
    description: string,
  ): Promise<ShiftFigures> {
    const answer = await send(SESSION_MOVEMENT_ROUTE, {
      sessionId,
      direction,
      amount,
      reason,
      description,
    });
    return toFigures(answer.figures);
  },

  async figures(sessionId: string): Promise<{ session: CashSession; figures: ShiftFigures }> {
    const answer = await send(SESSION_FIGURES_ROUTE, { sessionId });
    return { session: toCashSession(answer.session ?? {}), figures: toFigures(answer.figures) };
  },

  async close(sessionId: string, countedCash: number): Promise<CashSession> {
    const answer = await send(SESSION_CLOSE_ROUTE, { sessionId, countedCash });
    return toCashSession(answer.session ?? {});
  },
};
