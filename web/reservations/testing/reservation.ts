import type { Reservation } from "../reservationRecords";

/** A pending table for two on 2 March at 20:00, not yet seated; tests override what they look at. */
export function testReservation(fields: Partial<Reservation> = {}): Reservation {
  return {
    id: "r1",
    customerName: "Lina",
    customerPhone: "",
    date: "2026-03-02",
    time: "20:00",
    partySize: 2,
    note: "",
    status: "pending",
    tableId: "",
    tableName: "",
    ...fields,
  };
}
