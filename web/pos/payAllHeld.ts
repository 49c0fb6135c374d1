// Pay All Now: the cart's order is held once, then each captured held order is paid on the
// server in its own transaction; one paid meanwhile elsewhere is skipped, never paid twice.
import { useCashRegisterStore } from "../cash/useCashRegisterStore";
import { useSettingsStore } from "../settings/useSettingsStore";
import { routeErrorCode } from "../shell/errorMessage";
import { keepListedOrder } from "./checkout";
import { ordersApi } from "./ordersApi";
import type { Order } from "./orderTypes";
import { usePosStore } from "./usePosStore";

export const PAY_ALL_NOTE = "Pay All Now";

export interface PayAllOutcome {
  paid: number;
  skipped: number;
  failed: number;
}

/** The register Pay All pays into: the first one in the store's order. */
export const payAllRegister = () => useCashRegisterStore.getState().registers[0] ?? null;

function keep(order: Order, table: { id: string; status: string } | null) {
  keepListedOrder(order);
  usePosStore.setState((s) => ({
    pendingOrders: s.pendingOrders.filter((o) => o.id !== order.id),
    ...(table
      ? { tableStatuses: { ...s.tableStatuses, [table.id]: table.status as "available" } }
      : {}),
  }));
}

export async function payAllHeld(orders: readonly Pick<Order, "id">[]): Promise<PayAllOutcome> {
  const pos = usePosStore.getState();
  if (pos.orderItems.length > 0) pos.holdOrder();
  const method = useSettingsStore.getState().defaultPaymentMethod || "cash";
  const registerId = payAllRegister()?.id ?? "";
  const outcome: PayAllOutcome = { paid: 0, skipped: 0, failed: 0 };
  for (const { id } of orders) {
    try {
      const answer = await ordersApi.payHeld({
        orderId: id,
        method,
        registerId,
        note: PAY_ALL_NOTE,
      });
      keep(answer.order, answer.table);
      outcome.paid += 1;
    } catch (error) {
      if (routeErrorCode(error) === "already_paid") {
        console.warn("[POS] Pay All: order already paid elsewhere, skipped:", id);
        outcome.skipped += 1;
      } else {
        console.error("[POS] Pay All: order failed:", id, error);
        outcome.failed += 1;
      }
    }
  }
  if (registerId)
    void useCashRegisterStore
      .getState()
      .syncRegisters()
      .catch((error) => console.warn("[POS] Register sync failed:", error));
  return outcome;
}
