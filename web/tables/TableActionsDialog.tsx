import { ArrowLeftRight, Printer } from "lucide-react";
import { useState } from "react";
import { useNavigate } from "react-router";
import { printReceiptCounted } from "../pos/payment/printReceiptCounted";
import { usePosStore } from "../pos/state/usePosStore";
import { useSettingsStore } from "../settings/useSettingsStore";
import { useCurrency } from "../format";
import { useTranslation } from "../i18n/translation";
import { toast } from "../shell/providers/toast";
import { Button, FormDialog } from "../ui";
import type { TableCardActions } from "./floorCards";
import { OrderNumber } from "../format/bidi";

export function TableActionsDialog({ card, onClose, onMove }: TableCardActions) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { fmt } = useCurrency();
  const sharing = useSettingsStore((s) => s.enableTableSharing);
  const pending = usePosStore((s) => s.pendingOrders);
  const [printing, setPrinting] = useState(false);
  if (!card) return null;
  const open = pending.filter((o) => o.tableId === card.id);
  const go = () => {
    onClose();
    navigate("/pos");
  };
  return (
    <FormDialog
      onOpenChange={(o) => !o && onClose()}
      data-testid="table-actions"
      title={
        <>
          {t("tables.table_actions", "Table Actions")} - {card.label}
        </>
      }
      description={t("tables.table_actions_desc", "Manage active orders and table actions.")}
    >
      <h3 className="font-semibold">{t("tables.active_orders", "Active Orders")}</h3>
      <div className="flex flex-col gap-2">
        {open.map((o) => (
          <div key={o.id} className="flex items-center gap-2 rounded-lg border border-border p-2">
            <button
              type="button"
              className="flex flex-1 flex-col text-start"
              onClick={() => {
                usePosStore.getState().loadOrder(o.id);
                go();
              }}
            >
              <span className="font-medium">
                Order <OrderNumber value={o.orderNumber} />
              </span>
              <span className="text-xs text-muted-foreground">
                {o.customerName || "Walk-in"} • {o.items.length} {t("tables.items", "items")}
              </span>
            </button>
            <span className="font-medium">{fmt(Math.max(0, o.total))}</span>
            <Button
              variant="ghost"
              size="icon"
              title={t("tables.sidebar_print_order", "Check/Bill")}
              aria-label={t("tables.sidebar_print_order", "Check/Bill")}
              disabled={printing}
              onClick={async () => {
                setPrinting(true);
                try {
                  const result = await printReceiptCounted(o, t, toast);
                  if (result.ok)
                    toast({
                      title: t("tables.print_success", "Print Sent"),
                      description: t(
                        "tables.print_order_desc",
                        "Order #{{number}} receipt generated.",
                        { number: o.orderNumber },
                      ),
                    });
                } finally {
                  setPrinting(false);
                }
              }}
            >
              <Printer aria-hidden="true" />
            </Button>
            <Button
              variant="ghost"
              size="icon"
              title={t("tables.sidebar_change_table", "Change Table")}
              aria-label={t("tables.sidebar_change_table", "Change Table")}
              onClick={() => onMove(card, o.id)}
            >
              <ArrowLeftRight aria-hidden="true" />
            </Button>
          </div>
        ))}
      </div>
      {sharing && (
        <Button
          onClick={() => {
            usePosStore.getState().setSelectedTable(card.id, 2, 60, true);
            go();
          }}
        >
          {t("tables.add_new_order_share", "Start New Shared Order")}
        </Button>
      )}
    </FormDialog>
  );
}
