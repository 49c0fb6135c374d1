// Two pieces the dashboard uses are built on other branches: the first-time setup gate
// (web/settings/) and the reservation store (web/reservations/, not started yet). They are found
// by name when present, so the dashboard works without them; once both exist, import them.
import { useEffect, useState, type ComponentType } from "react";
import { optionalExport } from "../shell/optionalExport";
import type { DashboardReservation } from "./dashboardFigures";

const settingsModules = import.meta.glob<Record<string, unknown>>([
  "../settings/*.tsx",
  "!../settings/*.test.*",
]);
const reservationModules = import.meta.glob<Record<string, unknown>>([
  "../reservations/*.ts",
  "!../reservations/*.test.*",
]);

/** The first-time setup gate, once its branch is merged; nothing until then. */
export function SetupGate() {
  const [Gate, setGate] = useState<ComponentType | null>(null);
  useEffect(() => {
    optionalExport<ComponentType>(settingsModules, "FirstTimeSetupGate").then(
      (found) => found && setGate(() => found),
      () => {},
    );
  }, []);
  return Gate ? <Gate /> : null;
}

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
