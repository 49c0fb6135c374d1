import type { RecordModel } from "pocketbase";
import { pb } from "../shell/pb";

const zones = () => pb.collection("delivery_zones");

/** Delivery zones as stored (camelCase fields), in the order the business section lists them. */
export const deliveryZonesApi = {
  list(): Promise<RecordModel[]> {
    return zones().getFullList({ sort: "sortOrder,name", requestKey: null });
  },
  create(fields: Record<string, unknown>): Promise<RecordModel> {
    return zones().create(fields, { requestKey: null });
  },
  update(id: string, fields: Record<string, unknown>): Promise<RecordModel> {
    return zones().update(id, fields, { requestKey: null });
  },
  async remove(id: string): Promise<void> {
    await zones().delete(id, { requestKey: null });
  },
};
