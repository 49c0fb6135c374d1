import type { RecordModel } from "pocketbase";
import { pb } from "../../shell/pb";
import { recordDate, text } from "../../shell/recordFields";
import { signedInUser } from "./signedInUser";

export type PagerAction = "assigned" | "called" | "auto_released" | "reassigned";

export interface PagerEvent {
  id: string;
  orderId: string;
  orderNumber: string;
  pagerNumber: string;
  action: string;
  previousOrderId: string;
  previousOrderNumber: string;
  userName: string;
  created: Date | undefined;
}

export function toPagerEvent(r: RecordModel): PagerEvent {
  return {
    id: r.id,
    orderId: text(r.order_id),
    orderNumber: text(r.order_number),
    pagerNumber: text(r.pager_number),
    action: text(r.action) || "assigned",
    previousOrderId: text(r.previous_order_id),
    previousOrderNumber: text(r.previous_order_number),
    userName: text(r.user_name),
    created: recordDate(r.created),
  };
}

const events = () => pb.collection("pager_events");

export const pagerEventsApi = {
  /** One row per pager step; a failure never reaches the order write it follows. */
  async log(
    action: PagerAction,
    pagerNumber: string,
    orderId?: string,
    orderNumber?: string,
    previousOrderId?: string,
    previousOrderNumber?: string,
  ): Promise<void> {
    const user = signedInUser();
    try {
      await events().create(
        {
          action,
          pager_number: pagerNumber,
          order_id: orderId ?? "",
          order_number: orderNumber ?? "",
          previous_order_id: previousOrderId ?? "",
          previous_order_number: previousOrderNumber ?? "",
          user: user.id,
          user_name: user.name,
        },
        { requestKey: null },
      );
    } catch (error) {
      console.warn("[pagerEventsApi] log failed (non-fatal):", error);
    }
  },

  async listByPager(pagerNumber: string, limit = 50): Promise<PagerEvent[]> {
    const page = await events().getList(1, limit, {
      filter: pb.filter("pager_number = {:n}", { n: pagerNumber }),
      sort: "-created",
      requestKey: null,
    });
    return page.items.map(toPagerEvent);
  },
};
