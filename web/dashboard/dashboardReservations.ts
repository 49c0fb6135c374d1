import { useEffect } from "react";
import { useReservationStore } from "../reservations/useReservationStore";

/** Every reservation, followed in realtime while the dashboard is open; `reload` fetches them. */
export function useDashboardReservations() {
  const reservations = useReservationStore((s) => s.reservations);
  useEffect(() => {
    let alive = true;
    let stop: (() => void) | undefined;
    useReservationStore
      .getState()
      .subscribeToReservations()
      .then((end) => (alive ? (stop = end) : end()))
      .catch(() => {});
    return () => {
      alive = false;
      stop?.();
    };
  }, []);
  return { reservations, reload: () => useReservationStore.getState().fetchReservations() };
}
