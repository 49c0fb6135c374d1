import { pb } from "../shell/pb";
import type { Tender } from "../pos/payment/paymentMath";

export const COLLECT_ROUTE = "/api/deliveries/collect";

export interface Collection {
  orderId: string;
  tenders: Tender[];
  tip: number;
  term: boolean;
  dueDate?: string;
  registerId: string;
  /** The amount paid this page saw; the server refuses with `stale_order` when it moved. */
  expectedAmountPaid: number;
}

export const deliveriesApi = {
  /** The driver's money in one server transaction: order, cash rows, payments and account. */
  async collect(c: Collection): Promise<{ paymentStatus: string }> {
    return pb.send(COLLECT_ROUTE, {
      method: "POST",
      body: {
        orderId: c.orderId,
        tenders: c.tenders.map((t) => ({
          method: t.method,
          amount: t.amount,
          registerId: t.registerId,
        })),
        tip: c.tip,
        term: c.term,
        dueDate: c.dueDate ?? "",
        registerId: c.registerId,
        expectedAmountPaid: c.expectedAmountPaid,
      },
    });
  },
};
