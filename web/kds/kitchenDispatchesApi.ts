import type { RecordModel, RecordSubscription } from "pocketbase";
import { pb } from "../shell/pb";
import { safeUnsubscribe } from "../shell/sync/safeUnsubscribe";
import {
  dispatchCreateBody,
  dispatchFromRecord,
  dispatchUpdateBody,
  type KitchenDispatch,
  type KitchenDispatchWrite,
} from "./kitchenDispatch";

/** Cards older than this are off the kitchen's screens, so a full load leaves them out. */
export const ACTIVE_CARD_WINDOW_MS = 12 * 60 * 60 * 1000;
export const ACTIVE_CARD_LIMIT = 300;

export type KitchenDispatchAction = "create" | "update" | "delete";

const cards = () => pb.collection("kitchen_dispatches");

export const kitchenDispatchesApi = {
  /**
   * The newest 300 cards of the last 12 hours not yet archived, oldest first: taking the newest
   * keeps a backlog of forgotten cards from hiding the ones just sent.
   */
  async getActive(now: Date = new Date()): Promise<KitchenDispatch[]> {
    const since = new Date(now.getTime() - ACTIVE_CARD_WINDOW_MS).toISOString();
    const page = await cards().getList(1, ACTIVE_CARD_LIMIT, {
      filter: pb.filter("archived = false && timestamp >= {:since}", { since }),
      sort: "-timestamp,-id",
      skipTotal: true,
      requestKey: null,
    });
    return page.items.map(dispatchFromRecord).reverse();
  },

  async getByOrderId(orderId: string): Promise<KitchenDispatch[]> {
    const records = await cards().getFullList({
      filter: pb.filter("order_id = {:orderId}", { orderId }),
      sort: "timestamp",
      requestKey: null,
    });
    return records.map(dispatchFromRecord);
  },

  async create(card: KitchenDispatchWrite): Promise<KitchenDispatch> {
    return dispatchFromRecord(await cards().create(dispatchCreateBody(card)));
  },

  async update(id: string, patch: KitchenDispatchWrite): Promise<KitchenDispatch> {
    return dispatchFromRecord(await cards().update(id, dispatchUpdateBody(patch)));
  },

  async delete(id: string): Promise<void> {
    await cards().delete(id);
  },

  async subscribe(
    callback: (action: KitchenDispatchAction, card: KitchenDispatch) => void,
  ): Promise<() => void> {
    const stop = await cards().subscribe("*", (e: RecordSubscription<RecordModel>) =>
      callback(e.action as KitchenDispatchAction, dispatchFromRecord(e.record)),
    );
    return safeUnsubscribe(stop);
  },
};
