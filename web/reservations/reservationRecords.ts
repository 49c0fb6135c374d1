// Reading and writing `reservations` records, whatever names older data used for a value.
import type { RecordModel } from "pocketbase";
import { num, text } from "../shell/recordFields";

export type ReservationStatus = "pending" | "assigned" | "completed" | "cancelled";

export interface Reservation {
  id: string;
  customerName: string;
  customerPhone: string;
  date: string;
  time: string;
  partySize: number;
  note: string;
  status: string;
  tableId: string;
  tableName: string;
  cancelReason?: string;
  cancelNote?: string;
  whatsappSent?: boolean;
  cloudReservationId?: string;
  created?: string;
  updated?: string;
}

export type ReservationChanges = Partial<Omit<Reservation, "id">>;

/** The fields a data server of an older schema does not know. */
export const NEWER_FIELDS = [
  "cancel_reason",
  "cancel_note",
  "whatsapp_sent",
  "table_name",
] as const;

const first = (r: Record<string, unknown>, names: string[]) => {
  for (const name of names) {
    const value = text(r[name]);
    if (value) return value;
  }
  return "";
};

export function reservationFromRecord(r: RecordModel | Record<string, unknown>): Reservation {
  const rec = r as Record<string, unknown>;
  const expanded =
    (rec.expand as
      { table_id?: Record<string, unknown>; table?: Record<string, unknown> } | undefined) ?? {};
  const table = expanded.table_id ?? expanded.table;
  const sizeField = ["party_size", "partySize", "guests", "size"].find(
    (k) => rec[k] !== undefined && rec[k] !== null,
  );
  const out: Reservation = {
    id: text(rec.id),
    customerName: first(rec, ["customer_name", "name", "customer"]),
    customerPhone: first(rec, ["customer_phone", "phone", "tel"]),
    date: first(rec, ["date", "reservation_date", "reservationDate"]).slice(0, 10),
    time: first(rec, ["time", "reservation_time", "reservationTime"]),
    partySize: sizeField ? num(rec[sizeField]) : 0,
    note: text(rec.note),
    status: text(rec.status) || "pending",
    tableId: first(rec, ["table_id", "table"]),
    tableName: (table && (text(table.label) || text(table.name))) || text(rec.table_name),
    cancelReason: text(rec.cancel_reason),
    cancelNote: text(rec.cancel_note),
    whatsappSent: rec.whatsapp_sent === true,
    created: text(rec.created),
    updated: text(rec.updated),
  };
  const cloudId = text(rec.cloud_reservation_id);
  if (cloudId) out.cloudReservationId = cloudId;
  return out;
}

/** Only what the change carries; empty texts of the always-written fields stay as they are. */
export function reservationBody(c: ReservationChanges): Record<string, unknown> {
  const body: Record<string, unknown> = {};
  if (c.customerName) body.customer_name = c.customerName;
  if (c.customerPhone) body.customer_phone = c.customerPhone;
  if (c.date) body.date = c.date;
  if (c.time) body.time = c.time;
  if (c.status) body.status = c.status;
  if (c.partySize) body.party_size = c.partySize;
  const present: [keyof ReservationChanges, string][] = [
    ["note", "note"],
    ["tableId", "table_id"],
    ["tableName", "table_name"],
    ["cancelReason", "cancel_reason"],
    ["cancelNote", "cancel_note"],
    ["whatsappSent", "whatsapp_sent"],
    ["cloudReservationId", "cloud_reservation_id"],
  ];
  for (const [key, field] of present) if (c[key] !== undefined) body[field] = c[key];
  return body;
}

/** A day the filter may carry: "YYYY-MM-DD" and nothing else. */
export const isDay = (day: string | undefined): day is string =>
  !!day && /^\d{4}-\d{2}-\d{2}$/.test(day);

/** The list ordered by time as text (09:30 before 19:00), whatever the dates. */
export const byTime = (list: Reservation[]) =>
  [...list].sort((a, b) => (a.time < b.time ? -1 : a.time > b.time ? 1 : 0));

/** The service status a local change is reported as, or nothing when nothing changed. */
export function cloudStatusOf(
  next: string | undefined,
  previous: string | undefined,
): string | null {
  if (!next || next === previous) return null;
  if (next === "assigned") return "accepted";
  if (next === "completed") return "completed";
  if (next === "cancelled") return previous === "assigned" ? "cancelled" : "rejected";
  return "pending";
}

/** A local booking built from an online one. */
export function reservationFromPayload(p: Record<string, unknown>): ReservationChanges {
  const status = text(p.status);
  let note = text(p.note);
  if (status === "suggested" && (p.suggested_date || p.suggested_time)) {
    const suggestion = `Cloud suggested ${text(p.suggested_date)} ${text(p.suggested_time)}`;
    note = `${note ? `${note} — ` : ""}${suggestion}`.trim();
  }
  const size = Number(p.party_size);
  return {
    customerName: text(p.customer_name),
    customerPhone: text(p.customer_phone),
    date: text(p.date).slice(0, 10),
    time: text(p.time),
    partySize: Number.isFinite(size) ? size : 0,
    note,
    status: status === "accepted" ? "assigned" : status === "rejected" ? "cancelled" : "pending",
    cloudReservationId: p.id === undefined || p.id === null ? "" : String(p.id),
  };
}
