import type { RecordModel } from "pocketbase";
import { pb } from "../shell/pb";
import { withRetryOn400 } from "./picture";
import { num, text } from "../shell/recordFields";

export interface CategoryRecord {
  id: string;
  name: string;
  isActive: boolean;
  icon: string;
  sortOrder: number;
  printerId?: string;
  stationId?: string;
  createdAt: Date | null;
  updatedAt: Date | null;
}

export interface CategoryWrite {
  name?: string;
  icon?: string;
  isActive?: boolean;
  sortOrder?: number;
  printerId?: string | null;
  stationId?: string | null;
}

function date(value: unknown): Date | null {
  const t = typeof value === "string" && value ? Date.parse(value.replace(" ", "T")) : NaN;
  return Number.isNaN(t) ? null : new Date(t);
}

export function categoryFromRecord(r: RecordModel): CategoryRecord {
  const category: CategoryRecord = {
    id: r.id,
    name: text(r.name),
    isActive: r.is_active !== false,
    icon: text(r.icon),
    sortOrder: num(r.sort_order),
    createdAt: date(r.created),
    updatedAt: date(r.updated),
  };
  if (text(r.printerId)) category.printerId = text(r.printerId);
  if (text(r.stationId)) category.stationId = text(r.stationId);
  return category;
}

/** Record fields of a category write: only the keys given, an empty printer or station as null. */
export function categoryFields(input: CategoryWrite, creating: boolean): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  if ("name" in input) out.name = input.name;
  if ("icon" in input) out.icon = input.icon;
  if ("isActive" in input) out.is_active = input.isActive;
  else if (creating) out.is_active = true;
  if (input.sortOrder !== undefined) out.sort_order = input.sortOrder;
  for (const key of ["printerId", "stationId"] as const) {
    if (key in input || creating) out[key] = input[key] ? input[key] : null;
  }
  return out;
}

function withoutSortOrder(fields: Record<string, unknown>) {
  const { sort_order: _dropped, ...rest } = fields;
  return rest;
}

const categories = () => pb.collection("categories");

async function write(
  send: (fields: Record<string, unknown>) => Promise<RecordModel>,
  fields: Record<string, unknown>,
): Promise<CategoryRecord> {
  const record = await withRetryOn400(
    () => send(fields),
    "sort_order" in fields ? () => send(withoutSortOrder(fields)) : null,
  );
  return categoryFromRecord(record);
}

export const categoriesApi = {
  async getAll(): Promise<CategoryRecord[]> {
    const read = (sort: string) => categories().getFullList({ sort, requestKey: null });
    // An older data server has no sort_order field and refuses that sort with a 400.
    const records = await withRetryOn400(
      () => read("sort_order,name"),
      () => read("name"),
    );
    return records.map(categoryFromRecord);
  },
  async getById(id: string): Promise<CategoryRecord> {
    return categoryFromRecord(await categories().getOne(id, { requestKey: null }));
  },
  create(input: CategoryWrite): Promise<CategoryRecord> {
    return write((f) => categories().create(f), categoryFields(input, true));
  },
  update(id: string, input: CategoryWrite): Promise<CategoryRecord> {
    return write((f) => categories().update(id, f), categoryFields(input, false));
  },
  async delete(id: string): Promise<void> {
    await categories().delete(id);
  },
};
