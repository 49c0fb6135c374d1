import { useVirtualizer } from "@tanstack/react-virtual";
import { Fragment, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { cn } from "./cn";

export type VirtualGridProps<Item> = {
  items: readonly Item[];
  renderItem: (item: Item) => ReactNode;
  /** Cards are at least this wide (CSS px); as many columns as fit share the row. */
  minItemWidth?: number;
  /**
   * Columns by window width instead of by box width, as a breakpoint grid has them: pairs of
   * (least window width in CSS px, columns), ascending. Overrides `minItemWidth`.
   */
  breakpoints?: readonly ColumnStep[];
  /** Between cards and rows, in CSS px. */
  gap?: number;
  /** A row's first guess in CSS px; rows are measured once drawn. */
  rowHeight?: number;
  /** The scrolling box; it needs a bounded height (h-… or max-h-…). */
  className?: string;
  "data-testid"?: string;
};

export type ColumnStep = readonly [minWindowWidth: number, columns: number];

/** The columns of the last step whose least width `width` reaches; one below every step. */
export function breakpointColumns(width: number, steps: readonly ColumnStep[]): number {
  let columns = 1;
  for (const [least, count] of steps) if (width >= least) columns = count;
  return columns;
}

/** Columns of at least `min` px with `gap` between them in a box `width` px wide. */
export function gridColumns(width: number, min: number, gap: number): number {
  return Math.max(1, Math.floor((width + gap) / (min + gap)));
}

/**
 * A grid of cards that draws only the rows in view: the columns follow the box's width as an
 * auto-filled grid would, and the rows are virtualised.
 */
export function VirtualGrid<Item>({
  items,
  renderItem,
  minItemWidth = 224,
  breakpoints,
  gap = 12,
  rowHeight = 240,
  className,
  "data-testid": testId,
}: VirtualGridProps<Item>) {
  const scrollRef = useRef<HTMLDivElement>(null);
  const [columns, setColumns] = useState(() =>
    breakpoints ? breakpointColumns(window.innerWidth, breakpoints) : 1,
  );

  useLayoutEffect(() => {
    const box = scrollRef.current;
    if (!box) return;
    if (breakpoints) {
      const fit = () => setColumns(breakpointColumns(window.innerWidth, breakpoints));
      fit();
      window.addEventListener("resize", fit);
      return () => window.removeEventListener("resize", fit);
    }
    const fit = () => setColumns(gridColumns(box.clientWidth, minItemWidth, gap));
    fit();
    // Page tests run without a ResizeObserver; the first fit stands there.
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(fit);
    observer.observe(box);
    return () => observer.disconnect();
  }, [breakpoints, minItemWidth, gap]);

  const rows = Math.ceil(items.length / columns);
  const virtualizer = useVirtualizer({
    count: rows,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => rowHeight + gap,
    overscan: 1,
  });
  const shown = virtualizer.getVirtualItems();
  const padTop = shown.length > 0 ? shown[0].start : 0;
  const padBottom = shown.length > 0 ? virtualizer.getTotalSize() - shown[shown.length - 1].end : 0;

  return (
    <div
      ref={scrollRef}
      data-testid={testId}
      className={cn("relative w-full overflow-auto", className)}
    >
      <div style={{ paddingTop: padTop, paddingBottom: padBottom }}>
        {shown.map((row) => (
          <div
            key={row.key}
            data-index={row.index}
            ref={virtualizer.measureElement}
            style={{
              display: "grid",
              gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))`,
              gap,
              paddingBottom: gap,
            }}
          >
            {items.slice(row.index * columns, (row.index + 1) * columns).map((item, column) => (
              // Rows and cards are keyed by place: a search refills the drawn cards instead of
              // building new ones, whose pictures would each be decoded and painted again.
              <Fragment key={column}>{renderItem(item)}</Fragment>
            ))}
          </div>
        ))}
      </div>
    </div>
  );
}
