import type { RecordModel } from "pocketbase";
import { pb } from "../shell/pb";
import { pictureValue } from "./picture";
import { list, num, text } from "../shell/recordFields";

/** Supplements keep the record's snake_case keys. */
export interface SupplementRecord {
  id: string;
  name: string;
  price: number;
  availability: string;
  is_active: boolean;
  category_ids: string[];
  image: string | null;
  created: string;
  updated: string;
}

export interface SupplementWrite {
  name?: string;
  price?: number;
  availability?: string;
  is_active?: boolean;
  category_ids?: string[];
  image?: string | null;
}

export function supplementFromRecord(r: RecordModel): SupplementRecord {
  return {
    id: r.id,
    name: text(r.name),
    price: num(r.price),
    availability: text(r.availability) || "active",
    is_active: r.is_active !== false,
    category_ids: list<string>(r.category_ids),
    image: r.image ? pb.files.getURL(r, String(r.image)) : null,
    created: text(r.created),
    updated: text(r.updated),
  };
}

export function supplementForm(input: SupplementWrite): FormData {
  const form = new FormData();
  for (const key of ["name", "price", "availability", "is_active", "category_ids"] as const) {
    const value = input[key];
    if (value === undefined || value === null) continue;
    form.append(key, typeof value === "object" ? JSON.stringify(value) : String(value));
  }
  const picture = pictureValue(input.image, "supplement.jpg");
  if (picture !== undefined) form.append("image", picture);
  return form;
}

const supplements = () => pb.collection("supplements");

export const supplementsApi = {
  async getAll(options: { activeOnly?: boolean } = {}): Promise<SupplementRecord[]> {
    const records = await supplements().getFullList({
      sort: "name",
      filter: options.activeOnly ? 'is_active = true && availability = "active"' : "",
      requestKey: null,
    });
    return records.map(supplementFromRecord);
  },
  async getById(id: string): Promise<SupplementRecord> {
    return supplementFromRecord(await supplements().getOne(id, { requestKey: null }));
  },
  async create(input: SupplementWrite): Promise<SupplementRecord> {
    return supplementFromRecord(await supplements().create(supplementForm(input)));
  },
  async update(id: string, input: SupplementWrite): Promise<SupplementRecord> {
    return supplementFromRecord(await supplements().update(id, supplementForm(input)));
  },
  async delete(id: string): Promise<void> {
    await supplements().delete(id);
  },
  async toggleActive(id: string, current: boolean): Promise<SupplementRecord> {
    return supplementFromRecord(await supplements().update(id, { is_active: !current }));
  },
};
