// The till store's service floor: tables, floors, their statuses and moving an order between
// tables. Local state changes first; the data server follows, and a failed write is logged.
import { useSettingsStore } from "../../settings/useSettingsStore";
import { useUserStore } from "../../shell/access/userStore";
import { floorsApi, type Floor, type FloorChanges } from "./floorsApi";
import {
  statusBody,
  tablesApi,
  type PosTable,
  type TableChanges,
  type TableStatus,
} from "./tablesApi";
import type { Order } from "../orders/orderTypes";

export interface TableActions {
  syncTables(): Promise<void>;
  setTableStatus(tableId: string, status: TableStatus, orderId?: string | null): void;
  getTableStatus(tableId: string): TableStatus;
  addTable(table: {
    label: string;
    seats?: number;
    floorId?: string;
    x?: number;
    y?: number;
  }): Promise<PosTable>;
  updateTable(tableId: string, changes: TableChanges): Promise<void>;
  deleteTable(tableId: string): Promise<void>;
  addFloor(floor: { name: string }): Promise<Floor>;
  updateFloor(floorId: string, changes: FloorChanges): Promise<void>;
  deleteFloor(floorId: string): Promise<void>;
  swapTable(
    sourceTableId: string | null | undefined,
    targetTableId: string,
    orderId?: string | null,
  ): Promise<void>;
  subscribeToTableUpdates(): Promise<() => void>;
}

/** The part of the till store the floor works on; the store holds it with the rest of the sale. */
export interface TableState extends Pick<TableActions, "syncTables"> {
  tables: PosTable[];
  floors: Floor[];
  tableStatuses: Record<string, TableStatus>;
  selectedTable: string | null;
  selectedTableName: string | null;
  pendingOrders: Order[];
  clientId: string;
  syncPendingOrders(): Promise<void>;
  syncKioskOrders(): Promise<void>;
}

type Get = () => TableState;
type Set = (partial: Partial<TableState> | ((s: TableState) => Partial<TableState>)) => void;

/** The cart's table as an order names it: its id and its label (else the name kept with it). */
export function cartTable(
  pos: Pick<TableState, "selectedTable" | "selectedTableName" | "tables">,
): { id: string; name: string } | null {
  if (!pos.selectedTable) return null;
  const label = pos.tables.find((tb) => tb.id === pos.selectedTable)?.label;
  return { id: pos.selectedTable, name: label ?? pos.selectedTableName ?? "" };
}

export function createTableActions(get: Get, set: Set): TableActions {
  // Only the answer of the newest load is kept; an older one arriving late changes nothing.
  let loads = 0;

  const setLocalStatus = (tableId: string, status: TableStatus) =>
    set((s) => ({ tableStatuses: { ...s.tableStatuses, [tableId]: status } }));

  return {
    async syncTables() {
      const load = ++loads;
      try {
        const [floors, reads] = await Promise.all([floorsApi.getAll(), tablesApi.getAll()]);
        if (load === loads) {
          set((s) => {
            const tableStatuses = { ...s.tableStatuses };
            for (const read of reads) if (read.status) tableStatuses[read.table.id] = read.status;
            return { floors, tables: reads.map((r) => r.table), tableStatuses };
          });
        }
      } catch (error) {
        console.error("[PosStore] syncTables failed:", error);
        throw error;
      }
      await Promise.allSettled([get().syncPendingOrders(), get().syncKioskOrders()]);
    },

    setTableStatus(tableId, status, orderId) {
      setLocalStatus(tableId, status);
      // Without an order argument the link stays as it is; null clears it.
      tablesApi
        .setStatus(
          tableId,
          orderId === undefined ? statusBody(status) : statusBody(status, orderId),
        )
        .catch((error) => console.error("[PosStore] setTableStatus persist failed:", error));
    },

    getTableStatus(tableId) {
      return get().tableStatuses[tableId] ?? "available";
    },

    async addTable(table) {
      try {
        const stored = await tablesApi.create(table);
        set((s) => ({ tables: [...s.tables, stored] }));
        return stored;
      } catch (error) {
        console.error("[PosStore] addTable failed:", error);
        throw error;
      }
    },

    async updateTable(tableId, changes) {
      let merged: Partial<PosTable> = changes;
      try {
        merged = await tablesApi.update(tableId, changes);
      } catch (error) {
        console.error("[PosStore] updateTable failed:", error);
      }
      set((s) => ({ tables: s.tables.map((t) => (t.id === tableId ? { ...t, ...merged } : t)) }));
    },

    async deleteTable(tableId) {
      try {
        await tablesApi.delete(tableId);
      } catch (error) {
        console.error("[PosStore] deleteTable failed:", error);
      }
      set((s) => ({ tables: s.tables.filter((t) => t.id !== tableId) }));
    },

    async addFloor(floor) {
      try {
        const stored = await floorsApi.create({ name: floor.name, sortOrder: get().floors.length });
        set((s) => ({ floors: [...s.floors, stored] }));
        return stored;
      } catch (error) {
        console.error("[PosStore] addFloor failed:", error);
        throw error;
      }
    },

    async updateFloor(floorId, changes) {
      let merged: Partial<Floor> = changes;
      try {
        merged = await floorsApi.update(floorId, changes);
      } catch (error) {
        console.error("[PosStore] updateFloor failed:", error);
      }
      set((s) => ({ floors: s.floors.map((f) => (f.id === floorId ? { ...f, ...merged } : f)) }));
    },

    async deleteFloor(floorId) {
      try {
        await floorsApi.delete(floorId);
      } catch (error) {
        console.error("[PosStore] deleteFloor failed:", error);
      }
      // The floor's tables stay on the data server, unplaced; only this plan drops them.
      set((s) => ({
        floors: s.floors.filter((f) => f.id !== floorId),
        tables: s.tables.filter((t) => t.floorId !== floorId),
      }));
    },

    async swapTable(sourceTableId, targetTableId, orderId) {
      const s = get();
      const targetStatus = s.tableStatuses[targetTableId] ?? "available";
      if (targetStatus !== "available" && !useSettingsStore.getState().enableTableSharing) {
        console.warn("Target table is not available and sharing is disabled");
        return;
      }
      const order =
        (orderId ? s.pendingOrders.find((o) => o.id === orderId) : undefined) ??
        (sourceTableId ? s.pendingOrders.find((o) => o.tableId === sourceTableId) : undefined);
      if (!order) {
        console.warn("No pending order found for this move");
        return;
      }
      const sourceId = sourceTableId || order.tableId;
      if (!sourceId) return;
      const label = s.tables.find((t) => t.id === targetTableId)?.label ?? "";
      const sourceKeepsOrders = s.pendingOrders.some(
        (o) => o.id !== order.id && o.tableId === sourceId,
      );

      set((now) => ({
        tableStatuses: {
          ...now.tableStatuses,
          ...(sourceKeepsOrders ? {} : { [sourceId]: "available" as const }),
          [targetTableId]: "dine-in",
        },
        ...(now.selectedTable === sourceId
          ? { selectedTable: targetTableId, selectedTableName: label }
          : {}),
        pendingOrders: now.pendingOrders.map((o) =>
          o.id === order.id
            ? {
                ...o,
                tableId: targetTableId,
                tableName: label,
                table: { id: targetTableId, name: label },
              }
            : o,
        ),
      }));

      const user = useUserStore.getState().currentUser?.name || "User";
      try {
        await tablesApi.moveOrder({
          orderId: order.id,
          order: {
            tableId: targetTableId,
            tableName: label,
            updatedBy: `${user}:${get().clientId}:move-table`,
          },
          targetId: targetTableId,
          ...(sourceKeepsOrders ? {} : { freedSourceId: sourceId }),
        });
        console.info(`[PosStore] Successfully moved order ${order.orderNumber} to ${label}`);
      } catch (error) {
        console.error("[PosStore] swapTable persistence failed:", error);
        // Nothing of the move landed: the plan is read again so it shows the server's truth.
        await get()
          .syncTables()
          .catch(() => {});
      }
    },

    async subscribeToTableUpdates() {
      return tablesApi.subscribe((action, read) => {
        if (action !== "update") return;
        set((s) => ({
          tableStatuses: { ...s.tableStatuses, [read.table.id]: read.status ?? "available" },
          ...(read.table.orderId
            ? {
                tables: s.tables.map((t) =>
                  t.id === read.table.id ? { ...t, orderId: read.table.orderId } : t,
                ),
              }
            : {}),
        }));
      });
    },
  };
}
