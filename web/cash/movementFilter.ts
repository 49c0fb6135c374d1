import { endOfDay, startOfDay } from "date-fns";
import { filterSafe } from "../shell/recordFields";

/** A register's movement list as the cash screen narrows it. */
export interface MovementFilter {
  registerId: string;
  from?: Date | string | null;
  to?: Date | string | null;
  direction?: "all" | "in" | "out";
  /** "all", a kind of operation, or "transfer" for every transfer kind. */
  operation?: string;
  method?: "all" | "cash" | "card" | "ewallet" | string;
  /** Only the summary route reads it, against the description. */
  search?: string;
}

export const TRANSFER_KINDS = ["transfer_in", "transfer_out", "transfer"] as const;

const quoted = (value: string) => `"${filterSafe(value)}"`;

function asDate(value: Date | string): Date {
  return value instanceof Date ? value : new Date(value);
}

/** Start of the local day holding `value`, as an ISO time; empty without a day. */
export function dayStartIso(value: Date | string | null | undefined): string {
  return value ? startOfDay(asDate(value)).toISOString() : "";
}

/** End of the local day holding `value`, as an ISO time; empty without a day. */
export function dayEndIso(value: Date | string | null | undefined): string {
  return value ? endOfDay(asDate(value)).toISOString() : "";
}

const chosen = (value: string | undefined) => (value && value !== "all" ? value : "");

/** The data-server filter of a register's movements: the conditions joined by " && ". */
export function movementFilterText(filter: MovementFilter): string {
  const register = quoted(filter.registerId);
  const parts = [`(register_id = ${register} || transfer_register_id = ${register})`];
  if (filter.from) parts.push(`created >= ${quoted(dayStartIso(filter.from))}`);
  if (filter.to) parts.push(`created <= ${quoted(dayEndIso(filter.to))}`);
  if (filter.direction === "in") parts.push(`type = "encaissement"`);
  if (filter.direction === "out") parts.push(`(type = "decaissement" || type = "sortie")`);
  const operation = chosen(filter.operation);
  if (operation === "transfer")
    parts.push(`(${TRANSFER_KINDS.map((k) => `operation_type = "${k}"`).join(" || ")})`);
  else if (operation) parts.push(`operation_type = ${quoted(operation)}`);
  const method = chosen(filter.method);
  if (method) parts.push(`payment_method = ${quoted(method)}`);
  return parts.join(" && ");
}

/** The JSON body of the summary route for the same filter. */
export function summaryBody(filter: MovementFilter) {
  return {
    registerId: filter.registerId,
    from: dayStartIso(filter.from),
    to: dayEndIso(filter.to),
    direction: chosen(filter.direction),
    operation: chosen(filter.operation),
    method: chosen(filter.method),
    search: (filter.search ?? "").trim(),
  };
}
