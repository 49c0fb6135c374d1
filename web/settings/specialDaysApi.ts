import type { RecordModel } from "pocketbase";
import { pb } from "../shell/pb";

const days = () => pb.collection("business_special_days");

/** Holidays and special hours as stored, by date. */
export const specialDaysApi = {
  list(): Promise<RecordModel[]> {
    return days().getFullList({ sort: "date", requestKey: null });
  },
  update(id: string, fields: Record<string, unknown>): Promise<RecordModel> {
    return days().update(id, fields, { requestKey: null });
  },
};
