// What both forms of the move dialog show: the source table, the moving order, and which tables
// of the floor may take it (free ones only; the source is "Current").
import { usePosStore } from "../pos/state/usePosStore";
import { useTranslation } from "../i18n/translation";

export interface Move {
  tableId: string;
  orderId: string;
}

export function useMoveChoices(move: Move | null) {
  const { t } = useTranslation();
  const floors = usePosStore((s) => s.floors);
  const tables = usePosStore((s) => s.tables);
  const statuses = usePosStore((s) => s.tableStatuses);
  const pending = usePosStore((s) => s.pendingOrders);
  const source = tables.find((x) => x.id === move?.tableId);
  const order = pending.find((o) => o.id === move?.orderId);
  const word = (id: string) => statuses[id] ?? "available";
  const isFree = (id: string) => id !== move?.tableId && word(id) === "available";
  const badge = (id: string) =>
    id === move?.tableId
      ? t("tables.transfer_current", "Current")
      : {
          "dine-in": t("tables.occupied", "Occupied"),
          reserved: t("tables.reserved", "Reserved"),
          cleaning: t("tables.cleaning", "Cleaning"),
          available: t("tables.available", "Available"),
        }[word(id)];
  /** The floor shown at opening: the source table's, else the first. */
  const startFloor = source?.floorId || floors[0]?.id || "";
  const confirm = async (target: string) => {
    if (move) await usePosStore.getState().swapTable(move.tableId, target, move.orderId);
  };
  return { floors, tables, source, order, isFree, badge, startFloor, confirm };
}
