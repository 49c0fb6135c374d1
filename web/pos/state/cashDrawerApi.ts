import type { RecordModel } from "pocketbase";
import { routeErrorCode } from "../../shell/errorMessage";
import { pb } from "../../shell/pb";
import { createdBound, recordDate, text } from "../../shell/recordFields";

export const SET_PIN_ROUTE = "/api/cash-drawer/set-pin";
export const OPEN_REQUEST_ROUTE = "/api/cash-drawer/open-request";
export const FINALIZE_ROUTE = "/api/cash-drawer/finalize";

export interface DrawerOpenLog {
  id: string;
  user: string;
  userName: string;
  cashRegister: string;
  reason: string;
  result: string;
  errorMessage: string;
  source: string;
  timestamp: Date | undefined;
  created: Date | undefined;
}

export interface DrawerLogFilters {
  result?: string;
  userId?: string;
  from?: Date;
  to?: Date;
}

export function toDrawerOpenLog(r: RecordModel): DrawerOpenLog {
  return {
    id: r.id,
    user: text(r.user),
    userName: text(r.user_name),
    cashRegister: text(r.cash_register),
    reason: text(r.reason),
    result: text(r.result) || "pending",
    errorMessage: text(r.error_message),
    source: text(r.source) || "manual_pin",
    timestamp: recordDate(r.timestamp) ?? recordDate(r.created),
    created: recordDate(r.created),
  };
}

export function drawerLogFilter(filters: DrawerLogFilters = {}): string {
  const out: string[] = [];
  if (filters.result && filters.result !== "all") {
    out.push(pb.filter("result = {:v}", { v: filters.result }));
  }
  if (filters.userId) out.push(pb.filter("user = {:v}", { v: filters.userId }));
  if (filters.from) out.push(pb.filter("created >= {:v}", { v: createdBound(filters.from) }));
  if (filters.to) out.push(pb.filter("created <= {:v}", { v: createdBound(filters.to) }));
  return out.join(" && ");
}

/** The refusal code of a drawer route (`no_pin_configured`, `invalid_pin`, ...). */
export const drawerErrorCode = routeErrorCode;

const logs = () => pb.collection("drawer_open_logs");
const EXPORT_PAGE = 500;

export const cashDrawerApi = {
  /**
   * Stores a member's cash-drawer PIN; the data server keeps only its hash and never answers it
   * back. Without `userId` the PIN is the signed-in member's own. Failures are raised.
   */
  async setPin(pin: string, userId?: string): Promise<void> {
    const body: Record<string, unknown> = { pin };
    if (userId) body.userId = userId;
    await pb.send(SET_PIN_ROUTE, { method: "POST", body, requestKey: null });
  },

  /** Checks the caller's own PIN and opens a pending log row; answers its id. */
  async openRequest(request: {
    pin: string;
    reason?: string;
    cashRegister?: string;
  }): Promise<string> {
    const answer = await pb.send(OPEN_REQUEST_ROUTE, {
      method: "POST",
      body: {
        pin: request.pin,
        reason: request.reason ?? "",
        cashRegister: request.cashRegister ?? "",
      },
      requestKey: null,
    });
    return text(answer?.logId);
  },

  /**
   * Logs a settings test pulse as a pending row, without a PIN; the server refuses a member who
   * may not both open the drawer and set up the printing. Answers the row's id; failures raise.
   */
  async openTestRequest(cashRegister = ""): Promise<string> {
    const answer = await pb.send(OPEN_REQUEST_ROUTE, {
      method: "POST",
      body: { source: "test", cashRegister },
      requestKey: null,
    });
    return text(answer?.logId);
  },

  /** Closes the log row with the pulse's outcome; never fails. */
  async finalize(logId: string, success: boolean, error?: string): Promise<void> {
    if (!logId) return;
    try {
      await pb.send(FINALIZE_ROUTE, {
        method: "POST",
        body: { logId, success, error: error ?? "" },
        requestKey: null,
      });
    } catch (failure) {
      console.warn("[cashDrawerApi] finalize failed (non-fatal):", failure);
    }
  },

  async listLogs(filters: DrawerLogFilters = {}, page = 1, perPage = 25) {
    const filter = drawerLogFilter(filters);
    const result = await logs().getList(page, perPage, {
      sort: "-created",
      ...(filter ? { filter } : {}),
      requestKey: null,
    });
    return {
      items: result.items.map(toDrawerOpenLog),
      totalItems: result.totalItems,
      totalPages: result.totalPages,
      page: result.page,
    };
  },

  async exportLogs(filters: DrawerLogFilters = {}, cap = 20_000) {
    const filter = drawerLogFilter(filters);
    const items: DrawerOpenLog[] = [];
    let total = 0;
    for (let page = 1; items.length < cap; page++) {
      const result = await logs().getList(page, EXPORT_PAGE, {
        sort: "-created",
        ...(filter ? { filter } : {}),
        requestKey: null,
      });
      total = result.totalItems;
      items.push(...result.items.map(toDrawerOpenLog));
      if (result.items.length === 0 || page >= result.totalPages) break;
    }
    return { items: items.slice(0, cap), capped: total > cap, total };
  },
};
