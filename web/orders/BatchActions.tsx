import { useState } from "react";
import { useCashRegisterStore } from "../cash/useCashRegisterStore";
import { ordersApi } from "../pos/orders/ordersApi";
import { useOrdersStore } from "../pos/orders/useOrdersStore";
import { useSettingsStore } from "../settings/useSettingsStore";
import { usePermission } from "../shell/access/usePermission";
import { useTranslation } from "../i18n/translation";
import { toast, toastError } from "../shell/providers/toast";
import { Button, FormDialog, Input } from "../ui";
import { deskApi } from "./deskApi";
import { batchCode } from "./orderDesk";

type Action = "delete" | "validate";

interface Props {
  selected: string[];
  onClear: () => void;
  /** A batch finished: the selection is cleared and the desk reloads. */
  onDone: () => void;
}

/** Deletes or validates the selected orders, one after another, once the code is typed back. */
async function runBatch(action: Action, ids: readonly string[]): Promise<void> {
  // Every order is read first: if one cannot be, nothing is changed.
  const orders = await Promise.all(ids.map((id) => ordersApi.getById(id)));
  if (action === "delete") {
    for (const order of orders) await useOrdersStore.getState().deleteOrder(order);
    return;
  }
  const registers = useCashRegisterStore.getState().registers;
  const register = registers.find((r) => r.status === "active") ?? registers[0];
  if (!register) throw new Error("No active cash register found. Please open a register first.");
  const fallback = useSettingsStore.getState().defaultPaymentMethod ?? "";
  // The server books the rest and completes the order in one step: no cash is counted twice.
  for (const order of orders)
    if (order.status !== "completed") await deskApi.settleBalance(order.id, register.id, fallback);
}

export function BatchActions({ selected, onClear, onDone }: Props) {
  const { t } = useTranslation();
  const { check } = usePermission();
  const [action, setAction] = useState<Action | null>(null);
  const [code, setCode] = useState("");
  const [typed, setTyped] = useState("");
  const [busy, setBusy] = useState(false);

  if (selected.length === 0) return null;
  const labelOf = (a: Action) =>
    a === "delete" ? t("common.delete", "Delete") : t("common.validate", "Validate");

  function open(a: Action) {
    setCode(batchCode());
    setTyped("");
    setAction(a);
  }

  async function confirm() {
    if (!action || typed !== code || busy) return;
    setBusy(true);
    try {
      await runBatch(action, selected);
      toast({
        title: t("common.success", "Success"),
        description:
          action === "delete"
            ? `${selected.length} orders deleted successfully.`
            : `${selected.length} orders marked as completed and paid.`,
      });
      setAction(null);
      onDone();
    } catch (error) {
      console.error("Batch action failed:", error);
      toastError(
        t("common.error", "Error"),
        "One or more actions failed. Please refresh and try again.",
      );
    } finally {
      setBusy(false);
    }
  }

  return (
    <>
      <div
        className="fixed inset-x-0 bottom-20 z-overlay mx-auto flex w-fit items-center gap-3 rounded-xl border bg-card px-4 py-2 shadow-lg"
        data-testid="batch-bar"
      >
        <span className="text-sm font-medium">
          {selected.length} {t("common.selected", "Selected")}
        </span>
        {check("payments.apply") && (
          <Button size="sm" onClick={() => open("validate")}>
            {labelOf("validate")}
          </Button>
        )}
        {check("invoice_delete") && (
          <Button size="sm" variant="destructive" onClick={() => open("delete")}>
            {labelOf("delete")}
          </Button>
        )}
        <Button size="sm" variant="ghost" onClick={onClear}>
          {t("common.cancel", "Cancel")}
        </Button>
      </div>
      <FormDialog
        open={action !== null}
        onOpenChange={(o) => !o && !busy && setAction(null)}
        size="sm"
        data-testid="batch-dialog"
        title={t("orders.batch_confirm_title", "Confirm Batch {{action}}", {
          action: action ? labelOf(action) : "",
        })}
        description={t(
          "orders.batch_confirm_desc",
          "You are about to {{action}} {{count}} orders. This action requires confirmation.",
          { action: action ? labelOf(action).toLowerCase() : "", count: selected.length },
        )}
        footer={
          <>
            <Button variant="outline" disabled={busy} onClick={() => setAction(null)}>
              {t("common.cancel", "Cancel")}
            </Button>
            <Button disabled={typed !== code || busy} loading={busy} onClick={() => void confirm()}>
              {busy ? t("common.saving", "Saving...") : t("common.confirm", "Confirm")}
            </Button>
          </>
        }
      >
        <p className="text-sm text-muted-foreground">
          {t("orders.type_pin", "Type this PIN to confirm")}
        </p>
        <p
          className="text-center font-mono text-3xl font-bold tracking-widest"
          data-testid="batch-code"
        >
          {code}
        </p>
        <Input
          value={typed}
          maxLength={4}
          placeholder="PIN"
          inputMode="numeric"
          onChange={(e) => setTyped(e.target.value)}
          data-testid="batch-code-input"
        />
      </FormDialog>
    </>
  );
}
