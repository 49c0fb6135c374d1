import { useMemo, useState } from "react";
import { useCurrency } from "../../format";
import { useTranslation } from "../../i18n/translation";
import { messageOf } from "../../shell/errorMessage";
import { toast, toastError } from "../../shell/providers/toast";
import {
  Button,
  Checkbox,
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
  Spinner,
} from "../../ui";
import { payAllSummary } from "./heldOrders";
import type { Order } from "../orders/orderTypes";
import { payAllHeld, payAllRegister, payAllReport } from "./payAllHeld";

/** Confirms paying every captured held order into the first register, then pays them. */
export function PayAllDialog({
  orders,
  onClose,
}: {
  /** The orders captured when Pay All Now was pressed; null while closed. */
  orders: Order[] | null;
  /** `done`: the orders were paid and the held orders dialog closes too. */
  onClose(done: boolean): void;
}) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const [acknowledged, setAcknowledged] = useState(false);
  const [running, setRunning] = useState(false);
  const summary = useMemo(() => payAllSummary(orders ?? []), [orders]);
  const register = payAllRegister();
  const close = (done: boolean) => {
    setAcknowledged(false);
    onClose(done);
  };
  const run = async () => {
    if (!orders || running) return;
    setRunning(true);
    // With a failure the held orders stay listed, the unpaid ones still there to settle.
    let done = false;
    try {
      const outcome = await payAllHeld(orders);
      const report = payAllReport(outcome, t, fmt);
      toast({
        title: report.title,
        description: report.description,
        ...(report.destructive ? { variant: "destructive" as const } : {}),
      });
      done = outcome.failed === 0;
    } catch (error) {
      console.error("[POS] Pay All failed:", error);
      toastError(t("error", "Error"), messageOf(error));
    } finally {
      setRunning(false);
      close(done);
    }
  };
  const kinds = [
    ["dine-in", t("dine_in", "Dine In")],
    ["takeaway", t("takeaway", "Takeaway")],
    ["delivery", t("delivery", "Delivery")],
    ["kiosk", t("kiosk", "Kiosk")],
  ] as const;
  return (
    <Dialog open={orders !== null} onOpenChange={(open) => !open && !running && close(false)}>
      <DialogContent size="sm" hideClose={running} data-testid="pay-all-confirm">
        <DialogHeader>
          <DialogTitle>{t("confirm_pay_all", "Confirm Pay All Now")}</DialogTitle>
          <DialogDescription className="sr-only">
            {t("pay_all_now", "Pay All Now")}
          </DialogDescription>
        </DialogHeader>
        <dl className="grid grid-cols-[1fr_auto] gap-x-4 gap-y-1 text-sm">
          <dt>{t("total_orders", "Total Held Orders")}</dt>
          <dd className="text-end font-semibold">{summary.count}</dd>
          <dt>{t("total_amount", "Total Amount")}</dt>
          <dd className="text-end font-semibold" data-testid="pay-all-total">
            {fmt(summary.total)}
          </dd>
          {kinds.map(([kind, label]) =>
            summary.kinds[kind].count > 0 ? (
              <div key={kind} className="contents text-muted-foreground">
                <dt>{`${label} (${summary.kinds[kind].count})`}</dt>
                <dd className="text-end">{fmt(summary.kinds[kind].total)}</dd>
              </div>
            ) : null,
          )}
          <dt>{t("destination_register", "Destination Register")}</dt>
          <dd className="text-end" data-testid="pay-all-register">
            {register?.name || register?.id || "-"}
          </dd>
        </dl>
        <Checkbox
          checked={acknowledged}
          onCheckedChange={(checked) => setAcknowledged(checked === true)}
          label={t(
            "acknowledge_pay_all",
            "I understand that all selected held orders will be paid and closed.",
          )}
          data-testid="pay-all-ack"
        />
        <DialogFooter>
          <Button variant="outline" disabled={running} onClick={() => close(false)}>
            {t("cancel", "Cancel")}
          </Button>
          <Button
            disabled={!acknowledged || running}
            onClick={() => void run()}
            data-testid="pay-all-run"
          >
            {running && <Spinner size="sm" />}
            {t("pay_and_close_all", "Pay & Close All Orders")}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
