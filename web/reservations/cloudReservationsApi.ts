import type { RecordModel } from "pocketbase";
import { jsonObject, text } from "../shell/recordFields";
import { isNotFound } from "../shell/errorMessage";
import { pb } from "../shell/pb";

/** An online booking staged by the host's cloud poller. */
export interface CloudReservationRow {
  id: string;
  cloudId: string;
  status: string;
  posReservationId?: string;
  payload: Record<string, unknown>;
}

const rows = () => pb.collection("cloud_reservations");

export function rowFromRecord(r: RecordModel): CloudReservationRow {
  const row: CloudReservationRow = {
    id: r.id,
    cloudId: text(r.cloud_id),
    status: text(r.status),
    payload: jsonObject(r.payload),
  };
  if (text(r.pos_reservation_id)) row.posReservationId = text(r.pos_reservation_id);
  return row;
}

export const cloudReservationsApi = {
  async getAll(): Promise<CloudReservationRow[]> {
    try {
      return (await rows().getFullList({ sort: "-received_at", requestKey: null })).map(
        rowFromRecord,
      );
    } catch (error) {
      if (!isNotFound(error)) console.warn("[CloudReservationsAPI] getFullList failed:", error);
      return [];
    }
  },
  async markMirrored(id: string, reservationId: string): Promise<void> {
    await rows().update(
      id,
      { status: "mirrored", pos_reservation_id: reservationId },
      { requestKey: null },
    );
  },
  async subscribe(callback: (row: CloudReservationRow) => void): Promise<() => void> {
    try {
      return await rows().subscribe("*", (e) => {
        if (e.action === "create" || e.action === "update") callback(rowFromRecord(e.record));
      });
    } catch (error) {
      if (!isNotFound(error)) console.warn("[CloudReservationsAPI] subscribe failed:", error);
      return () => {};
    }
  },
};
