import type { RecordModel } from "pocketbase";
import { pb } from "../../shell/pb";
import { withTimeout } from "../core/withTimeout";
import { orderWriteBody, toOrder } from "../orders/orderMapping";
import type { Order, OrderInput } from "../orders/orderTypes";
import type { Tender } from "../payment/paymentMath";

export const CHECKOUT_ROUTE = "/api/pos/checkout";

export interface CheckoutRequest {
  /** One sale's identity: a retry under it answers the stored sale and moves nothing again. */
  checkoutId: string;
  /** The live order's id, or a new record id with `create`. */
  orderId: string;
  create: boolean;
  order: OrderInput;
  tenders: readonly Tender[];
  tip: number;
  term: boolean;
  dueDate: Date | undefined;
  registerId: string;
  customerId: string | null;
  promotionIds: readonly string[];
  sessionId: string;
  /** The translated texts of the movements and payments, placeholders left for the server. */
  texts: Record<
    "pos_order_desc" | "pos_payment_note" | "current_user" | "walk_in_customer",
    string
  >;
}

export interface PromotionClaim {
  promotionId: string;
  counted: boolean;
  error?: string;
}

export interface CheckoutAnswer {
  order: Order;
  duplicate: boolean;
  claims: PromotionClaim[];
  /** The table the sale was on, freed ("available") or kept for another open order. */
  table: { id: string; status: "available" | "dine-in"; orderId: string } | null;
}

const timedOut = (error: unknown) =>
  /timed out/.test(String((error as { message?: unknown })?.message ?? ""));

async function send(body: Record<string, unknown>, label: string): Promise<CheckoutAnswer> {
  const answer = await withTimeout(
    pb.send<Omit<CheckoutAnswer, "order"> & { order: RecordModel }>(CHECKOUT_ROUTE, {
      method: "POST",
      body,
      requestKey: null,
    }),
    label,
  );
  return { ...answer, order: toOrder(answer.order) };
}

export const checkoutApi = {
  /**
   * The sale in one server transaction. A time-out is retried once under the same
   * `checkoutId`: if the first attempt landed, the server answers it as a duplicate.
   */
  async checkout(request: CheckoutRequest): Promise<CheckoutAnswer> {
    const body = {
      ...request,
      order: orderWriteBody(request.order, "update"),
      dueDate: request.dueDate ? request.dueDate.toISOString().slice(0, 10) : "",
      customerId: request.customerId ?? "",
    };
    try {
      return await send(body, "checkout");
    } catch (error) {
      if (!timedOut(error)) throw error;
      return send(body, "checkout retry");
    }
  },
};
