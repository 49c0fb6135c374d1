import type { RecordModel, RecordSubscription } from "pocketbase";
import { jsonObject, text } from "../../shell/recordFields";
import { isNotFound } from "../../shell/errorMessage";
import { pb } from "../../shell/pb";
import { safeUnsubscribe } from "../../shell/sync/safeUnsubscribe";
import type { DayWindow } from "../orders/dayWindow";

/** An online order as the cloud poller mirrors it into `cloud_orders`. */
export interface CloudOrderRow {
  id: string;
  cloudId: string;
  cloudOrderNumber?: string;
  orderType?: string;
  status: string;
  posOrderId?: string;
  lastPushedStatus?: string;
  payload: Record<string, unknown>;
  receivedAt?: string;
  note?: string;
}

const optional = (value: unknown) => text(value) || undefined;

export function toCloudOrderRow(r: RecordModel): CloudOrderRow {
  return {
    id: r.id,
    cloudId: text(r.cloud_id),
    cloudOrderNumber: optional(r.cloud_order_number),
    orderType: optional(r.order_type),
    status: text(r.status),
    posOrderId: optional(r.pos_order_id),
    lastPushedStatus: optional(r.last_pushed_status),
    payload: jsonObject(r.payload),
    receivedAt: optional(r.received_at),
    note: optional(r.note),
  };
}

/** `received_at` is stored as "YYYY-MM-DD HH:MM:SSZ": the bounds are written the same way. */
const storedForm = (iso: string) => iso.replace("T", " ");

const rows = () => pb.collection("cloud_orders");

export const cloudOrdersApi = {
  /** As `getFullList`, for a caller that keeps what it has: a failed read is raised. */
  async readList(window?: Partial<DayWindow>): Promise<CloudOrderRow[]> {
    try {
      const records = await rows().getFullList({
        sort: "-received_at",
        ...(window?.start && window.end
          ? {
              filter: pb.filter(
                'status = "pending" || (received_at >= {:start} && received_at <= {:end})',
                { start: storedForm(window.start), end: storedForm(window.end) },
              ),
            }
          : {}),
        requestKey: null,
      });
      return records.map(toCloudOrderRow);
    } catch (error) {
      if (isNotFound(error)) return [];
      throw error;
    }
  },

  /** Newest first; with a window, the pending rows and those received within it. Never fails. */
  async getFullList(window?: Partial<DayWindow>): Promise<CloudOrderRow[]> {
    try {
      return await cloudOrdersApi.readList(window);
    } catch (error) {
      console.warn("[CloudOrdersAPI] getFullList failed:", error);
      return [];
    }
  },

  async getById(id: string): Promise<CloudOrderRow | undefined> {
    try {
      return toCloudOrderRow(await rows().getOne(id, { requestKey: null }));
    } catch (error) {
      if (isNotFound(error)) return undefined;
      throw error;
    }
  },

  async markMirrored(id: string, posOrderId: string): Promise<void> {
    await rows().update(id, { status: "mirrored", pos_order_id: posOrderId }, { requestKey: null });
  },

  async markRejected(id: string, note?: string): Promise<void> {
    await rows().update(id, { status: "rejected", note: note ?? "" }, { requestKey: null });
  },

  /** Notes the status last sent back to the service; never fails. */
  async markStatusPushed(cloudId: string, status: string): Promise<void> {
    try {
      const row = await rows().getFirstListItem(pb.filter("cloud_id = {:id}", { id: cloudId }), {
        requestKey: null,
      });
      await rows().update(row.id, { last_pushed_status: status }, { requestKey: null });
    } catch (error) {
      if (!isNotFound(error)) console.warn("[CloudOrdersAPI] markStatusPushed failed:", error);
    }
  },

  async subscribe(callback: (action: string, row: CloudOrderRow) => void): Promise<() => void> {
    try {
      const stop = await rows().subscribe("*", (e: RecordSubscription<RecordModel>) =>
        callback(e.action, toCloudOrderRow(e.record)),
      );
      return safeUnsubscribe(stop);
    } catch (error) {
      if (!isNotFound(error)) console.warn("[CloudOrdersAPI] subscribe failed:", error);
      return () => {};
    }
  },
};
