import type { RecordModel } from "pocketbase";
import { text } from "../../shell/recordFields";
import { pb } from "../../shell/pb";
import { numberOrZero } from "../core/minorUnits";

export interface Floor {
  id: string;
  name: string;
  isActive: boolean;
  sortOrder: number;
}

export type FloorChanges = Partial<Omit<Floor, "id">>;

const floors = () => pb.collection("floors");

export function toFloor(r: RecordModel): Floor {
  return {
    id: r.id,
    name: text(r.name),
    isActive: r.is_active !== false,
    sortOrder: numberOrZero(r.sort_order),
  };
}

/** Only the fields the changes name, so an edit touches nothing else. */
export function floorBody(changes: FloorChanges): Record<string, unknown> {
  const body: Record<string, unknown> = {};
  if (changes.name !== undefined) body.name = changes.name;
  if (changes.isActive !== undefined) body.is_active = changes.isActive;
  if (changes.sortOrder !== undefined) body.sort_order = numberOrZero(changes.sortOrder);
  return body;
}

export const floorsApi = {
  async getAll(requestKey = "floors-sync"): Promise<Floor[]> {
    const records = await floors().getFullList({ sort: "sort_order,name", requestKey });
    return records.map(toFloor);
  },

  async create(floor: { name: string; sortOrder: number }): Promise<Floor> {
    const record = await floors().create(
      { name: floor.name, is_active: true, sort_order: floor.sortOrder },
      { requestKey: null },
    );
    return toFloor(record);
  },

  async update(id: string, changes: FloorChanges): Promise<Floor> {
    return toFloor(await floors().update(id, floorBody(changes), { requestKey: null }));
  },

  async delete(id: string): Promise<void> {
    await floors().delete(id, { requestKey: null });
  },
};
