import { create } from "zustand";
import { cloudRequest } from "../shell/cloud/cloudBridge";
import { isNotFound, messageOf } from "../shell/errorMessage";
import { cloudReservationsApi, type CloudReservationRow } from "./cloudReservationsApi";
import {
  byTime,
  cloudStatusOf,
  reservationFromPayload,
  type Reservation,
  type ReservationChanges,
} from "./reservationRecords";
import { reservationsApi } from "./reservationsApi";

export type { Reservation, ReservationChanges } from "./reservationRecords";

export interface ReservationState {
  reservations: Reservation[];
  isLoading: boolean;
  error: string | null;
  fetchReservations(from?: string, to?: string): Promise<void>;
  addReservation(changes: ReservationChanges): Promise<Reservation>;
  updateReservation(id: string, changes: ReservationChanges): Promise<Reservation>;
  deleteReservation(id: string): Promise<void>;
  subscribeToReservations(): Promise<() => void>;
  subscribeToCloudReservations(): Promise<() => void>;
}

const unique = (list: Reservation[]) => {
  const seen = new Set<string>();
  return list.filter((r) => !seen.has(r.id) && seen.add(r.id));
};

const ack = (cloudId: string, posId: string) =>
  cloudRequest("POST", `/reservations/${encodeURIComponent(cloudId)}/ack`, { pos_id: posId });

const isUniquenessRefusal = (error: unknown) =>
  (error as { response?: { data?: { cloud_reservation_id?: { code?: string } } } })?.response?.data
    ?.cloud_reservation_id?.code === "validation_not_unique";

export const useReservationStore = create<ReservationState>()((set, get) => {
  const listed = (id: string) => get().reservations.find((r) => r.id === id);
  const added = (r: Reservation) =>
    set((s) =>
      s.reservations.some((x) => x.id === r.id)
        ? s
        : { reservations: byTime([...s.reservations, r]) },
    );

  /** One staged online booking: taken in once, whatever other terminal or event saw it too. */
  async function intake(row: CloudReservationRow): Promise<void> {
    if (row.status !== "pending" || !row.cloudId) return;
    try {
      let booking = get().reservations.find((r) => r.cloudReservationId === row.cloudId);
      booking ??= await reservationsApi.findByCloudId(row.cloudId);
      if (booking) {
        await ack(row.cloudId, booking.id);
        return;
      }
      try {
        booking = await get().addReservation(reservationFromPayload(row.payload));
      } catch (error) {
        // Another terminal took it in meanwhile: the stored one stands.
        if (!isUniquenessRefusal(error)) throw error;
        booking = await reservationsApi.findByCloudId(row.cloudId);
        if (!booking) throw error;
        await ack(row.cloudId, booking.id);
        return;
      }
      await cloudReservationsApi.markMirrored(row.id, booking.id);
      await ack(row.cloudId, booking.id);
    } catch (error) {
      console.error("[ReservationStore] cloud reservation intake failed:", error);
    }
  }

  return {
    reservations: [],
    isLoading: false,
    error: null,

    async fetchReservations(from, to) {
      set({ isLoading: true, error: null });
      try {
        set({ reservations: unique(await reservationsApi.list(from, to)) });
      } catch (error) {
        if (isNotFound(error)) {
          console.warn(
            "[ReservationStore] 'reservations' collection missing. Retrying or skipping sync.",
          );
          set({ reservations: [] });
        } else set({ error: messageOf(error) });
      } finally {
        set({ isLoading: false });
      }
    },

    async addReservation(changes) {
      try {
        const stored = await reservationsApi.create(changes);
        added(stored);
        return stored;
      } catch (error) {
        console.error("[ReservationStore] add failed:", error);
        throw error;
      }
    },

    async updateReservation(id, changes) {
      const before = listed(id);
      let stored: Reservation;
      try {
        stored = await reservationsApi.update(id, changes);
      } catch (error) {
        console.error("[ReservationStore] update failed:", error);
        throw error;
      }
      set((s) => ({
        reservations: s.reservations.map((r) => (r.id === id ? { ...r, ...stored } : r)),
      }));
      const cloudId = stored.cloudReservationId ?? before?.cloudReservationId;
      const sent = cloudId ? cloudStatusOf(changes.status, before?.status) : null;
      if (cloudId && sent)
        cloudRequest("POST", `/reservations/${encodeURIComponent(cloudId)}/status`, {
          status: sent,
          ...(changes.cancelReason ? { staff_note: changes.cancelReason } : {}),
        }).catch((error) => console.warn("[cloud] reservation status push failed:", error));
      return stored;
    },

    async deleteReservation(id) {
      try {
        await reservationsApi.delete(id);
      } catch (error) {
        console.error("[ReservationStore] delete failed:", error);
        throw error;
      }
      set((s) => ({ reservations: s.reservations.filter((r) => r.id !== id) }));
    },

    async subscribeToReservations() {
      try {
        return await reservationsApi.subscribe((action, r) => {
          if (action === "create") added(r);
          else if (action === "update")
            set((s) => ({
              reservations: s.reservations.map((x) => (x.id === r.id ? { ...x, ...r } : x)),
            }));
          else if (action === "delete")
            set((s) => ({ reservations: s.reservations.filter((x) => x.id !== r.id) }));
        });
      } catch (error) {
        console.warn("[ReservationStore] subscription failed (likely missing collection):", error);
        return () => {};
      }
    },

    async subscribeToCloudReservations() {
      // Rows are taken in one at a time, so two events of one row never create two bookings here.
      let queue = Promise.resolve();
      const handle = (row: CloudReservationRow) => {
        queue = queue.then(() => intake(row));
        return queue;
      };
      for (const row of await cloudReservationsApi.getAll()) void handle(row);
      return cloudReservationsApi.subscribe((row) => void handle(row));
    },
  };
});
