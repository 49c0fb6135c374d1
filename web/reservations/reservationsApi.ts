import type { ClientResponseError } from "pocketbase";
import { pb } from "../shell/pb";
import {
  isDay,
  NEWER_FIELDS,
  reservationBody,
  reservationFromRecord,
  type Reservation,
  type ReservationChanges,
} from "./reservationRecords";

const reservations = () => pb.collection("reservations");
const EXPAND = { expand: "table_id", requestKey: null };

/** A 400 naming one of the newer fields as unknown: an older data server, worth one more try. */
function refusesNewerFields(error: unknown, body: Record<string, unknown>): boolean {
  const e = error as ClientResponseError;
  if (e?.status !== 400) return false;
  const data = (e.response?.data ?? {}) as Record<string, unknown>;
  return NEWER_FIELDS.some((field) => field in body && field in data);
}

async function withLegacyRetry<T>(
  body: Record<string, unknown>,
  kind: string,
  write: (b: Record<string, unknown>) => Promise<T>,
) {
  try {
    return await write(body);
  } catch (error) {
    if (!refusesNewerFields(error, body)) throw error;
    console.warn(`[ReservationsAPI] ${kind} failed with 400, retrying with legacy payload...`);
    const legacy = { ...body };
    for (const field of NEWER_FIELDS) delete legacy[field];
    return write(legacy);
  }
}

export const reservationsApi = {
  async list(from?: string, to?: string): Promise<Reservation[]> {
    const last = isDay(to) ? to : from;
    const filter = isDay(from)
      ? pb.filter("date >= {:from} && date <= {:to}", {
          from: `${from} 00:00:00`,
          to: `${isDay(last) ? last : from} 23:59:59`,
        })
      : "";
    console.info("[ReservationsAPI] Fetching with filter: " + filter);
    const records = await reservations().getFullList({
      sort: "date,time",
      ...(filter ? { filter } : {}),
      ...EXPAND,
    });
    return records.map(reservationFromRecord);
  },
  async create(changes: ReservationChanges): Promise<Reservation> {
    return reservationFromRecord(
      await withLegacyRetry(reservationBody(changes), "Create", (b) =>
        reservations().create(b, EXPAND),
      ),
    );
  },
  async update(id: string, changes: ReservationChanges): Promise<Reservation> {
    return reservationFromRecord(
      await withLegacyRetry(reservationBody(changes), "Update", (b) =>
        reservations().update(id, b, EXPAND),
      ),
    );
  },
  async delete(id: string): Promise<void> {
    await reservations().delete(id, { requestKey: null });
  },
  /** The booking taken in from one online id, looked up on the server (not in the loaded range). */
  async findByCloudId(cloudId: string): Promise<Reservation | undefined> {
    const found = await reservations().getList(1, 1, {
      filter: pb.filter("cloud_reservation_id = {:id}", { id: cloudId }),
      requestKey: null,
    });
    return found.items[0] ? reservationFromRecord(found.items[0]) : undefined;
  },
  async subscribe(callback: (action: string, r: Reservation) => void): Promise<() => void> {
    return reservations().subscribe(
      "*",
      (e) => callback(e.action, reservationFromRecord(e.record)),
      { expand: "table_id" },
    );
  },
};
