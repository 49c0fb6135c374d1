import type { RecordModel } from "pocketbase";
import { recordDate, text } from "../shell/recordFields";
import { pb } from "../shell/pb";
import { isNewPhoto } from "../waiters/waitersApi";

/** A delivery driver as the pages hold it. */
export interface Livreur {
  id: string;
  name: string;
  phone: string;
  vehicle: string;
  /** `active`, or anything else for a driver out of service. */
  status: string;
  /** The photo's address, absent without one. */
  avatar?: string;
  created?: Date;
  updated?: Date;
}

/** What the driver form hands in: a photo only when one was just chosen. */
export interface LivreurInput {
  name?: string;
  phone?: string;
  vehicle?: string;
  status?: string;
  avatar?: Blob | string | null;
}

export function livreurFromRecord(r: RecordModel): Livreur {
  const livreur: Livreur = {
    id: r.id,
    name: text(r.name),
    phone: text(r.phone),
    vehicle: text(r.vehicle),
    status: text(r.status) || "active",
    created: recordDate(r.created),
    updated: recordDate(r.updated),
  };
  const avatar = text(r.avatar);
  if (avatar)
    livreur.avatar = pb.files.getURL(
      { ...r, collectionName: r.collectionName || "livreurs" },
      avatar,
    );
  return livreur;
}

/** Every stored field with its default; the photo only when newly chosen. */
export function livreurFields(input: LivreurInput): Record<string, unknown> {
  const fields: Record<string, unknown> = {
    name: input.name || "New Driver",
    phone: input.phone || "",
    vehicle: input.vehicle || "",
    status: input.status || "active",
  };
  if (isNewPhoto(input.avatar)) fields.avatar = input.avatar;
  return fields;
}

const livreurs = () => pb.collection("livreurs");

export const livreursApi = {
  async getAll(): Promise<Livreur[]> {
    const records = await livreurs().getFullList({ requestKey: null });
    return records.map(livreurFromRecord);
  },
  async create(input: LivreurInput): Promise<Livreur> {
    return livreurFromRecord(await livreurs().create(livreurFields(input)));
  },
  async update(id: string, input: LivreurInput): Promise<Livreur> {
    return livreurFromRecord(await livreurs().update(id, livreurFields(input)));
  },
  async delete(id: string): Promise<void> {
    await livreurs().delete(id);
  },
};
