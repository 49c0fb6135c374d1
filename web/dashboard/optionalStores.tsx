// The reservation store (web/reservations/) is not built yet: it is found by name when present,
// so the dashboard counts no reservations until it exists; then import it directly.
import { useEffect, useState } from "react";
import { optionalExport } from "../shell/optionalExport";
import type { DashboardReservation } from "./dashboardFigures";

const reservationModules = import.meta.glob<Record<string, unknown>>([
  "../reservations/*.ts",
  "!../reservations/*.test.*",
]);

interface ReservationStore {
  getState(): {
    reservations: DashboardReservation[];
    fetchReservations(from?: string, to?: string): Promise<void>;
    subscribeToReservations(): Promise<() => void>;
  };
  subscribe(listener: (state: { reservations: DashboardReservation[] }) => void): () => void;
}

/**
 * Every reservation, reloaded on mount and followed in realtime, when the reservation store
 * exists; an empty list otherwise.
 */
export function useOptionalReservations(): {
  reservations: DashboardReservation[];
  reload: () => Promise<void>;
} {
  const [reservations, setReservations] = useState<DashboardReservation[]>([]);
  const [store, setStore] = useState<ReservationStore | null>(null);
  useEffect(() => {
    let alive = true;
    const stops: (() => void)[] = [];
    optionalExport<ReservationStore>(reservationModules, "useReservationStore").then(
      (found) => {
        if (!alive || !found) return;
        setStore(found);
        setReservations(found.getState().reservations);
        stops.push(found.subscribe((s) => setReservations(s.reservations)));
        found
          .getState()
          .subscribeToReservations()
          .then((stop) => (alive ? stops.push(stop) : stop()))
          .catch(() => {});
      },
      () => {},
    );
    return () => {
      alive = false;
      stops.forEach((stop) => stop());
    };
  }, []);
  return {
    reservations,
    reload: async () => {
      await store?.getState().fetchReservations();
    },
  };
}
