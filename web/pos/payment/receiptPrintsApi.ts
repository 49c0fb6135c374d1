import type { RecordModel } from "pocketbase";
import { num, recordDate, text } from "../../shell/recordFields";
import { clientId } from "../../shell/clientId";
import { pb } from "../../shell/pb";
import { signedInUser } from "../core/signedInUser";

export interface ReceiptPrint {
  id: string;
  orderId: string;
  orderNumber: string;
  ordinal: number;
  copies: number;
  ok: boolean;
  reason: string;
  path: string;
  userName: string;
  terminal: string;
  itemCount: number;
  total: number;
  created: Date | undefined;
}

/** What a print reports; who printed and where come from the signed-in session. */
export type ReceiptPrintEntry = Omit<ReceiptPrint, "id" | "userName" | "terminal" | "created">;

export function toReceiptPrint(r: RecordModel): ReceiptPrint {
  return {
    id: r.id,
    orderId: text(r.order_id),
    orderNumber: text(r.order_number),
    ordinal: num(r.ordinal),
    copies: num(r.copies),
    ok: r.ok === true,
    reason: text(r.reason),
    path: text(r.path) || "none",
    userName: text(r.user_name),
    terminal: text(r.terminal),
    itemCount: num(r.item_count),
    total: num(r.total),
    created: recordDate(r.created),
  };
}

const prints = () => pb.collection("receipt_prints");

export const receiptPrintsApi = {
  /** One row per print; a failure never reaches the print it records. */
  async log(entry: ReceiptPrintEntry): Promise<void> {
    const user = signedInUser();
    try {
      await prints().create(
        {
          order_id: entry.orderId,
          order_number: entry.orderNumber,
          ordinal: entry.ordinal,
          copies: entry.copies,
          ok: entry.ok,
          reason: entry.reason,
          path: entry.path,
          user: user.id,
          user_name: user.name,
          terminal: clientId,
          item_count: entry.itemCount,
          total: entry.total,
        },
        { requestKey: null },
      );
    } catch (error) {
      console.warn("[receiptPrintsApi] log failed (non-fatal):", error);
    }
  },

  async listByOrder(orderId: string, limit = 50): Promise<ReceiptPrint[]> {
    const page = await prints().getList(1, limit, {
      filter: pb.filter("order_id = {:id}", { id: orderId }),
      sort: "-created",
      requestKey: null,
    });
    return page.items.map(toReceiptPrint);
  },
};
