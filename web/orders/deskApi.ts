// The order desk's money routes on the data server. The pages never move money themselves: each
// call below is booked by the server in one transaction, and a refusal comes back as a short
// code in `error`.
import { pb } from "../shell/pb";

export const REFUND_ROUTE = "/api/refund/order";
export const EDIT_PAYMENT_ROUTE = "/api/orders/edit-payment";
export const SETTLE_BALANCE_ROUTE = "/api/orders/settle-balance";
export const RECOVERY_ROUTES = {
  summary: "/api/orders/recover-held/summary",
  start: "/api/orders/recover-held/start",
  finish: "/api/orders/recover-held/finish",
} as const;

export interface RefundRequest {
  orderId: string;
  registerId: string;
  reason: string;
  pin: string;
  confirmNegative: boolean;
}

export type RefundAnswer =
  | {
      needsConfirmation: true;
      currentBalance: number;
      refundAmount: number;
      resultingBalance: number;
    }
  | { needsConfirmation?: false; cashRefunded: number };

export interface PaymentTender {
  method: string;
  amount: number;
  registerId: string;
}

export interface EditPaymentRequest {
  orderId: string;
  payments: PaymentTender[];
  tip: number;
  isTerm: boolean;
  dueDate: string;
  expectedAmountPaid: number;
  pin: string;
  /** The held-order recovery's run, which stands in for the PIN. */
  runToken?: string;
}

export interface RecoverySummary {
  held: number;
  totalSales: number;
  outstanding: number;
  affectedCustomers: number;
  oldest: string;
  newest: string;
  termExcluded: number;
  exercise?: { id: string; name: string };
}

const num = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? value : 0);

const post = <T>(path: string, body: object) =>
  pb.send<T>(path, { method: "POST", body, requestKey: null });

type Bag = Record<string, unknown> | undefined;
const bagOf = (value: unknown): Bag =>
  value && typeof value === "object" ? (value as Record<string, unknown>) : undefined;

/** The refusal's code: in the answer, else its data, else the wrapped error's data; "unknown". */
export function routeErrorCode(error: unknown): string {
  const e = bagOf(error);
  const candidates = [
    bagOf(e?.response)?.error,
    bagOf(e?.data)?.error,
    bagOf(bagOf(bagOf(e?.data)?.data))?.error,
    bagOf(bagOf(bagOf(e?.originalError)?.data))?.error,
  ];
  const code = candidates.find((c) => typeof c === "string" && c !== "");
  return (code as string | undefined) ?? "unknown";
}

/** The answer body of a refusal, wherever the client put it. */
function refusalBody(error: unknown): Bag {
  const e = bagOf(error);
  return bagOf(e?.response) ?? bagOf(e?.data);
}

export const editPaymentErrorCode = routeErrorCode;

/** The amount paid now recorded, from a `stale_order` refusal; null otherwise. */
export function staleCurrentAmountPaid(error: unknown): number | null {
  const value = refusalBody(error)?.currentAmountPaid;
  return typeof value === "number" && Number.isFinite(value) ? value : null;
}

export const editPaymentApi = {
  async editPayment(request: EditPaymentRequest): Promise<{ paymentStatus: string }> {
    return post(EDIT_PAYMENT_ROUTE, {
      ...request,
      isTerm: Boolean(request.isTerm),
      dueDate: request.dueDate ?? "",
    });
  },
};

export const deskApi = {
  async refund(request: RefundRequest): Promise<RefundAnswer> {
    const answer = await post<Record<string, unknown>>(REFUND_ROUTE, request);
    if (answer.needsConfirmation === true)
      return {
        needsConfirmation: true,
        currentBalance: num(answer.currentBalance),
        refundAmount: num(answer.refundAmount),
        resultingBalance: num(answer.resultingBalance),
      };
    return { cashRefunded: num(answer.cashRefunded) };
  },

  /** Completes the order and books its unpaid rest as one cash row. */
  async settleBalance(
    orderId: string,
    registerId: string,
    defaultPaymentMethod = "",
  ): Promise<{ settled: number }> {
    const answer = await post<Record<string, unknown>>(SETTLE_BALANCE_ROUTE, {
      orderId,
      registerId,
      defaultPaymentMethod,
    });
    return { settled: num(answer.settled) };
  },

  async recoverySummary(): Promise<RecoverySummary> {
    const a = await post<Record<string, unknown>>(RECOVERY_ROUTES.summary, {});
    const exercise = bagOf(a.exercise);
    return {
      held: num(a.held),
      totalSales: num(a.totalSales),
      outstanding: num(a.outstanding),
      affectedCustomers: num(a.affectedCustomers),
      oldest: typeof a.oldest === "string" ? a.oldest : "",
      newest: typeof a.newest === "string" ? a.newest : "",
      termExcluded: num(a.termExcluded),
      ...(exercise
        ? { exercise: { id: String(exercise.id ?? ""), name: String(exercise.name ?? "") } }
        : {}),
    };
  },

  async startRecovery(
    body: Record<string, unknown>,
  ): Promise<{ auditId: string; runToken: string }> {
    const a = await post<Record<string, unknown>>(RECOVERY_ROUTES.start, body);
    return { auditId: String(a.auditId ?? ""), runToken: String(a.runToken ?? "") };
  },

  async finishRecovery(body: Record<string, unknown>): Promise<void> {
    await post(RECOVERY_ROUTES.finish, body);
  },
};
