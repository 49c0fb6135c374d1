import { MessageCircle } from "lucide-react";
import { useMemo } from "react";
import { useShallow } from "zustand/react/shallow";
import { useCashRegisterStore } from "../../cash/useCashRegisterStore";
import { useCustomerStore } from "../../customers/useCustomerStore";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { Num, useCurrency } from "../../format";
import { useTranslation } from "../../i18n/translation";
import { Button, ConfirmDialog, Tooltip, cn } from "../../ui";
import { CustomerPicker } from "../customer/CustomerPicker";
import {
  completeDeliveryContact,
  confirmDeliveryPayment,
  continuePastRisk,
  dismissDeliveryContact,
  handleConfirmDelivery,
  handleConfirmDeliveryAndPay,
  sendDeliveryToDriver,
  useDeliveryStore,
} from "./delivery";
import { DeliveryContactDialog } from "./DeliveryContactDialog";
import { PaymentModal } from "../payment/PaymentModal";
import { useTillGuard } from "../core/tillRights";
import { selectTaxAmount, selectTotal, usePosStore } from "../state/usePosStore";

/** The checks' alerts: driver or customer missing, and a customer who often cancels. */
function DeliveryAlerts() {
  const { t } = useTranslation();
  const flow = useDeliveryStore(
    useShallow((s) => ({
      driverRequired: s.driverRequired,
      customerRequired: s.customerRequired,
      risk: s.risk,
      customerPickerOpen: s.customerPickerOpen,
    })),
  );
  const set = useDeliveryStore.setState;
  return (
    <>
      <ConfirmDialog
        open={flow.driverRequired}
        onOpenChange={(open) => !open && set({ driverRequired: false })}
        title={t("driver_required", "Driver Required")}
        description={`${t("driver_required_delivery_msg", "A driver must be assigned before confirming a delivery order.")} ${t("assign_driver_continue", "Please assign a driver to continue.")}`}
        cancelLabel={t("cancel", "Cancel")}
        confirmLabel={t("assign_driver", "Assign Driver")}
        onConfirm={() => usePosStore.getState().setLivreurPickerOpen(true)}
        data-testid="delivery-driver-required"
      />
      <ConfirmDialog
        open={flow.customerRequired}
        onOpenChange={(open) => !open && set({ customerRequired: false })}
        title={t("customer_required", "Customer Required")}
        description={`${t("customer_required_delivery_msg", "A customer must be assigned before confirming a delivery order.")} ${t("select_customer_continue", "Please select or create a customer to continue.")}`}
        cancelLabel={t("cancel", "Cancel")}
        confirmLabel={t("select_customer", "Select Customer")}
        onConfirm={() => set({ customerPickerOpen: true })}
        data-testid="delivery-customer-required"
      />
      <ConfirmDialog
        open={flow.risk !== null}
        onOpenChange={(open) => !open && set({ risk: null })}
        title={t("risk_warning_title", "Risk Warning: High Cancellation Rate")}
        description={`${t("risk_warning_msg1", "This customer has a high number of cancelled delivery orders.")} ${t("risk_warning_msg2", "This order may have a higher risk of return. Do you want to continue?")}`}
        cancelLabel={t("cancel_confirmation", "Cancel Confirmation")}
        confirmLabel={t("continue_anyway", "Continue Anyway")}
        destructive
        onConfirm={continuePastRisk}
        data-testid="delivery-risk"
      >
        <dl className="grid grid-cols-[1fr_auto] gap-1 text-sm">
          <dt>{t("total_delivered_orders", "Delivered orders")}</dt>
          <dd className="font-semibold">{flow.risk?.completed ?? 0}</dd>
          <dt>{t("total_cancelled_deliveries", "Cancelled deliveries")}</dt>
          <dd className="font-semibold text-destructive">{flow.risk?.cancelled ?? 0}</dd>
        </dl>
      </ConfirmDialog>
      <CustomerPicker
        open={flow.customerPickerOpen}
        onOpenChange={(open) => set({ customerPickerOpen: open })}
      />
    </>
  );
}

/** Drawn by the cart panel in place of the pay buttons while the order is a delivery. */
export function DeliveryButtons() {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const { allowed } = useTillGuard();
  const pos = usePosStore(
    useShallow((s) => ({
      empty: s.orderItems.length === 0,
      total: selectTotal(s),
      tax: selectTaxAmount(s),
      livreur: s.selectedLivreur,
      customer: s.selectedCustomer,
    })),
  );
  const settings = useSettingsStore(
    useShallow((s) => ({
      confirmPay: s.enableConfirmDeliveryPay,
      whatsapp: s.enableWhatsAppDriverInvoices,
    })),
  );
  const flow = useDeliveryStore(
    useShallow((s) => ({
      saving: s.saving,
      contactOpen: s.contactOpen,
      contactInitial: s.contactInitial,
      paymentOpen: s.paymentOpen,
    })),
  );
  const customers = useCustomerStore((s) => s.customers);
  const registers = useCashRegisterStore((s) => s.registers);
  const activeRegisters = useMemo(
    () => registers.filter((r) => r.status === "active"),
    [registers],
  );
  const disabled = pos.empty || flow.saving;

  const caption = (label: string) => (
    <>
      <span>{flow.saving ? t("processing", "Processing...") : label}</span>
      <span className="text-xs font-normal">
        {t("total", "Total")}: <Num>{fmt(pos.total)}</Num>
      </span>
    </>
  );
  const confirm = () => void handleConfirmDelivery();
  const confirmAndPay = () => allowed("pos_select_payment") && handleConfirmDeliveryAndPay();
  const assignDriver = () =>
    allowed("livreur_assign") && usePosStore.getState().setLivreurPickerOpen(true);

  return (
    <div className="flex gap-2" data-testid="delivery-buttons">
      {settings.whatsapp && pos.livreur?.phone && (
        <Tooltip content={t("send_whatsapp", "Send to Driver via WhatsApp")}>
          <Button
            size="lg"
            variant="outline"
            aria-label={t("send_whatsapp", "Send to Driver via WhatsApp")}
            onClick={sendDeliveryToDriver}
            disabled={pos.empty}
            data-testid="delivery-whatsapp"
          >
            <MessageCircle className="size-5" aria-hidden="true" />
          </Button>
        </Tooltip>
      )}
      <div className={cn("grid flex-1 gap-2", settings.confirmPay && pos.livreur && "grid-cols-2")}>
        {pos.livreur ? (
          <>
            <Button
              size="lg"
              disabled={disabled}
              onClick={confirm}
              className="flex-col gap-0"
              data-testid="delivery-confirm"
            >
              {caption(t("confirm_delivery", "Confirm Delivery"))}
            </Button>
            {settings.confirmPay && (
              <Button
                size="lg"
                variant="secondary"
                disabled={disabled}
                onClick={confirmAndPay}
                className="flex-col gap-0"
                data-testid="delivery-confirm-pay"
              >
                {caption(t("confirm_and_pay", "Confirm & Pay"))}
              </Button>
            )}
          </>
        ) : (
          <Button
            size="lg"
            variant="outline"
            disabled={pos.empty}
            onClick={assignDriver}
            className="flex-col gap-0"
            data-testid="delivery-assign-driver"
          >
            {caption(t("assign_driver_first", "Assign Driver First"))}
          </Button>
        )}
      </div>
      <DeliveryAlerts />
      <DeliveryContactDialog
        open={flow.contactOpen}
        onOpenChange={(open) => !open && dismissDeliveryContact()}
        initial={flow.contactInitial}
        customers={customers}
        onComplete={completeDeliveryContact}
      />
      <PaymentModal
        open={flow.paymentOpen}
        onOpenChange={(open) => useDeliveryStore.setState({ paymentOpen: open })}
        total={pos.total}
        tax={pos.tax}
        customer={pos.customer}
        cashHandedOver
        registers={activeRegisters}
        onConfirm={confirmDeliveryPayment}
      />
    </div>
  );
}
