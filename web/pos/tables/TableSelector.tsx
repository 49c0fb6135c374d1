import { Lock, Share2, SquareDashed, Table2 } from "lucide-react";
import { useNavigate } from "react-router";
import { useShallow } from "zustand/react/shallow";
import { useTranslation, type Translate } from "../../i18n/translation";
import { Button, cn } from "../../ui";
import { useTillGuard } from "../core/tillRights";
import { usePosStore } from "../state/usePosStore";
import { OrderNumber } from "../../format/bidi";

/** The button's words: a name that already says "table" stands alone. */
export function tableButtonLabel(
  t: Translate,
  table: { id: string; name: string | null } | null,
): string {
  if (!table) return t("select_table", "Select Table");
  const name = table.name || table.id;
  return /table/i.test(name) ? name : `${t("table", "Table")} ${name}`;
}

/** Goes to the table plan in order mode; its look tells how many orders share the table. */
export function TableSelector() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { allowed, locked: lockedBy } = useTillGuard();
  const { tableId, tableName, orderNumber, sharing } = usePosStore(
    useShallow((s) => ({
      tableId: s.selectedTable,
      tableName: s.tables.find((tb) => tb.id === s.selectedTable)?.label ?? s.selectedTableName,
      orderNumber: s.currentOrderNumber,
      sharing: s.selectedTable
        ? s.pendingOrders.filter((o) => o.tableId === s.selectedTable).length
        : 0,
    })),
  );
  const locked = lockedBy("pos_select_table");
  const Icon = locked ? Lock : sharing > 1 ? Share2 : tableId ? Table2 : SquareDashed;
  return (
    <Button
      variant="outline"
      data-testid="table-selector"
      className={cn(
        "relative h-auto min-h-control-md flex-col gap-0 py-1",
        !tableId && "border-dashed",
        sharing === 1 && "border-primary bg-primary/10",
        sharing > 1 && "border-warning bg-warning-soft",
      )}
      onClick={() => {
        if (allowed("pos_select_table")) navigate("/tables?mode=order");
      }}
    >
      <span className="flex items-center gap-2">
        <Icon className={cn("size-4", sharing > 1 && "animate-pulse")} aria-hidden="true" />
        {tableButtonLabel(t, tableId ? { id: tableId, name: tableName ?? null } : null)}
      </span>
      {orderNumber && <OrderNumber className="text-xs text-muted-foreground" value={orderNumber} />}
      {sharing > 1 && (
        <span className="absolute -end-2 -top-2 rounded bg-warning px-1 text-[10px] font-bold text-warning-foreground">
          {t("table_shared", "SHARED")}
        </span>
      )}
    </Button>
  );
}
