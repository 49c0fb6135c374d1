// A kitchen card as every reader of the dispatch store sees it, and its record forms.
import type { RecordModel } from "pocketbase";
import { list, recordDate, text } from "../shell/recordFields";

export type KitchenDispatchStatus = "new" | "preparing" | "ready" | "completed";

/** One line of a card: a copy of the till's cart line when it was sent, plus its routing. */
export interface DispatchLine {
  cartId?: string;
  name?: string;
  quantity?: number;
  isWeight?: boolean;
  weight?: number;
  weightUnit?: string;
  selectedVariant?: { name?: string } | string | null;
  selectedAddons?: ({ name?: string } | string)[];
  note?: string;
  notes?: string;
  stationId?: string;
  stationLabel?: string;
  removed?: boolean;
  removedAt?: string;
  _routedPrinterId?: string;
  // Product id, prices, the till's kitchen status and sent quantity travel unchanged.
  [field: string]: unknown;
}

export interface KitchenDispatch {
  id: string;
  dispatchBatchId: string;
  orderId?: string;
  orderNumber?: string;
  items: DispatchLine[];
  status: KitchenDispatchStatus;
  orderType?: string;
  tableName?: string;
  customerName?: string;
  waiterName?: string;
  note?: string;
  source?: string;
  archived: boolean;
  timestamp: Date;
  /** Printed while the data server was away; written later, with its send time. */
  printedOffline?: boolean;
}

/** What a create or an update may carry; `timestamp` as a date or as ISO text. */
export type KitchenDispatchWrite = Partial<Omit<KitchenDispatch, "timestamp">> & {
  timestamp?: Date | string;
};

const optional = (value: unknown): string | undefined => text(value) || undefined;

export function dispatchFromRecord(r: RecordModel): KitchenDispatch {
  const card: KitchenDispatch = {
    id: r.id,
    dispatchBatchId: text(r.dispatch_batch_id),
    items: list<DispatchLine>(r.items),
    status: (text(r.status) || "new") as KitchenDispatchStatus,
    archived: r.archived === true,
    // The server's `created` stands in only for a record that never had a send time.
    timestamp:
      (text(r.timestamp) ? recordDate(r.timestamp) : recordDate(r.created)) ?? new Date(NaN),
  };
  if (r.printed_offline === true) card.printedOffline = true;
  const fields = {
    orderId: optional(r.order_id),
    orderNumber: optional(r.order_number),
    orderType: optional(r.order_type),
    tableName: optional(r.table_name),
    customerName: optional(r.customer_name),
    waiterName: optional(r.waiter_name),
    note: optional(r.note),
    source: optional(r.source),
  };
  for (const [key, value] of Object.entries(fields))
    if (value !== undefined) (card as unknown as Record<string, unknown>)[key] = value;
  return card;
}

type Mapper = [field: string, write: (value: unknown) => unknown];

const sendTime = (value: unknown): string => {
  if (typeof value === "string") return value;
  if (value instanceof Date) return value.toISOString();
  return new Date().toISOString();
};

const MAPPING: Record<keyof KitchenDispatchWrite, Mapper | null> = {
  id: null,
  dispatchBatchId: ["dispatch_batch_id", (v) => v ?? ""],
  orderId: ["order_id", (v) => v ?? ""],
  orderNumber: ["order_number", (v) => v ?? ""],
  items: ["items", (v) => (Array.isArray(v) ? v : [])],
  status: ["status", (v) => v || "new"],
  orderType: ["order_type", (v) => v || undefined],
  tableName: ["table_name", (v) => v ?? ""],
  customerName: ["customer_name", (v) => v ?? ""],
  waiterName: ["waiter_name", (v) => v ?? ""],
  note: ["note", (v) => v ?? ""],
  source: ["source", (v) => v || "POS"],
  archived: ["archived", (v) => Boolean(v)],
  timestamp: ["timestamp", sendTime],
  printedOffline: ["printed_offline", (v) => v === true],
};

function mapped(card: KitchenDispatchWrite, keys: (keyof KitchenDispatchWrite)[]) {
  const body: Record<string, unknown> = {};
  for (const key of keys) {
    const mapper = MAPPING[key];
    if (!mapper) continue;
    const value = mapper[1](card[key]);
    if (value !== undefined) body[mapper[0]] = value;
  }
  return body;
}

/** A create sends every field, with its default when the card has none. */
export function dispatchCreateBody(card: KitchenDispatchWrite): Record<string, unknown> {
  const body = mapped(card, Object.keys(MAPPING) as (keyof KitchenDispatchWrite)[]);
  return card.id ? { id: card.id, ...body } : body;
}

/** An update sends only the fields the patch gives. */
export function dispatchUpdateBody(patch: KitchenDispatchWrite): Record<string, unknown> {
  const given = (Object.keys(patch) as (keyof KitchenDispatchWrite)[]).filter(
    (key) => key in MAPPING && patch[key] !== undefined,
  );
  return mapped(patch, given);
}
