import { useVirtualizer, type Virtualizer } from "@tanstack/react-virtual";
import { useRef } from "react";
import { HeldOrderRow, type HeldOrderRowProps } from "./HeldOrderRow";
import type { Order } from "../orders/orderTypes";

// A row of one line of names and no address, with its gap: what most rows measure, so that
// measuring them moves nothing and draws no second time.
const ROW_HEIGHT = 110;
// The list's greatest height (its class below).
const LIST_MAX = 520;

type ListVirtualizer = Virtualizer<HTMLDivElement, Element>;

/**
 * A row's height from its watcher's report, which comes once the frame is laid out. Called
 * from the row's ref, in the commit, it answers what the list already holds: reading the row
 * there would lay out the fresh dialog inside the click's task.
 */
function measureRow(row: Element, entry: ResizeObserverEntry | undefined, list: ListVirtualizer) {
  const box = entry?.borderBoxSize?.[0];
  if (box) return Math.round(box.blockSize);
  return list.measurementsCache[list.indexFromElement(row)]?.size ?? ROW_HEIGHT;
}

/** The list's box from its watcher's reports alone, for the same reason; until then, `initialRect`. */
function watchListBox(
  list: ListVirtualizer,
  report: (rect: { width: number; height: number }) => void,
) {
  const scroller = list.scrollElement;
  if (!scroller || typeof ResizeObserver === "undefined") return;
  const watcher = new ResizeObserver(() =>
    report({ width: scroller.clientWidth, height: scroller.clientHeight }),
  );
  watcher.observe(scroller);
  return () => watcher.disconnect();
}

/**
 * One tab's held orders, drawn only where they are in view: a day of open orders never renders
 * whole. Mounted inside the open dialog, so the list exists when the virtualizer looks for it;
 * a new tab mounts a new list, at the top.
 */
export function HeldOrdersList({
  orders,
  empty,
  ...row
}: Omit<HeldOrderRowProps, "order"> & { orders: readonly Order[]; empty: string }) {
  const scroller = useRef<HTMLDivElement>(null);
  const virtualizer = useVirtualizer({
    count: orders.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => ROW_HEIGHT,
    // The list's height, read from the window's and not from the list's own box, which would
    // be laid out for it.
    initialRect: { width: 0, height: Math.min(LIST_MAX, window.innerHeight * 0.55) },
    measureElement: measureRow,
    observeElementRect: watchListBox,
    overscan: 3,
  });
  return (
    <div ref={scroller} className="h-[min(55vh,520px)] overflow-y-auto" data-testid="held-list">
      {orders.length === 0 ? (
        <p className="py-10 text-center text-sm text-muted-foreground">{empty}</p>
      ) : (
        <div className="relative w-full" style={{ height: virtualizer.getTotalSize() }}>
          {virtualizer.getVirtualItems().map((item) => {
            const order = orders[item.index];
            return (
              <div
                key={order.id}
                data-index={item.index}
                ref={virtualizer.measureElement}
                className="absolute inset-x-0 pb-2"
                style={{ transform: `translateY(${item.start}px)` }}
              >
                <HeldOrderRow order={order} {...row} />
              </div>
            );
          })}
        </div>
      )}
    </div>
  );
}
