import type { RecordModel } from "pocketbase";
import { pb } from "../shell/pb";

const days = () => pb.collection("business_special_days");

export const SPECIAL_DAY_DATE = /^\d{4}-\d{2}-\d{2}$/;

/** The day stored for a date, or null (a failed lookup counts as none). */
async function findByDate(date: string): Promise<RecordModel | null> {
  try {
    return await days().getFirstListItem(pb.filter("date = {:date}", { date }), {
      requestKey: null,
    });
  } catch {
    return null;
  }
}

/** Holidays and special hours as stored, by date. */
export const specialDaysApi = {
  list(): Promise<RecordModel[]> {
    return days().getFullList({ sort: "date", requestKey: null });
  },
  /** One record per date: updates the day of that date, else creates it. */
  async upsert(day: Record<string, unknown> & { date: string }): Promise<RecordModel> {
    if (!SPECIAL_DAY_DATE.test(day.date))
      throw new Error(`Invalid special-day date "${day.date}" (expected YYYY-MM-DD)`);
    const existing = await findByDate(day.date);
    if (existing) return days().update(existing.id, day, { requestKey: null });
    try {
      return await days().create(day, { requestKey: null });
    } catch (error) {
      // Another terminal created that date meanwhile: the server's unique date refused ours.
      const raced = await findByDate(day.date);
      if (!raced) throw error;
      return days().update(raced.id, day, { requestKey: null });
    }
  },
  update(id: string, fields: Record<string, unknown>): Promise<RecordModel> {
    return days().update(id, fields, { requestKey: null });
  },
  async remove(id: string): Promise<void> {
    await days().delete(id, { requestKey: null });
  },
};
