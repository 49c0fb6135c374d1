import type { RecordModel, RecordSubscription } from "pocketbase";
import { isNotFound } from "../shell/errorMessage";
import { pb } from "../shell/pb";
import { safeUnsubscribe } from "../shell/sync/safeUnsubscribe";

export interface KitchenStation {
  id: string;
  name: string;
  code: string;
  active: boolean;
  isDefault: boolean;
  displayOrder: number;
  printerId?: string;
}

export type KitchenStationWrite = Partial<Omit<KitchenStation, "id">> & {
  printerId?: string | null;
};

export function stationFromRecord(r: RecordModel): KitchenStation {
  const station: KitchenStation = {
    id: r.id,
    name: typeof r.name === "string" ? r.name : "",
    code: typeof r.code === "string" ? r.code : "",
    active: r.active !== false,
    isDefault: r.is_default === true,
    displayOrder: typeof r.display_order === "number" ? r.display_order : 0,
  };
  if (typeof r.printer_id === "string" && r.printer_id) station.printerId = r.printer_id;
  return station;
}

/** Only the fields given are written. */
export function stationFields(data: KitchenStationWrite): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  if ("name" in data) out.name = data.name ?? "";
  if ("code" in data) out.code = data.code ?? "";
  if ("active" in data) out.active = data.active !== false;
  if ("isDefault" in data) out.is_default = Boolean(data.isDefault);
  if ("displayOrder" in data) {
    const n = Number(data.displayOrder);
    out.display_order = Number.isFinite(n) ? n : 0;
  }
  if ("printerId" in data) out.printer_id = data.printerId ?? "";
  return out;
}

const stations = () => pb.collection("kitchen_stations");

export const kitchenStationsApi = {
  /** Never fails: a data server without stations, or one that cannot answer, gives none. */
  async getAll(): Promise<KitchenStation[]> {
    try {
      const records = await stations().getFullList({
        sort: "display_order,name",
        requestKey: null,
      });
      return records.map(stationFromRecord);
    } catch (error) {
      if (!isNotFound(error)) console.warn("[KitchenStationsAPI] getAll failed:", error);
      return [];
    }
  },
  async create(data: KitchenStationWrite): Promise<KitchenStation> {
    return stationFromRecord(await stations().create(stationFields(data)));
  },
  async update(id: string, data: KitchenStationWrite): Promise<KitchenStation> {
    return stationFromRecord(await stations().update(id, stationFields(data)));
  },
  async delete(id: string): Promise<void> {
    await stations().delete(id);
  },
  async subscribe(
    callback: (action: string, station: KitchenStation) => void,
  ): Promise<() => void> {
    try {
      const stop = await stations().subscribe("*", (e: RecordSubscription<RecordModel>) =>
        callback(e.action, stationFromRecord(e.record)),
      );
      return safeUnsubscribe(stop);
    } catch (error) {
      if (!isNotFound(error)) console.warn("[KitchenStationsAPI] subscribe failed:", error);
      return () => {};
    }
  },
};
