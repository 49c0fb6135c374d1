import type { RecordModel } from "pocketbase";
import { create } from "zustand";
import { syncRegistry } from "../shell/sync/syncRegistry";
import { toastError } from "../shell/providers/toast";
import { deliveryZonesApi } from "./deliveryZonesApi";
import { specialDaysApi } from "./specialDaysApi";

export type DeliveryZone = RecordModel;
export type SpecialDay = RecordModel;

interface BusinessState {
  zones: DeliveryZone[];
  specialDays: SpecialDay[];
  zonesLoaded: boolean;
  specialDaysLoaded: boolean;
  isLoading: boolean;
  loadZones(): Promise<void>;
  addZone(fields: Record<string, unknown>): Promise<void>;
  updateZone(id: string, patch: Record<string, unknown>): Promise<void>;
  removeZone(id: string): Promise<void>;
  loadSpecialDays(): Promise<void>;
  saveSpecialDay(day: Record<string, unknown> & { date: string }): Promise<void>;
  removeSpecialDay(id: string): Promise<void>;
}

/** Asks the catalogue publication for the business data; nothing while none is registered. */
function askPublication(): void {
  syncRegistry.cataloguePush()?.schedulePush("business");
}

function saveFailed(action: string, error: unknown): void {
  console.error(`[BusinessStore] ${action} failed`, error);
  toastError("Save Error", `Failed to ${action}.`);
}

const byDate = (a: SpecialDay, b: SpecialDay) => String(a.date).localeCompare(String(b.date));

/** The business section's zones and special days; not persisted. */
export const useBusinessStore = create<BusinessState>()((set, get) => {
  /** Puts one special day back as it was, leaving the other days' later edits alone. */
  function restoreDay(before: SpecialDay | undefined, id: string) {
    set((s) => {
      const rest = s.specialDays.filter((d) => d.id !== id);
      return { specialDays: before ? [...rest, before].sort(byDate) : rest };
    });
  }
  function restoreZoneOrder(before: DeliveryZone[], id: string) {
    // Keep the place the zone had in the list.
    const index = before.findIndex((z) => z.id === id);
    set((s) => {
      if (index < 0 || s.zones.some((z) => z.id === id)) return {};
      const zones = [...s.zones];
      zones.splice(Math.min(index, zones.length), 0, before[index]);
      return { zones };
    });
  }

  return {
    zones: [],
    specialDays: [],
    zonesLoaded: false,
    specialDaysLoaded: false,
    isLoading: false,

    async loadZones() {
      set({ isLoading: true });
      try {
        set({ zones: await deliveryZonesApi.list(), zonesLoaded: true });
      } catch (error) {
        console.error("[BusinessStore] loadZones failed", error);
        set({ zones: [], zonesLoaded: true });
      } finally {
        set({ isLoading: false });
      }
    },
    async addZone(fields) {
      try {
        const zone = await deliveryZonesApi.create({ isActive: true, ...fields });
        set((s) => ({ zones: [...s.zones, zone] }));
        askPublication();
      } catch (error) {
        saveFailed("add the delivery zone", error);
      }
    },
    async updateZone(id, patch) {
      const before = get().zones.find((z) => z.id === id);
      set((s) => ({ zones: s.zones.map((z) => (z.id === id ? { ...z, ...patch } : z)) }));
      try {
        const stored = await deliveryZonesApi.update(id, patch);
        set((s) => ({ zones: s.zones.map((z) => (z.id === id ? stored : z)) }));
        askPublication();
      } catch (error) {
        set((s) => ({ zones: s.zones.map((z) => (z.id === id && before ? before : z)) }));
        saveFailed("update the delivery zone", error);
      }
    },
    async removeZone(id) {
      const before = get().zones;
      set((s) => ({ zones: s.zones.filter((z) => z.id !== id) }));
      try {
        await deliveryZonesApi.remove(id);
        askPublication();
      } catch (error) {
        restoreZoneOrder(before, id);
        saveFailed("delete the delivery zone", error);
      }
    },
    async loadSpecialDays() {
      try {
        set({ specialDays: await specialDaysApi.list(), specialDaysLoaded: true });
      } catch (error) {
        console.error("[BusinessStore] loadSpecialDays failed", error);
        set({ specialDays: [], specialDaysLoaded: true });
      }
    },
    async saveSpecialDay(day) {
      try {
        const stored = await specialDaysApi.upsert(day);
        set((s) => ({
          specialDays: [...s.specialDays.filter((d) => d.date !== stored.date), stored].sort(
            byDate,
          ),
        }));
        askPublication();
      } catch (error) {
        saveFailed("save the special day", error);
      }
    },
    async removeSpecialDay(id) {
      const before = get().specialDays.find((d) => d.id === id);
      set((s) => ({ specialDays: s.specialDays.filter((d) => d.id !== id) }));
      try {
        await specialDaysApi.remove(id);
        askPublication();
      } catch (error) {
        restoreDay(before, id);
        saveFailed("delete the special day", error);
      }
    },
  };
});
