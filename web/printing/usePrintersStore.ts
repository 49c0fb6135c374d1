// The restaurant's printers and kitchen stations as the pages cache them, and their writes. They
// load in the settings' round of reads at sign-in and at every full reload, and a write ends with
// such a reload, so the lists shown are the server's.
import { create } from "zustand";
import { useCatalogueStore } from "../catalogue/useCatalogueStore";
import { toastError } from "../shell/providers/toast";
import { legacyKitchenPrinter } from "../settings/settingsLoad";
import {
  connectDrawerPrinters,
  registerSettingsRoundRead,
  useSettingsStore,
} from "../settings/useSettingsStore";
import {
  kitchenStationsApi,
  type KitchenStation,
  type KitchenStationWrite,
} from "./kitchenStationsApi";
import { isKitchenPrinter, printersApi, type PrinterRecord } from "./printersApi";

export interface PrintersState {
  printers: PrinterRecord[];
  kitchenPrinters: PrinterRecord[];
  kitchenStations: KitchenStation[];

  syncStations(): Promise<void>;
  addPrinter(printer: Partial<PrinterRecord>): Promise<void>;
  updatePrinter(id: string, fields: Partial<PrinterRecord>): Promise<void>;
  removePrinter(id: string): Promise<void>;
  addKitchenPrinter(printer: Partial<PrinterRecord>): Promise<void>;
  updateKitchenPrinter(id: string, fields: Partial<PrinterRecord>): Promise<void>;
  removeKitchenPrinter(id: string): Promise<void>;
  /** Answers whether the data server took the station. */
  createStation(fields: KitchenStationWrite): Promise<boolean>;
  updateStation(id: string, fields: KitchenStationWrite): Promise<boolean>;
  duplicateStation(id: string): Promise<void>;
  deleteStation(id: string): Promise<{ ok: boolean; reason?: "station_in_use" | "error" }>;
}

/** The data server's words when it refused to delete a record others still name. */
function referencedMessage(error: unknown): string | null {
  const e = error as { response?: { message?: unknown; data?: { ri?: unknown } } };
  const message = e?.response?.message;
  return e?.response?.data?.ri && typeof message === "string" && message ? message : null;
}

const syncData = () => useSettingsStore.getState().syncData();

async function printerWrite(run: () => Promise<unknown>, failure: string): Promise<void> {
  try {
    await run();
    await syncData();
  } catch (error) {
    console.error("[SettingsStore]", failure, error);
    // A delete refused because stations, categories or products still use the printer says so.
    toastError("Printer Error", referencedMessage(error) ?? failure);
  }
}

let legacyPrinterMigrated = false;

export const usePrintersStore = create<PrintersState>()((set, get) => {
  async function clearOtherDefaults(keep: string | null): Promise<void> {
    await Promise.all(
      get()
        .kitchenStations.filter((s) => s.isDefault && s.id !== keep)
        .map((s) => kitchenStationsApi.update(s.id, { isDefault: false })),
    );
  }

  return {
    printers: [],
    kitchenPrinters: [],
    kitchenStations: [],

    async syncStations() {
      try {
        set({ kitchenStations: await kitchenStationsApi.getAll() });
      } catch (error) {
        console.warn("Failed to sync kitchen stations", error);
      }
    },

    async addPrinter(printer) {
      useSettingsStore.setState({ isLoading: true });
      try {
        await printerWrite(() => printersApi.create(printer), "Failed to create new printer.");
      } finally {
        useSettingsStore.setState({ isLoading: false });
      }
    },
    updatePrinter: (id, fields) =>
      printerWrite(() => printersApi.update(id, fields), "Failed to update printer."),
    removePrinter: (id) => printerWrite(() => printersApi.delete(id), "Failed to delete printer."),
    async addKitchenPrinter(printer) {
      const known = new Set(get().printers.map((p) => p.id));
      await get().addPrinter({ ...printer, type: "kitchen" });
      const s = get();
      const added = s.kitchenPrinters.find((p) => !known.has(p.id));
      // The kitchen's first printer is its default station, so every send has somewhere to go.
      if (added && s.kitchenStations.length === 0)
        await get().createStation({
          name: "Kitchen",
          code: "KITCHEN",
          isDefault: true,
          active: true,
          printerId: added.id,
        });
    },
    updateKitchenPrinter: (id, fields) => get().updatePrinter(id, fields),
    removeKitchenPrinter: (id) => get().removePrinter(id),

    async createStation(fields) {
      try {
        const station = await kitchenStationsApi.create({
          active: true,
          displayOrder: 0,
          ...fields,
        });
        if (station.isDefault) await clearOtherDefaults(station.id);
        await syncData();
        return true;
      } catch (error) {
        console.error("[SettingsStore] createStation failed:", error);
        toastError("Station Error", "Failed to create station (the code may already be in use).");
        return false;
      }
    },
    async updateStation(id, fields) {
      try {
        await kitchenStationsApi.update(id, fields);
        if (fields.isDefault === true) await clearOtherDefaults(id);
        await syncData();
        return true;
      } catch (error) {
        console.error("[SettingsStore] updateStation failed:", error);
        toastError("Station Error", "Failed to update station (the code may already be in use).");
        return false;
      }
    },
    async duplicateStation(id) {
      const station = get().kitchenStations.find((s) => s.id === id);
      if (!station) return;
      void (await get().createStation({
        name: `${station.name} (Copy)`,
        code: `${station.code}_COPY`,
        isDefault: false,
        active: station.active,
        displayOrder: station.displayOrder,
        printerId: station.printerId,
      }));
    },
    async deleteStation(id) {
      const catalogue = useCatalogueStore.getState();
      if (
        catalogue.categories.some((c) => c.stationId === id) ||
        catalogue.products.some((p) => p.kitchenStationId === id)
      )
        return { ok: false, reason: "station_in_use" };
      try {
        await kitchenStationsApi.delete(id);
        await syncData();
        return { ok: true };
      } catch (error) {
        console.error("[SettingsStore] deleteStation failed:", error);
        toastError("Station Error", "Failed to delete station.");
        return { ok: false, reason: "error" };
      }
    },
  };
});

registerSettingsRoundRead({
  read: () => printersApi.getAll(),
  apply: (printers) =>
    usePrintersStore.setState({ printers, kitchenPrinters: printers.filter(isKitchenPrinter) }),
  async settle(printers, record) {
    const legacy = printers?.length === 0 && record ? legacyKitchenPrinter(record) : null;
    // Once per page load: a printer list that stays empty must not create printers forever.
    if (legacy && !legacyPrinterMigrated) {
      legacyPrinterMigrated = true;
      console.info("[SettingsStore] Migrating legacy kitchen printer...");
      await usePrintersStore.getState().addPrinter(legacy as Partial<PrinterRecord>);
    }
  },
  reset() {
    legacyPrinterMigrated = false;
    usePrintersStore.setState({ printers: [], kitchenPrinters: [] });
  },
});
registerSettingsRoundRead({
  read: () => kitchenStationsApi.getAll(),
  apply: (kitchenStations) => usePrintersStore.setState({ kitchenStations }),
  reset: () => usePrintersStore.setState({ kitchenStations: [] }),
});

// The cash drawer may be wired through one of the restaurant's network printers.
connectDrawerPrinters((id) => usePrintersStore.getState().printers.find((p) => p.id === id));
