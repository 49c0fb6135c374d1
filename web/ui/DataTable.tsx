import { useVirtualizer } from "@tanstack/react-virtual";
import { useMemo, useRef, useState, type KeyboardEvent, type ReactNode } from "react";
import { cn } from "./cn";
import { focusRing } from "./focus";
import {
  SortableHead,
  Table,
  TableBody,
  TableCell,
  TableEmpty,
  TableHead,
  TableHeader,
  TableRow,
  type CellAlign,
} from "./Table";
import { nextSort, sortRows, type SortState, type SortValue } from "./tableSort";

/** A clickable row is also a keyboard stop that Enter and Space press. */
function rowAction(run: () => void) {
  return {
    tabIndex: 0,
    className: focusRing,
    onClick: run,
    onKeyDown: (event: KeyboardEvent<HTMLTableRowElement>) => {
      if (event.key !== "Enter" && event.key !== " ") return;
      event.preventDefault();
      run();
    },
  };
}

export type Column<Row> = {
  id: string;
  header: ReactNode;
  cell: (row: Row) => ReactNode;
  /** Makes the column sortable by this value. */
  sortValue?: (row: Row) => SortValue;
  align?: CellAlign;
  className?: string;
};

export type DataTableProps<Row> = {
  columns: readonly Column<Row>[];
  rows: readonly Row[];
  rowKey: (row: Row) => string;
  /** Controlled sort; leave out both to let the table keep its own. */
  sort?: SortState;
  onSortChange?: (sort: SortState) => void;
  defaultSort?: SortState;
  /** Shown in place of the rows when there are none (an EmptyState). */
  empty?: ReactNode;
  onRowClick?: (row: Row) => void;
  selectedKey?: string;
  /**
   * Draws only the rows in view. The box must then have a bounded height (`className`
   * with h-… or max-h-…); rows are measured, `rowHeight` is the first guess.
   */
  virtualize?: boolean;
  rowHeight?: number;
  /** The scrolling box around the table. */
  className?: string;
};

/** A table of rows by columns, with sortable headings, an empty state and optional virtualisation. */
export function DataTable<Row>({
  columns,
  rows,
  rowKey,
  sort: controlledSort,
  onSortChange,
  defaultSort = null,
  empty,
  onRowClick,
  selectedKey,
  virtualize = false,
  rowHeight = 44,
  className,
}: DataTableProps<Row>) {
  const [ownSort, setOwnSort] = useState<SortState>(defaultSort);
  const sort = controlledSort !== undefined ? controlledSort : ownSort;
  const changeSort = (column: string) => {
    const next = nextSort(sort, column);
    if (controlledSort === undefined) setOwnSort(next);
    onSortChange?.(next);
  };
  const sorted = useMemo(
    () => sortRows(rows, sort, (row, id) => columns.find((c) => c.id === id)?.sortValue?.(row)),
    [rows, sort, columns],
  );

  const scrollRef = useRef<HTMLDivElement>(null);
  const virtualizer = useVirtualizer({
    count: virtualize ? sorted.length : 0,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => rowHeight,
    overscan: 8,
  });
  const items = virtualizer.getVirtualItems();
  const shown = virtualize
    ? items.map((item) => ({ row: sorted[item.index], index: item.index }))
    : sorted.map((row, index) => ({ row, index }));
  const padTop = virtualize && items.length > 0 ? items[0].start : 0;
  const padBottom =
    virtualize && items.length > 0 ? virtualizer.getTotalSize() - items[items.length - 1].end : 0;

  return (
    <div ref={scrollRef} className={cn("relative w-full overflow-auto", className)}>
      <Table>
        <TableHeader>
          <tr>
            {columns.map((column) =>
              column.sortValue ? (
                <SortableHead
                  key={column.id}
                  align={column.align}
                  className={column.className}
                  direction={sort?.column === column.id ? sort.direction : null}
                  onSort={() => changeSort(column.id)}
                >
                  {column.header}
                </SortableHead>
              ) : (
                <TableHead key={column.id} align={column.align} className={column.className}>
                  {column.header}
                </TableHead>
              ),
            )}
          </tr>
        </TableHeader>
        <TableBody>
          {sorted.length === 0 ? <TableEmpty colSpan={columns.length}>{empty}</TableEmpty> : null}
          {padTop > 0 ? <tr aria-hidden="true" style={{ height: padTop }} /> : null}
          {shown.map(({ row, index }) => {
            const key = rowKey(row);
            return (
              <TableRow
                key={key}
                data-index={index}
                ref={virtualize ? virtualizer.measureElement : undefined}
                aria-selected={selectedKey === undefined ? undefined : key === selectedKey}
                {...(onRowClick ? rowAction(() => onRowClick(row)) : {})}
              >
                {columns.map((column) => (
                  <TableCell key={column.id} align={column.align} className={column.className}>
                    {column.cell(row)}
                  </TableCell>
                ))}
              </TableRow>
            );
          })}
          {padBottom > 0 ? <tr aria-hidden="true" style={{ height: padBottom }} /> : null}
        </TableBody>
      </Table>
    </div>
  );
}
