import type { RecordModel } from "pocketbase";
import { recordDate, text } from "../shell/recordFields";
import { pb } from "../shell/pb";

export const WAITER_REMOVE_ROUTE = "/api/waiters/remove";

/** A waiter as the pages hold it. */
export interface Waiter {
  id: string;
  name: string;
  code: string;
  phone: string;
  email: string;
  isActive: boolean;
  hireDate?: string;
  /** The photo's address, absent without one. */
  avatar?: string;
  created?: Date;
  updated?: Date;
}

/** What the waiter form hands in: a waiter's fields, a photo only when one was just chosen. */
export interface WaiterInput {
  name?: string;
  code?: string;
  phone?: string;
  email?: string;
  isActive?: boolean;
  hireDate?: string;
  avatar?: Blob | string | null;
}

/** What the server did with a removed waiter: deleted, or deactivated because orders name it. */
export type WaiterRemoval = "deleted" | "deactivated";

export function waiterFromRecord(r: RecordModel): Waiter {
  const waiter: Waiter = {
    id: r.id,
    name: text(r.name),
    code: text(r.code),
    phone: text(r.phone),
    email: text(r.email),
    isActive: r.is_active !== false,
    created: recordDate(r.created),
    updated: recordDate(r.updated),
  };
  const hireDate = text(r.hire_date);
  if (hireDate) waiter.hireDate = hireDate;
  const avatar = text(r.avatar);
  if (avatar)
    waiter.avatar = pb.files.getURL(
      { ...r, collectionName: r.collectionName || "waiters" },
      avatar,
    );
  return waiter;
}

export const isNewPhoto = (value: unknown): value is Blob =>
  typeof Blob !== "undefined" && value instanceof Blob;

/**
 * The stored fields of a write. A photo goes only when newly chosen (the client sends the record
 * as a multipart form then); anything else leaves the stored photo alone.
 */
export function waiterFields(input: WaiterInput): Record<string, unknown> {
  const fields: Record<string, unknown> = {};
  if (input.name !== undefined) fields.name = input.name;
  if (input.code !== undefined) fields.code = input.code;
  if (input.phone !== undefined) fields.phone = input.phone;
  if (input.email !== undefined) fields.email = input.email;
  if (input.isActive !== undefined) fields.is_active = input.isActive;
  if (input.hireDate !== undefined) fields.hire_date = input.hireDate;
  if (isNewPhoto(input.avatar)) fields.avatar = input.avatar;
  return fields;
}

const waiters = () => pb.collection("waiters");

export const waitersApi = {
  async getAll(activeOnly = false): Promise<Waiter[]> {
    const records = await waiters().getFullList({
      sort: "name",
      ...(activeOnly ? { filter: "is_active = true" } : {}),
      requestKey: null,
    });
    return records.map(waiterFromRecord);
  },

  async create(input: WaiterInput): Promise<Waiter> {
    return waiterFromRecord(await waiters().create(waiterFields(input)));
  },

  async update(id: string, input: WaiterInput): Promise<Waiter> {
    return waiterFromRecord(await waiters().update(id, waiterFields(input)));
  },

  /** Deletes the waiter, or deactivates it when orders name it (the server decides in one go). */
  async remove(id: string): Promise<WaiterRemoval> {
    const answer = await pb.send<{ result?: string }>(WAITER_REMOVE_ROUTE, {
      method: "POST",
      body: { id },
    });
    return answer.result === "deactivated" ? "deactivated" : "deleted";
  },
};
