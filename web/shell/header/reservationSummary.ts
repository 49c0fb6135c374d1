import { format } from "date-fns";

/** The fields of a reservation the header's badge counts. */
export interface ReservationLike {
  status?: string | null;
  date?: string | null;
  partySize?: number | null;
}

export interface ReservationSummary {
  total: number;
  pending: number;
  assigned: number;
  guests: number;
}

export function localDay(now: Date = new Date()): string {
  return format(now, "yyyy-MM-dd");
}

/**
 * Today's open reservations. Status is compared lower-cased to count one at all, but the two
 * splits take the stored spelling only, so "Pending" counts in the total and in neither split.
 */
export function reservationSummary(
  reservations: readonly ReservationLike[],
  today: string = localDay(),
): ReservationSummary {
  const open = reservations.filter((r) => {
    const status = (r.status ?? "").toLowerCase();
    return (status === "pending" || status === "assigned") && r.date === today;
  });
  return {
    total: open.length,
    pending: open.filter((r) => r.status === "pending").length,
    assigned: open.filter((r) => r.status === "assigned").length,
    guests: open.reduce((sum, r) => sum + (Number(r.partySize) || 0), 0),
  };
}
