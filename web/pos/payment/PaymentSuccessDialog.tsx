import { CheckCircle2, Printer } from "lucide-react";
import { useCallback, useEffect, useState } from "react";
import { useShallow } from "zustand/react/shallow";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { Num, OrderNumber, useCurrency } from "../../format";
import { useTranslation, type Translate } from "../../i18n/translation";
import {
  Button,
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogTitle,
  useCloseAfter,
} from "../../ui";
import { methodMeta } from "../orders/orderConstants";
import { dismissPaymentDone, usePaymentSuccessStore, type ReceiptOutcome } from "./paymentSuccess";

function receiptText(t: Translate, outcome: ReceiptOutcome): string {
  if (outcome === "printed") return t("payment_success.receipt_printed", "Receipt printed");
  if (outcome === "failed")
    return t("payment_success.receipt_failed", "Receipt not printed: check the printer");
  return t("payment_success.receipt_printing", "Printing the receipt…");
}

/**
 * The screen after a sale: what was paid, tender by tender; after cash, the change due in large
 * type for as long as the settings say; whether the receipt printed. It closes by itself when
 * the settings say so, else when dismissed.
 */
export function PaymentSuccessDialog() {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const done = usePaymentSuccessStore((s) => s.done);
  const settings = useSettingsStore(
    useShallow((s) => ({
      showChangeDue: s.showChangeDue,
      changeDueMs: s.changeDueHideDuration,
      autoClose: s.autoCloseModal,
      autoCloseMs: s.autoCloseDuration,
    })),
  );
  const [changeLarge, setChangeLarge] = useState(false);
  const saleId = done?.id;
  useEffect(() => {
    if (saleId === undefined) return;
    setChangeLarge(true);
    const timer = setTimeout(() => setChangeLarge(false), settings.changeDueMs);
    return () => clearTimeout(timer);
  }, [saleId, settings.changeDueMs]);
  const close = useCallback((open: boolean) => !open && dismissPaymentDone(), []);
  useCloseAfter(done !== null && settings.autoClose, close, settings.autoCloseMs);

  const showChange = done !== null && done.cash && settings.showChangeDue;
  return (
    <Dialog open={done !== null} onOpenChange={close}>
      <DialogContent size="sm" data-testid="payment-success">
        {done && (
          <>
            <DialogTitle className="text-success">
              <CheckCircle2 className="size-6" aria-hidden="true" />
              {t("payment_success.title", "Payment complete")}
            </DialogTitle>
            <DialogDescription>
              {t("payment_success.order", "Order")} <OrderNumber value={done.orderNumber} />
            </DialogDescription>
            {showChange && changeLarge && (
              <div
                data-testid="payment-success-change"
                className="flex flex-col items-center rounded-lg bg-success-soft p-4"
              >
                <span className="text-sm font-medium">
                  {t("payment_success.change_due", "Change due")}
                </span>
                <span className="text-5xl font-bold tabular-nums">
                  <Num>{fmt(done.change)}</Num>
                </span>
              </div>
            )}
            <dl className="flex flex-col gap-1 text-sm" data-testid="payment-success-figures">
              <div className="flex justify-between text-base font-semibold">
                <dt>{t("payment_success.paid", "Amount paid")}</dt>
                <dd className="tabular-nums">
                  <Num>{fmt(done.paid)}</Num>
                </dd>
              </div>
              {done.tenders.map((tender, index) => (
                <div
                  key={index}
                  className="flex justify-between"
                  data-testid="payment-success-tender"
                >
                  <dt>{t(methodMeta(tender.method)?.labelKey ?? tender.method)}</dt>
                  <dd className="tabular-nums">
                    <Num>{fmt(tender.amount)}</Num>
                  </dd>
                </div>
              ))}
              {showChange && (
                <div className="flex justify-between">
                  <dt>{t("change")}</dt>
                  <dd className="tabular-nums">
                    <Num>{fmt(done.change)}</Num>
                  </dd>
                </div>
              )}
              {done.onAccount > 0 && (
                <div className="flex justify-between">
                  <dt>{t("payment_success.on_account", "On the customer's account")}</dt>
                  <dd className="tabular-nums">
                    <Num>{fmt(done.onAccount)}</Num>
                  </dd>
                </div>
              )}
            </dl>
            {done.receipt && (
              <p
                data-testid="payment-success-receipt"
                className={
                  done.receipt === "failed"
                    ? "flex items-center gap-2 text-sm text-destructive"
                    : "flex items-center gap-2 text-sm text-muted-foreground"
                }
              >
                <Printer className="size-4" aria-hidden="true" />
                {receiptText(t, done.receipt)}
              </p>
            )}
            <DialogFooter>
              <Button size="lg" autoFocus onClick={() => dismissPaymentDone()}>
                {t("payment_success.next", "Next order")}
              </Button>
            </DialogFooter>
          </>
        )}
      </DialogContent>
    </Dialog>
  );
}
