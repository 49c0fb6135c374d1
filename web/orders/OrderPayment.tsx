import { useRef, useState } from "react";
import { useCashRegisterStore } from "../cash/useCashRegisterStore";
import { useCustomerStore } from "../customers/useCustomerStore";
import { PaymentModal } from "../pos/payment/PaymentModal";
import type { Order } from "../pos/orders/orderTypes";
import type { Tender } from "../pos/payment/paymentMath";
import { usePaymentStore } from "../pos/payment/usePaymentStore";
import { useOrdersStore } from "../pos/orders/useOrdersStore";
import { usePermission } from "../shell/access/usePermission";
import { useCurrency } from "../format";
import { useTranslation } from "../i18n/translation";
import { toast, toastError } from "../shell/providers/toast";
import { Button, FormDialog, Input, cn } from "../ui";
import { editPaymentApi, editPaymentErrorCode } from "./deskApi";
import { pinDigits } from "./orderDesk";
import { dueDateText, editPaymentErrorText, initialTenders, payButton } from "./paymentEdit";

interface Props {
  order: Order;
  /** Reads the order again; the page shows what the server now holds. */
  reload: () => Promise<void>;
}

const TONE = { unpaid: "bg-primary", partial: "bg-warning", paid: "bg-success" } as const;

/** The pay button of the order page: a first payment, or a PIN-guarded correction. */
export function OrderPayment({ order, reload }: Props) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const { check } = usePermission();
  const registers = useCashRegisterStore((s) => s.registers);
  const payments = usePaymentStore((s) => s.payments);
  const [pinOpen, setPinOpen] = useState(false);
  const [pinText, setPinText] = useState("");
  const [payOpen, setPayOpen] = useState(false);
  const [busy, setBusy] = useState(false);
  const pin = useRef("");
  const button = payButton(order);
  if (!check(button.right)) return null;

  const ownPayments = payments.filter((p) => p.orderId === order.id);
  const tenders = initialTenders(
    order,
    ownPayments,
    registers.map((r) => r.id),
  );

  function press() {
    pin.current = "";
    setPinText("");
    if (button.needsPin) setPinOpen(true);
    else setPayOpen(true);
  }

  async function confirm(
    list: Tender[],
    tip: number,
    isTerm: boolean,
    due: Date | undefined,
    registerId: string,
  ) {
    if (busy) return;
    const error = (title: string, description: string): void => void toastError(title, description);
    if (!registerId)
      return error(
        t("no_register_selected", "No Register Selected"),
        t(
          "no_register_selected_msg",
          "Please select a payment destination (cash register) before confirming.",
        ),
      );
    const paid = list.filter((x) => x.amount > 0);
    if (!isTerm && paid.length === 0)
      return error(
        t("no_payment_amount", "No Payment Amount"),
        t("no_payment_amount_msg", "Please enter a payment amount before confirming."),
      );
    if (isTerm && !order.customerId)
      return error(
        t("customer_required", "Customer Required"),
        t("customer_required_msg", "Term (pending) payments require a customer to be selected."),
      );
    if (isTerm && !due)
      return error(
        t("due_date_required", "Due Date Required"),
        t("due_date_required_msg", "Please set a due date for the term payment."),
      );
    setBusy(true);
    try {
      const answer = await editPaymentApi.editPayment({
        orderId: order.id,
        payments: paid.map((x) => ({ ...x, registerId: x.registerId || registerId })),
        tip: tip || 0,
        isTerm,
        dueDate: dueDateText(due),
        expectedAmountPaid: order.amountPaid ?? 0,
        pin: pin.current,
      });
      const synced = await Promise.all([
        useOrdersStore.getState().syncOrders(),
        usePaymentStore.getState().syncPayments(),
        useCashRegisterStore.getState().syncRegisters(),
      ]).then(
        () => true,
        () => false,
      );
      if (!synced) {
        // The edit is recorded, but the screens could not be brought up to date: the dialog
        // stays open and no success is claimed. The order is read again so a new confirm
        // carries the amount paid now stored.
        await reload().catch(() => {});
        toastError(
          t("common.error", "Error"),
          t("orders.view.error_update", "Failed to update order"),
        );
        return;
      }
      if (order.customerId)
        await useCustomerStore
          .getState()
          .syncCustomers()
          .catch(() => {});
      await reload().catch(() => {});
      setPayOpen(false);
      toast({
        title: t("payment_recorded", "Payment Recorded"),
        description:
          answer.paymentStatus === "paid"
            ? t("order_fully_paid", "Order fully paid.")
            : t("payment_added", "Payment updated."),
      });
    } catch (e) {
      const code = editPaymentErrorCode(e);
      console.error("[OrderView] editPayment failed:", code);
      if (code === "stale_order") {
        await reload().catch(() => {});
        await usePaymentStore
          .getState()
          .syncPayments()
          .catch(() => {});
      }
      const [key, fallback] = editPaymentErrorText(code);
      toastError(t("common.error", "Error"), t(key, fallback));
    } finally {
      // The PIN serves one request; a retry from the open dialog goes without it.
      pin.current = "";
      setBusy(false);
    }
  }

  return (
    <>
      <Button
        className={cn("w-full text-primary-foreground", TONE[button.state])}
        disabled={button.disabled || busy}
        onClick={press}
        data-testid="pay-button"
      >
        {button.state === "unpaid" ? t("pay_now", "Pay Now") : t("edit_payment", "EDIT PAYMENT")}
        {button.state === "partial" ? ` · ${fmt(button.remaining)}` : ""}
      </Button>
      <FormDialog
        open={pinOpen}
        onOpenChange={(o) => !o && setPinOpen(false)}
        size="sm"
        data-testid="payment-pin-dialog"
        title={t("orders.view.confirm_edit_payment", "Confirm payment edit")}
        description={t(
          "orders.view.pin_prompt",
          "Enter your security PIN to edit this order's recorded payment.",
        )}
        footer={
          <>
            <Button variant="outline" onClick={() => setPinOpen(false)}>
              {t("cancel", "Cancel")}
            </Button>
            <Button
              disabled={!pinText}
              onClick={() => {
                pin.current = pinText;
                setPinOpen(false);
                setPayOpen(true);
              }}
            >
              {t("common.continue", "Continue")}
            </Button>
          </>
        }
      >
        <Input
          type="password"
          inputMode="numeric"
          autoFocus
          placeholder={t("security_pin", "Security PIN")}
          value={pinText}
          onChange={(e) => setPinText(pinDigits(e.target.value))}
          onKeyDown={(e) => {
            if (e.key === "Enter" && pinText) {
              pin.current = pinText;
              setPinOpen(false);
              setPayOpen(true);
            }
          }}
        />
      </FormDialog>
      {payOpen && (
        <PaymentModal
          open={payOpen}
          onOpenChange={setPayOpen}
          total={order.total ?? 0}
          tax={order.tax ?? 0}
          customer={order.customerId ? { id: order.customerId, name: order.customerName } : null}
          registers={registers}
          excludeOrderId={order.id}
          initialPayments={tenders}
          initialTip={order.tip ?? 0}
          initialIsTerm={order.isTermPayment}
          initialDueDate={order.dueDate ? String(order.dueDate).slice(0, 10) : undefined}
          requiredPermission={button.right}
          onConfirm={confirm}
        />
      )}
    </>
  );
}
