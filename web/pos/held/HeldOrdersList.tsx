import { useVirtualizer } from "@tanstack/react-virtual";
import { useRef } from "react";
import { HeldOrderRow, type HeldOrderRowProps } from "./HeldOrderRow";
import type { Order } from "../orders/orderTypes";

// A row of one line of names and no address, with its gap: what most rows measure, so that
// measuring them moves nothing and draws no second time.
const ROW_HEIGHT = 110;
// The list's greatest height (its class below): the first render already draws every row the
// list will show, not a few and then the rest once the list is measured.
const LIST_RECT = { width: 0, height: 520 };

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
    initialRect: LIST_RECT,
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
