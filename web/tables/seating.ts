// Seating a table from the floor plan: the data server claims a free table for one terminal.
import { usePosStore } from "../pos/state/usePosStore";
import { tableStatusOf, type TableStatus } from "../pos/state/tablesApi";
import { routeErrorCode } from "../shell/errorMessage";
import type { TableCard } from "./floorCards";
import { tableClaimsApi } from "./tableClaimsApi";

export type SeatOutcome =
  | { ok: true }
  | { ok: false; reason: "taken"; status: TableStatus }
  | { ok: false; reason: "network" };

/**
 * "Assign & Start Order" on a free table. Moving the cart's order from the till's table stays a
 * move; a new order claims the table on the server first, so two terminals never seat it both.
 */
export async function assignAndStart(
  card: TableCard,
  guests: number,
  duration: number,
): Promise<SeatOutcome> {
  const pos = usePosStore.getState();
  const moving = pos.orderItems.length > 0 && pos.selectedTable !== null;
  if (!moving) {
    try {
      await tableClaimsApi.occupy(card.id);
    } catch (error) {
      if (routeErrorCode(error) === "table_taken") {
        const stored = (error as { response?: { data?: { tableStatus?: string } } }).response?.data
          ?.tableStatus;
        const status = tableStatusOf(stored);
        // The claim answered for the server; the word here only follows it.
        usePosStore.setState((s) => ({ tableStatuses: { ...s.tableStatuses, [card.id]: status } }));
        return { ok: false, reason: "taken", status };
      }
      console.error("Failed to verify table status", error);
      return { ok: false, reason: "network" };
    }
  }
  takeTable(card, guests, duration, false);
  return { ok: true };
}

/** Gives the table to the till (moving the cart's order there when it serves another table). */
export function takeTable(
  card: TableCard,
  guests: number,
  duration: number,
  existing: boolean,
): void {
  const pos = usePosStore.getState();
  if (pos.orderItems.length > 0 && pos.selectedTable) {
    if (pos.selectedTable !== card.id) void pos.swapTable(pos.selectedTable, card.id);
  } else if (!existing) {
    pos.setSelectedTable(card.id, guests, duration);
    if (pos.getTableStatus(card.id) === "available")
      usePosStore.setState((s) => ({
        tableStatuses: { ...s.tableStatuses, [card.id]: "dine-in" },
      }));
  }
  // Only the seating fields: label, seats, floor and place are the layout's, behind their own right.
  void pos.updateTable(card.id, {
    guestName: card.guestName ?? "",
    currentTotal: card.currentTotal ?? 0,
    orderId: card.orderId ?? "",
    timeElapsed: "0m",
  });
}

/** "Overview Order": the table's order from the server, or a new one when it has none. */
export async function overviewOrder(card: TableCard): Promise<void> {
  const loaded = await usePosStore.getState().loadTableOrderFromDB(card.id);
  takeTable(card, 0, 0, loaded);
}
