// Pay All Now: the cart's order is held once, then each captured held order is paid on the
// server in its own transaction; one paid meanwhile elsewhere is skipped, never paid twice.
import { useCashRegisterStore } from "../../cash/useCashRegisterStore";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { routeErrorCode } from "../../shell/errorMessage";
import type { Translate } from "../../i18n/translation";
import { toMajor, toMinor } from "../core/minorUnits";
import { keepListedOrder } from "../checkout/checkout";
import { ordersApi } from "../orders/ordersApi";
import type { Order } from "../orders/orderTypes";
import { usePosStore } from "../state/usePosStore";

export const PAY_ALL_NOTE = "Pay All Now";

export type PayAllResult = "paid" | "skipped" | "failed" | "points_unavailable";

export interface PayAllOutcome {
  paid: number;
  skipped: number;
  failed: number;
  /** What the server charged, summed over the orders it paid (tips included). */
  charged: number;
  /** Each captured order in turn: what happened to it and what it was charged. */
  results: { id: string; orderNumber: string; result: PayAllResult; amount: number }[];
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

export async function payAllHeld(
  orders: readonly Pick<Order, "id" | "orderNumber">[],
): Promise<PayAllOutcome> {
  const pos = usePosStore.getState();
  if (pos.orderItems.length > 0) pos.holdOrder();
  const method = useSettingsStore.getState().defaultPaymentMethod || "cash";
  const registerId = payAllRegister()?.id ?? "";
  const outcome: PayAllOutcome = { paid: 0, skipped: 0, failed: 0, charged: 0, results: [] };
  let chargedMinor = 0;
  for (const { id, orderNumber } of orders) {
    const note = (result: PayAllResult, amount = 0) =>
      outcome.results.push({ id, orderNumber: orderNumber ?? "", result, amount });
    try {
      const answer = await ordersApi.payHeld({
        orderId: id,
        method,
        registerId,
        note: PAY_ALL_NOTE,
      });
      keep(answer.order, answer.table);
      outcome.paid += 1;
      chargedMinor += toMinor(answer.amount);
      note("paid", answer.amount);
    } catch (error) {
      if (routeErrorCode(error) === "already_paid") {
        console.warn("[POS] Pay All: order already paid elsewhere, skipped:", id);
        outcome.skipped += 1;
        note("skipped");
      } else if (routeErrorCode(error) === "points_unavailable") {
        // Its loyalty discount's points were spent elsewhere: it stays held, to be settled at the
        // till.
        console.warn("[POS] Pay All: the order's loyalty points are gone, not paid:", id);
        outcome.failed += 1;
        note("points_unavailable");
      } else {
        console.error("[POS] Pay All: order failed:", id, error);
        outcome.failed += 1;
        note("failed");
      }
    }
  }
  outcome.charged = toMajor(chargedMinor);
  if (registerId)
    void useCashRegisterStore
      .getState()
      .syncRegisters()
      .catch((error) => console.warn("[POS] Register sync failed:", error));
  return outcome;
}

/** What the till says after Pay All: what was charged, what was skipped, which orders failed. */
export function payAllReport(outcome: PayAllOutcome, t: Translate, fmt: (n: number) => string) {
  const parts = [`${outcome.paid} ${t("orders_processed", "orders")} – ${fmt(outcome.charged)}`];
  if (outcome.skipped > 0)
    parts.push(
      t("pay_all_skipped", "{{count}} already paid elsewhere, skipped", {
        count: outcome.skipped,
      }),
    );
  const failed = outcome.results.filter((r) => r.result === "failed");
  if (failed.length > 0)
    parts.push(
      t("pay_all_failed_orders", "{{count}} could not be paid: {{orders}}", {
        count: failed.length,
        orders: failed.map((r) => `#${r.orderNumber || r.id}`).join(", "),
      }),
    );
  const pointless = outcome.results.filter((r) => r.result === "points_unavailable");
  if (pointless.length > 0)
    parts.push(
      t(
        "pay_all_points_unavailable",
        "{{count}} kept a points discount whose points are gone: {{orders}}",
        {
          count: pointless.length,
          orders: pointless.map((r) => `#${r.orderNumber || r.id}`).join(", "),
        },
      ),
    );
  return {
    title:
      failed.length + pointless.length > 0
        ? t("pay_all_some_failed", "Not every held order was paid")
        : t("pay_all_success", "All held orders paid"),
    description: parts.join(" · "),
    destructive: failed.length + pointless.length > 0,
  };
}
