import { ArrowDown, ArrowUp, ChevronsUpDown } from "lucide-react";
import type { ComponentProps, ReactNode } from "react";
import { cn } from "./cn";
import { focusRing } from "./focus";

export function Table({ className, ...props }: ComponentProps<"table">) {
  return <table className={cn("w-full border-collapse text-sm", className)} {...props} />;
}

/** Sticks to the top of the scrolling box. */
export function TableHeader({ className, ...props }: ComponentProps<"thead">) {
  return (
    <thead
      className={cn("sticky top-0 z-[1] bg-card shadow-[0_1px_0_rgb(var(--border))]", className)}
      {...props}
    />
  );
}

export function TableBody(props: ComponentProps<"tbody">) {
  return <tbody {...props} />;
}

export function TableRow({ className, ...props }: ComponentProps<"tr">) {
  return (
    <tr
      className={cn(
        "border-b transition-colors hover:bg-muted/50 aria-selected:bg-muted",
        props.onClick && "cursor-pointer",
        className,
      )}
      {...props}
    />
  );
}

export type CellAlign = "start" | "center" | "end";
const aligns: Record<CellAlign, string> = {
  start: "text-start",
  center: "text-center",
  end: "text-end",
};

export function TableHead({
  align = "start",
  className,
  ...props
}: Omit<ComponentProps<"th">, "align"> & { align?: CellAlign }) {
  return (
    <th
      scope="col"
      className={cn(
        "h-11 whitespace-nowrap px-3 font-medium text-muted-foreground",
        aligns[align],
        className,
      )}
      {...props}
    />
  );
}

/** The head of a table from its columns' labels, and an empty head over the rows' buttons when `action`. */
export function TableHeadRow({
  labels,
  action = false,
}: {
  labels: ReactNode[];
  action?: boolean;
}) {
  return (
    <TableHeader>
      <TableRow>
        {labels.map((label, at) => (
          <TableHead key={at}>{label}</TableHead>
        ))}
        {action ? <TableHead /> : null}
      </TableRow>
    </TableHeader>
  );
}

/** A table under the head row of its columns' labels (`TableHeadRow`); the children are its rows. */
export function LabelledTable({
  labels,
  action,
  children,
  ...props
}: ComponentProps<"table"> & { labels: ReactNode[]; action?: boolean }) {
  return (
    <Table {...props}>
      <TableHeadRow labels={labels} action={action} />
      <TableBody>{children}</TableBody>
    </Table>
  );
}

export function TableCell({
  align = "start",
  className,
  ...props
}: Omit<ComponentProps<"td">, "align"> & { align?: CellAlign }) {
  return <td className={cn("px-3 py-2.5 align-middle", aligns[align], className)} {...props} />;
}

export type SortDirection = "asc" | "desc";

/** A column heading that sorts: a press cycles ascending, descending, unsorted. */
export function SortableHead({
  direction,
  onSort,
  align = "start",
  className,
  children,
}: {
  direction: SortDirection | null;
  onSort: () => void;
  align?: CellAlign;
  className?: string;
  children: ReactNode;
}) {
  const Icon = direction === "asc" ? ArrowUp : direction === "desc" ? ArrowDown : ChevronsUpDown;
  return (
    <TableHead
      align={align}
      className={className}
      aria-sort={direction === "asc" ? "ascending" : direction === "desc" ? "descending" : "none"}
    >
      <button
        type="button"
        onClick={onSort}
        className={cn(
          "inline-flex items-center gap-1 rounded-sm hover:text-foreground",
          direction && "text-foreground",
          focusRing,
        )}
      >
        {children}
        <Icon className={cn("size-3.5", !direction && "opacity-50")} aria-hidden="true" />
      </button>
    </TableHead>
  );
}

/** One row across all columns, for the empty state. */
export function TableEmpty({ colSpan, children }: { colSpan: number; children: ReactNode }) {
  return (
    <tr>
      <td colSpan={colSpan}>{children}</td>
    </tr>
  );
}
