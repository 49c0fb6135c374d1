import { useEffect, useRef, useState } from "react";
import { useCashRegisterStore } from "../cash/useCashRegisterStore";
import type { OrderListRow } from "../pos/orders/orderTypes";
import { useCurrency } from "../format";
import { useTranslation } from "../i18n/translation";
import { toast, toastError } from "../shell/providers/toast";
import { Button, Callout, ConfirmDialog, Field, FormDialog, Input, Select, Textarea } from "../ui";
import { deskApi, routeErrorCode } from "./deskApi";
import { pinDigits, refundErrorText } from "./orderDesk";
import { reloadStores } from "../shell/sync/storeLoads";
import { shownCustomerName } from "../pos/orders/walkInName";

interface Props {
  order: OrderListRow | null;
  onClose: () => void;
  /** A refund went through, or had already: the list and counts reload. */
  onDone: () => void;
}

type Negative = { current: number; refund: number; result: number };

/** Refunds one completed order from a chosen register, asking before it goes negative. */
export function RefundDialog({ order, onClose, onDone }: Props) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const registers = useCashRegisterStore((s) => s.registers);
  const active = registers.filter((r) => r.status === "active");
  const [registerId, setRegisterId] = useState("");
  const [reason, setReason] = useState("");
  const [pin, setPin] = useState("");
  const [busy, setBusy] = useState(false);
  const [negative, setNegative] = useState<Negative | null>(null);
  // A double click must send one request: the state update lands too late for the second.
  const inFlight = useRef(false);

  useEffect(() => {
    if (!order) return;
    setReason("");
    setPin("");
    setNegative(null);
    const store = useCashRegisterStore.getState();
    const first = store.registers.find((r) => r.status === "active") ?? store.registers[0];
    setRegisterId(first?.id ?? "");
    if (store.registers.length === 0)
      store
        .syncRegisters()
        .then(() => {
          const synced = useCashRegisterStore.getState().registers;
          setRegisterId((synced.find((r) => r.status === "active") ?? synced[0])?.id ?? "");
        })
        .catch(() => {});
  }, [order]);

  async function send(confirmNegative: boolean) {
    if (!order || !registerId || pin.length < 4 || inFlight.current) return;
    inFlight.current = true;
    setBusy(true);
    try {
      const answer = await deskApi.refund({
        orderId: order.id,
        registerId,
        reason: reason.trim(),
        pin,
        confirmNegative,
      });
      if (answer.needsConfirmation) {
        setNegative({
          current: answer.currentBalance,
          refund: answer.refundAmount,
          result: answer.resultingBalance,
        });
        return;
      }
      toast({
        title: t("common.success", "Success"),
        description: t("orders.modal.refund_success", "Refund complete — {{amount}} returned.", {
          amount: fmt(answer.cashRefunded),
        }),
      });
      onClose();
      onDone();
      reloadStores("registers");
    } catch (error) {
      const code = routeErrorCode(error);
      if (code === "already_refunded") {
        toast({
          title: t("common.success", "Success"),
          description: t(
            "orders.modal.refund_err_already",
            "This order has already been refunded.",
          ),
        });
        onClose();
        onDone();
        return;
      }
      const [key, fallback] = refundErrorText(code);
      toastError(
        t("common.error", "Error"),
        code === "pin_locked"
          ? t("orders.modal.pin_locked", "Too many wrong PINs. Try again in a few minutes.")
          : t(key, fallback),
      );
    } finally {
      inFlight.current = false;
      setBusy(false);
    }
  }

  return (
    <>
      <FormDialog
        open={order !== null}
        onOpenChange={(open) => !open && !busy && onClose()}
        data-testid="refund-dialog"
        title={t("orders.modal.refund_title", "Refund Order")}
        description={t(
          "orders.modal.refund_desc",
          "Refund order #{{number}}? This reverses the sale in full.",
          {
            number: order?.orderNumber ?? "",
          },
        )}
        footer={
          <>
            <Button variant="outline" disabled={busy} onClick={onClose}>
              {t("common.cancel", "Cancel")}
            </Button>
            <Button
              variant="destructive"
              disabled={!registerId || pin.length < 4 || busy}
              loading={busy}
              onClick={() => void send(false)}
            >
              {busy
                ? t("financial.dialog.saving", "Saving...")
                : t("orders.modal.refund_confirm", "Confirm Refund")}
            </Button>
          </>
        }
      >
        <Callout tone="warning">
          {t(
            "orders.modal.refund_warning",
            "This affects financial records and inventory: cash is returned, stock is restored, loyalty points are reversed, and the order is marked Refunded. A refund record is kept for audit.",
          )}
        </Callout>
        <dl className="grid grid-cols-2 gap-x-4 gap-y-1 text-sm">
          <dt className="text-muted-foreground">{t("orders.table.customer", "Customer")}</dt>
          <dd>{shownCustomerName(order?.customerName, t)}</dd>
          <dt className="text-muted-foreground">
            {t("orders.filters.payment_method", "Payment Method")}
          </dt>
          <dd>{order?.paymentMethod || "—"}</dd>
          <dt className="text-muted-foreground">
            {t("orders.modal.refund_amount", "Refund amount")}
          </dt>
          <dd className="font-semibold" data-testid="refund-amount">
            {fmt(order?.amountPaid ?? 0)}
          </dd>
        </dl>
        <Field label={t("orders.modal.refund_register", "Refund from register")}>
          {active.length === 0 ? (
            <p className="text-sm text-destructive">
              {t(
                "orders.modal.refund_no_register",
                "No open register. Open a cash register first.",
              )}
            </p>
          ) : (
            <Select
              value={registerId || undefined}
              onValueChange={setRegisterId}
              placeholder={t("orders.modal.refund_register_ph", "Select a register")}
              options={active.map((r) => ({ value: r.id, label: r.name }))}
            />
          )}
        </Field>
        <Field label={t("orders.modal.refund_reason", "Reason (optional)")}>
          <Textarea
            rows={2}
            value={reason}
            onChange={(e) => setReason(e.target.value)}
            placeholder={t("orders.modal.refund_reason_ph", "e.g. wrong order, customer request…")}
          />
        </Field>
        <Field label={t("orders.modal.refund_pin", "Security PIN")}>
          <Input
            type="password"
            inputMode="numeric"
            autoComplete="off"
            value={pin}
            onChange={(e) => setPin(pinDigits(e.target.value))}
            data-testid="refund-pin"
          />
        </Field>
      </FormDialog>
      <ConfirmDialog
        open={negative !== null}
        onOpenChange={(open) => !open && setNegative(null)}
        title={t("orders.modal.refund_negative_title", "Cash register will go negative")}
        description={t(
          "orders.modal.refund_negative_warning",
          "This refund will make the cash register balance negative. Current balance: {{current}}, refund: {{refund}}, resulting balance: {{result}}. Do you want to continue?",
          {
            current: fmt(negative?.current ?? 0),
            refund: fmt(negative?.refund ?? 0),
            result: fmt(negative?.result ?? 0),
          },
        )}
        confirmLabel={t("common.continue", "Continue")}
        destructive
        onConfirm={() => {
          setNegative(null);
          void send(true);
        }}
        data-testid="refund-negative"
      />
    </>
  );
}
