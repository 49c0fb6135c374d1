import type { RecordModel, RecordSubscription } from "pocketbase";
import { text } from "../../shell/recordFields";
import { pb } from "../../shell/pb";
import { safeUnsubscribe } from "../../shell/sync/safeUnsubscribe";
import { numberOrZero } from "../core/minorUnits";
import { orderWriteBody } from "../orders/orderMapping";
import type { OrderInput } from "../orders/orderTypes";

/** The pages' statuses; the data server stores "dine-in" as "occupied". */
export type TableStatus = "available" | "dine-in" | "reserved" | "cleaning";

export const DEFAULT_SEATS = 4;

export interface PosTable {
  id: string;
  label: string;
  seats: number;
  floorId: string;
  x: number;
  y: number;
  guestName?: string;
  timeElapsed?: string;
  currentTotal?: number;
  orderId?: string;
}

export type TableChanges = Partial<Omit<PosTable, "id">>;

/** A table as read, with the status its record holds (absent when the record has none). */
export interface TableRead {
  table: PosTable;
  status?: TableStatus;
}

const tables = () => pb.collection("tables");

export function tableStatusOf(stored: unknown): TableStatus {
  if (stored === "occupied") return "dine-in";
  if (stored === "reserved" || stored === "cleaning") return stored;
  return "available";
}

export function storedTableStatus(status: TableStatus): string {
  return status === "dine-in" ? "occupied" : status;
}

export function toTable(r: RecordModel): PosTable {
  const table: PosTable = {
    id: r.id,
    label: text(r.name),
    // The data server keeps an empty number as 0; a table of no seats is one never given any.
    seats: numberOrZero(r.capacity) > 0 ? numberOrZero(r.capacity) : DEFAULT_SEATS,
    floorId: text(r.floor_id),
    x: numberOrZero(r.position_x),
    y: numberOrZero(r.position_y),
  };
  if (text(r.guest_name)) table.guestName = text(r.guest_name);
  if (text(r.time_elapsed)) table.timeElapsed = text(r.time_elapsed);
  if (numberOrZero(r.current_total) !== 0) table.currentTotal = numberOrZero(r.current_total);
  if (text(r.order_id)) table.orderId = text(r.order_id);
  return table;
}

export function toTableRead(r: RecordModel): TableRead {
  const read: TableRead = { table: toTable(r) };
  if (r.status !== undefined && r.status !== null) read.status = tableStatusOf(r.status);
  return read;
}

/** Only the fields the changes name, so an edit touches nothing else. */
export function tableBody(changes: TableChanges): Record<string, unknown> {
  const body: Record<string, unknown> = {};
  if (changes.label !== undefined) body.name = changes.label;
  if (changes.seats !== undefined) body.capacity = numberOrZero(changes.seats);
  if (changes.floorId !== undefined) body.floor_id = changes.floorId;
  if (changes.x !== undefined) body.position_x = numberOrZero(changes.x);
  if (changes.y !== undefined) body.position_y = numberOrZero(changes.y);
  if (changes.guestName !== undefined) body.guest_name = changes.guestName;
  if (changes.timeElapsed !== undefined) body.time_elapsed = changes.timeElapsed;
  if (changes.currentTotal !== undefined) body.current_total = numberOrZero(changes.currentTotal);
  if (changes.orderId !== undefined) body.order_id = changes.orderId ?? "";
  return body;
}

/** The status write; the order link goes along only when an order argument is given. */
export function statusBody(status: TableStatus, orderId?: string | null): Record<string, unknown> {
  const body: Record<string, unknown> = { status: storedTableStatus(status) };
  if (orderId !== undefined) body.order_id = orderId ?? "";
  return body;
}

export interface TableMove {
  orderId: string;
  order: OrderInput;
  targetId: string;
  /** Left out when other orders still sit on the source table. */
  freedSourceId?: string;
}

export const tablesApi = {
  async getAll(requestKey = "tables-sync"): Promise<TableRead[]> {
    const records = await tables().getFullList({ sort: "name", requestKey });
    return records.map(toTableRead);
  },

  async create(table: Partial<Omit<PosTable, "id">>): Promise<PosTable> {
    const record = await tables().create(
      {
        name: table.label ?? "",
        capacity: table.seats ?? DEFAULT_SEATS,
        floor_id: table.floorId ?? "",
        status: "available",
        position_x: table.x ?? 0,
        position_y: table.y ?? 0,
      },
      { requestKey: null },
    );
    return toTable(record);
  },

  async update(id: string, changes: TableChanges): Promise<PosTable> {
    return toTable(await tables().update(id, tableBody(changes), { requestKey: null }));
  },

  async setStatus(id: string, body: Record<string, unknown>): Promise<void> {
    await tables().update(id, body, { requestKey: null });
  },

  async delete(id: string): Promise<void> {
    await tables().delete(id, { requestKey: null });
  },

  /** The order and both tables in one transaction: all of the move lands, or none of it. */
  async moveOrder(move: TableMove): Promise<void> {
    const batch = pb.createBatch();
    batch.collection("orders").update(move.orderId, orderWriteBody(move.order, "update"));
    batch.collection("tables").update(move.targetId, statusBody("dine-in", move.orderId));
    if (move.freedSourceId)
      batch.collection("tables").update(move.freedSourceId, statusBody("available", null));
    await batch.send({ requestKey: null });
  },

  async subscribe(callback: (action: string, read: TableRead) => void): Promise<() => void> {
    const stop = await tables().subscribe("*", (e: RecordSubscription<RecordModel>) =>
      callback(e.action, toTableRead(e.record)),
    );
    return safeUnsubscribe(stop);
  },
};
