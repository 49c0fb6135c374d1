import type { SortDirection } from "./Table";

export type SortState = { column: string; direction: SortDirection } | null;

export type SortValue = string | number | boolean | Date | null | undefined;

/** The sort after a press on a column's heading: ascending, then descending, then none. */
export function nextSort(sort: SortState, column: string): SortState {
  if (sort?.column !== column) return { column, direction: "asc" };
  return sort.direction === "asc" ? { column, direction: "desc" } : null;
}

const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });

const isEmpty = (v: SortValue) => v === null || v === undefined || v === "";

function compare(a: SortValue, b: SortValue): number {
  if (typeof a === "string" && typeof b === "string") return collator.compare(a, b);
  return Number(a) - Number(b);
}

/**
 * Rows in the order of one column's values (texts by the reader's collation, with numbers in
 * them by value); empty values last either way; equal values keep their order.
 */
export function sortRows<Row>(
  rows: readonly Row[],
  sort: SortState,
  valueOf: (row: Row, column: string) => SortValue,
): readonly Row[] {
  if (!sort) return rows;
  const sign = sort.direction === "asc" ? 1 : -1;
  return rows
    .map((row, index) => ({ row, index, value: valueOf(row, sort.column) }))
    .sort((x, y) => {
      if (isEmpty(x.value) || isEmpty(y.value)) {
        return Number(isEmpty(x.value)) - Number(isEmpty(y.value)) || x.index - y.index;
      }
      return sign * compare(x.value, y.value) || x.index - y.index;
    })
    .map((entry) => entry.row);
}
