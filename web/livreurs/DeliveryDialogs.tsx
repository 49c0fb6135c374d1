import { useState } from "react";
import type { Order } from "../pos/orders/orderTypes";
import { useTranslation } from "../i18n/translation";
import { Button, Field, FormDialog, Textarea } from "../ui";
import type { Livreur } from "./livreursApi";
import { DriverAvatar } from "./DriverAvatar";

export function TransferDialog({
  order,
  drivers,
  onClose,
  onPick,
}: {
  order: Order | null;
  drivers: readonly Livreur[];
  onClose(): void;
  onPick(driver: Livreur): void;
}) {
  const { t } = useTranslation();
  const assigning = !order?.livreurId;
  const others = drivers.filter((d) => d.id !== order?.livreurId);
  const number = order?.orderNumber ?? "";
  return (
    <FormDialog
      open={order !== null}
      onOpenChange={(open) => !open && onClose()}
      title={
        assigning
          ? t("livreurs.modal.assign_title", "Assign Delivery Driver")
          : t("livreurs.modal.transfer_title", "Transfer Delivery Driver")
      }
      description={
        assigning
          ? t(
              "livreurs.modal.assign_desc",
              "Assign a driver to Order #{{number}} before checkout.",
              { number },
            )
          : t("livreurs.modal.transfer_desc", "Reassign Order #{{number}} to another driver.", {
              number,
            })
      }
    >
      <div className="flex max-h-80 flex-col gap-2 overflow-y-auto">
        {others.length === 0 && (
          <p className="text-sm text-muted-foreground">
            {t("livreurs.modal.no_other_drivers", "No other drivers available")}
          </p>
        )}
        {others.map((d) => (
          <button
            key={d.id}
            type="button"
            onClick={() => onPick(d)}
            className="flex items-center gap-3 rounded-lg border border-border p-2 text-start hover:bg-accent"
          >
            <DriverAvatar driver={d} />
            <span className="flex flex-col">
              <span className="font-medium">{d.name}</span>
              <span className="text-xs text-muted-foreground">{d.phone}</span>
            </span>
          </button>
        ))}
      </div>
    </FormDialog>
  );
}

export function CancelDeliveryDialog({
  order,
  onClose,
  onConfirm,
}: {
  order: Order | null;
  onClose(): void;
  onConfirm(reason: string): Promise<void>;
}) {
  const { t } = useTranslation();
  const [reason, setReason] = useState("");
  const [busy, setBusy] = useState(false);
  const close = () => {
    setReason("");
    onClose();
  };
  return (
    <FormDialog
      open={order !== null}
      onOpenChange={(open) => !open && close()}
      title={t("livreurs.modal.cancel_title", "Cancel Delivery Order")}
      description={t(
        "livreurs.modal.cancel_desc",
        "Are you sure you want to cancel order #{{number}}? This action will mark the order as cancelled and it will no longer be considered for revenue.",
        { number: order?.orderNumber ?? "" },
      )}
      footer={
        <>
          <Button variant="outline" onClick={close}>
            {t("dashboard.goBack", "Go Back")}
          </Button>
          <Button
            variant="destructive"
            disabled={!reason.trim() || busy}
            loading={busy}
            onClick={async () => {
              setBusy(true);
              try {
                await onConfirm(reason);
                setReason("");
              } finally {
                setBusy(false);
              }
            }}
          >
            {t("livreurs.modal.cancel_confirm", "Confirm Cancellation")}
          </Button>
        </>
      }
    >
      <Field label={t("livreurs.modal.cancel_reason", "Cancellation Reason")} required>
        <Textarea value={reason} onChange={(e) => setReason(e.target.value)} />
      </Field>
    </FormDialog>
  );
}
