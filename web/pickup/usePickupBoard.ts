// The pickup board's wiring: the orders subscription and the counter's actions.
import { useEffect, useRef, useState } from "react";
import { useKitchenDispatchStore } from "../kds/useKitchenDispatchStore";
import { getDisplayOrderNumber } from "../pos/orders/orderNumbers";
import type { Order } from "../pos/orders/orderTypes";
import { useOrdersStore } from "../pos/orders/useOrdersStore";
import { toast, toastError } from "../shell/providers/toast";
import type { PickupAction } from "./PickupCard";
import { handoffAllOutcome } from "./pickupBoard";

const key = (action: PickupAction, id: string) => `${action}:${id}`;

export function usePickupBoard() {
  const [loading, setLoading] = useState(false);
  const [running, setRunning] = useState<ReadonlySet<string>>(new Set());
  const runningNow = useRef(new Set<string>());
  const bulkRunning = useRef(false);

  const load = async () => {
    setLoading(true);
    try {
      await useOrdersStore.getState().syncOrders();
    } catch (error) {
      console.error("Failed initial pickup sync:", error);
    } finally {
      setLoading(false);
    }
  };

  // The shell's orders subscription keeps the store live while the board shows.
  useEffect(() => void load(), []);

  /** Runs one action of one order at a time; a second press meanwhile is ignored. */
  async function once(action: PickupAction, order: Order, run: () => Promise<void>) {
    const k = key(action, order.id);
    if (runningNow.current.has(k)) return;
    runningNow.current.add(k);
    setRunning(new Set(runningNow.current));
    try {
      await run();
    } finally {
      runningNow.current.delete(k);
      setRunning(new Set(runningNow.current));
    }
  }

  const complete = (order: Order) =>
    once("handoff", order, async () => {
      try {
        await useOrdersStore.getState().updateOrderStatus(order.id, "completed");
        toast({
          title: "Pickup Confirmed",
          description: `Order #${getDisplayOrderNumber(order)} marked as completed.`,
        });
      } catch (error) {
        console.error("Failed to complete order pickup:", error);
        toastError("Error", "Failed to confirm pickup.");
      }
    });

  const callAgain = (order: Order) =>
    once("call", order, async () => {
      try {
        await useOrdersStore.getState().updateOrderFull(order.id, {
          queueCalledAt: new Date().toISOString(),
          callCount: (order.callCount || 0) + 1,
        });
        toast({
          title: "Order Called",
          description: `Announced #${order.queueNumber || getDisplayOrderNumber(order)} on the customer display.`,
        });
      } catch (error) {
        console.error("Failed to call order again:", error);
        toastError("Error", "Failed to recall order.");
      }
    });

  const sendBack = (order: Order) =>
    once("back", order, async () => {
      try {
        await useKitchenDispatchStore.getState().rollbackToPreparing(order.id);
        toast({
          title: "Sent Back to Preparing",
          description: `Order #${getDisplayOrderNumber(order)} returned to the kitchen.`,
        });
      } catch (error) {
        console.error("Failed to roll back order:", error);
        toastError("Error", "Failed to send order back to preparing.");
      }
    });

  const handoffAll = async (orders: readonly Order[]) => {
    if (bulkRunning.current) return;
    bulkRunning.current = true;
    let done = 0;
    let failed = 0;
    try {
      for (const order of orders) {
        try {
          await useOrdersStore.getState().updateOrderStatus(order.id, "completed");
          done += 1;
        } catch (error) {
          failed += 1;
          console.error("Bulk handoff failed:", error);
        }
      }
    } finally {
      bulkRunning.current = false;
    }
    const outcome = handoffAllOutcome(done, failed);
    toast({
      title: outcome.title,
      description: outcome.description,
      variant: outcome.destructive ? "destructive" : "default",
    });
  };

  return {
    loading,
    load,
    isRunning: (action: PickupAction, id: string) => running.has(key(action, id)),
    complete,
    callAgain,
    sendBack,
    handoffAll,
  };
}
