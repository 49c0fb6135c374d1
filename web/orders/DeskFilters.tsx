import { useEffect } from "react";
import { useLivreurStore } from "../livreurs/useLivreurStore";
import {
  METHOD_SPLIT,
  METHOD_TERM,
  METHOD_UNKNOWN,
  NO_TABLE,
  PAYMENT_METHODS_META,
} from "../pos/orders/orderConstants";
import { usePosStore } from "../pos/state/usePosStore";
import { useWaiterStore } from "../waiters/useWaiterStore";
import { useTranslation } from "../i18n/translation";
import { Button, DialogHeader, DialogTitle, Field, Select, Sheet, SheetContent } from "../ui";
import { statusTabLabel } from "./DeskCounters";
import { STATUS_TABS, type DeskState } from "./orderDesk";

interface Props {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  desk: DeskState;
  orderType: string;
  onChange: (patch: Partial<DeskState>) => void;
  onOrderType: (type: string) => void;
  onClearAll: () => void;
}

/** Loads what the filters list: waiters, drivers and, when the till has none, its tables. */
export function useDeskLists() {
  useEffect(() => {
    useWaiterStore
      .getState()
      .fetchWaiters()
      .catch(() => {});
    useLivreurStore
      .getState()
      .fetchLivreurs()
      .catch(() => {});
    const pos = usePosStore.getState();
    if (pos.tables.length === 0) pos.syncTables().catch(() => {});
  }, []);
}

/** The desk's advanced filters. */
export function DeskFilters({
  open,
  onOpenChange,
  desk,
  orderType,
  onChange,
  onOrderType,
  onClearAll,
}: Props) {
  const { t } = useTranslation();
  const tables = usePosStore((s) => s.tables);
  const livreurs = useLivreurStore((s) => s.livreurs);
  const waiters = useWaiterStore((s) => s.waiters);
  const all = (label: string) => ({ value: "all", label });
  const deletedTable =
    tables.length > 0 &&
    desk.tableId !== "all" &&
    desk.tableId !== NO_TABLE &&
    !tables.some((x) => x.id === desk.tableId)
      ? [{ value: desk.tableId, label: t("orders.table.deleted_table", "Deleted Table") }]
      : [];
  const select = (
    label: string,
    value: string,
    onValue: (v: string) => void,
    options: { value: string; label: string }[],
  ) => (
    <Field label={label}>
      <Select value={value} onValueChange={onValue} options={options} aria-label={label} />
    </Field>
  );

  return (
    <Sheet open={open} onOpenChange={onOpenChange}>
      <SheetContent data-testid="desk-filters" className="flex flex-col gap-3 overflow-y-auto">
        <DialogHeader>
          <DialogTitle>{t("orders.dash.advanced", "Advanced filters")}</DialogTitle>
        </DialogHeader>
        {select(t("orders.filters.source", "Source"), desk.source, (v) => onChange({ source: v }), [
          all(t("orders.filters.all_sources", "All Sources")),
          ...["POS", "KIOSK", "ONLINE"].map((s) => ({
            value: s,
            label: t(`orders.source.${s}`, s),
          })),
        ])}
        {select(
          t("orders.dash.status", "Status"),
          desk.status,
          (v) => onChange({ status: v }),
          STATUS_TABS.map((s) => ({ value: s, label: statusTabLabel(s, t) })),
        )}
        {select(
          t("orders.filters.payment_method", "Payment Method"),
          desk.method,
          (v) => onChange({ method: v }),
          [
            all(t("orders.filters.all_methods", "All Methods")),
            ...PAYMENT_METHODS_META.map((m) => ({ value: m.id, label: t(m.labelKey, m.id) })),
            { value: METHOD_TERM, label: t("orders.filters.method_term", "Term (On Account)") },
            { value: METHOD_SPLIT, label: t("orders.filters.method_split", "Split") },
            { value: METHOD_UNKNOWN, label: t("orders.filters.method_unknown", "Unknown / Empty") },
          ],
        )}
        {select(t("orders.dash.order_type", "Order type"), orderType, onOrderType, [
          all(t("orders.dash.all_types", "All types")),
          { value: "dine-in", label: t("dine_in", "Dine In") },
          { value: "takeaway", label: t("takeaway", "Takeaway") },
          { value: "delivery", label: t("delivery", "Delivery") },
        ])}
        {select(t("orders.filters.table", "Table"), desk.tableId, (v) => onChange({ tableId: v }), [
          all(t("orders.filters.all_tables", "All Tables")),
          { value: NO_TABLE, label: t("orders.filters.no_table", "No Table") },
          ...tables.map((x) => ({ value: x.id, label: x.label })),
          ...deletedTable,
        ])}
        {select(
          t("orders.sort.waiter", "Waiter"),
          desk.waiterId,
          (v) => onChange({ waiterId: v }),
          [
            all(t("orders.tabs.all", "All")),
            ...waiters.map((w) => ({ value: w.id, label: w.name })),
          ],
        )}
        {select(
          t("orders.table.driver", "Driver"),
          desk.livreurId,
          (v) => onChange({ livreurId: v }),
          [
            all(t("orders.tabs.all", "All")),
            ...livreurs.map((l) => ({ value: l.id, label: l.name })),
          ],
        )}
        {select(t("orders.filters.edited", "Edited"), desk.edited, (v) => onChange({ edited: v }), [
          { value: "all", label: t("orders.filters.edited_all", "All orders") },
          { value: "edited", label: t("orders.filters.edited_only", "Edited only") },
          { value: "not_edited", label: t("orders.filters.edited_exclude", "Not edited") },
        ])}
        <div className="mt-auto flex justify-end gap-2 pt-4">
          <Button variant="outline" onClick={onClearAll}>
            {t("orders.dash.clear_all", "Clear all")}
          </Button>
          <Button onClick={() => onOpenChange(false)}>{t("common.done", "Done")}</Button>
        </div>
      </SheetContent>
    </Sheet>
  );
}
