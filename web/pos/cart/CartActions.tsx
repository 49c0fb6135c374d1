import { Check, ChefHat, Lock, Pause, Percent, Trash2 } from "lucide-react";
import { useEffect, useRef, useState, type ComponentType } from "react";
import { useShallow } from "zustand/react/shallow";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { Num, useCurrency } from "../../format";
import { useTranslation } from "../../i18n/translation";
import { toastError } from "../../shell/providers/toast";
import { Button, ConfirmDialog, Spinner, Tooltip, cn } from "../../ui";
import { DiscountDialog } from "./DiscountDialog";
import { DrawerButton } from "../payment/DrawerButton";
import { LockOr } from "../core/LockOr";
import { heldOrdersCount, holdCurrentOrder } from "../checkout/holdOrder";
import { handleSendToKitchen, useKitchenSendStore } from "../checkout/kitchenSend";
import { useTillGuard } from "../core/tillRights";
import { selectHasPendingItems, selectTotal, usePosStore } from "../state/usePosStore";

const JUST_SENT_MS = 1_800;

/** True for a moment after a send finishes, for the button's check mark. */
function useJustSent(sending: boolean): boolean {
  const [justSent, setJustSent] = useState(false);
  const was = useRef(sending);
  useEffect(() => {
    const finished = was.current && !sending;
    was.current = sending;
    if (!finished) return;
    setJustSent(true);
    const timer = setTimeout(() => setJustSent(false), JUST_SENT_MS);
    return () => clearTimeout(timer);
  }, [sending]);
  return justSent;
}

/**
 * Pay Now and Fast Cash with the order's total. Apart from the action grid so that a new line
 * redraws only these two buttons.
 */
function PayButtons({ pay }: { pay(quick: boolean): void }) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const { locked } = useTillGuard();
  const { empty, total } = usePosStore(
    useShallow((s) => ({ empty: s.orderItems.length === 0, total: selectTotal(s) })),
  );
  const autoCheckout = useSettingsStore((s) => s.autoCheckout);
  const mayPay = !locked("pos_select_payment");
  return (
    <div className={cn("grid gap-2", autoCheckout ? "grid-cols-2" : "grid-cols-1")}>
      <Button
        size="lg"
        disabled={empty}
        onClick={() => pay(false)}
        data-testid="cart-pay"
        className="flex-col gap-0"
      >
        {mayPay ? (
          <>
            <span>{t("pay_now", "Pay Now")}</span>
            <span className="text-xs font-normal">
              {t("total", "Total")}: <Num>{fmt(total)}</Num>
            </span>
          </>
        ) : (
          <Lock className="size-5" aria-label={t("pay_now", "Pay Now")} />
        )}
      </Button>
      {autoCheckout && (
        <Button
          size="lg"
          variant="secondary"
          disabled={empty}
          onClick={() => pay(true)}
          data-testid="cart-quick-pay"
          className="flex-col gap-0"
        >
          <span>{t("quick_pay", "Fast Cash")}</span>
          <span className="text-xs font-normal">
            {t("total", "Total")}: <Num>{fmt(total)}</Num>
          </span>
        </Button>
      )}
    </div>
  );
}

/** The cart's action grid (discount, kitchen, hold, clear) and its pay buttons. */
export function CartActions({
  setPaymentModalOpen,
  DeliveryActions,
}: {
  setPaymentModalOpen(open: boolean, quick: boolean): void;
  /** Drawn in place of the pay buttons while the order is a delivery. */
  DeliveryActions?: ComponentType;
}) {
  const { t } = useTranslation();
  const { allowed, locked } = useTillGuard();
  const pos = usePosStore(
    useShallow((s) => ({
      empty: s.orderItems.length === 0,
      hasPending: selectHasPendingItems(s),
      orderType: s.orderType,
      clearItems: s.clearItems,
    })),
  );
  const showDiscount = useSettingsStore((s) => s.showDiscount);
  const maxHeldOrders = useSettingsStore((s) => s.maxHeldOrders);
  const [discountOpen, setDiscountOpen] = useState(false);
  const [confirmClear, setConfirmClear] = useState(false);
  const sending = useKitchenSendStore((s) => s.sending);
  const justSent = useJustSent(sending);
  const { empty, orderType } = pos;

  const pay = (quick: boolean) => allowed("pos_select_payment") && setPaymentModalOpen(true, quick);
  const openDiscount = () => allowed("pos_apply_discount") && setDiscountOpen(true);
  const sendToKitchen = () => allowed("pos_send_to_kitchen") && void handleSendToKitchen();
  const hold = () => {
    if (!allowed("pos_hold_order")) return;
    const max = maxHeldOrders || 50;
    const { pendingOrders, liveOrderId } = usePosStore.getState();
    if (heldOrdersCount(pendingOrders, liveOrderId) >= max)
      return toastError(
        t("held_orders_limit_title", "Held orders limit reached"),
        t(
          "held_orders_limit_desc",
          "You can hold at most {{max}} orders on this device. Restore or clear a held order first.",
          { max },
        ),
      );
    holdCurrentOrder(t);
  };
  const clear = () => allowed("pos_clear_cart") && setConfirmClear(true);

  return (
    <>
      <div className="grid grid-cols-3 gap-2">
        {showDiscount && (
          <Button
            variant="outline"
            disabled={empty}
            onClick={openDiscount}
            data-testid="cart-discount-button"
          >
            <LockOr icon={Percent} locked={locked("pos_apply_discount")} />
            {t("discount", "Discount")}
          </Button>
        )}
        <Button
          variant="secondary"
          disabled={!pos.hasPending || sending}
          onClick={sendToKitchen}
          data-testid="cart-kitchen"
          className="col-span-1"
        >
          {sending ? (
            <Spinner size="sm" />
          ) : justSent ? (
            <Check className="size-4" aria-hidden="true" />
          ) : (
            <LockOr icon={ChefHat} locked={locked("pos_send_to_kitchen")} />
          )}
          {sending
            ? t("sending", "Sending…")
            : justSent
              ? t("sent", "Sent!")
              : pos.hasPending
                ? t("kitchen", "Kitchen")
                : t("all_sent", "All Sent")}
        </Button>
        <Tooltip
          content={
            orderType === "delivery"
              ? t("hold_not_allowed_delivery", "Holding orders is not allowed for delivery type.")
              : t("hold", "Hold")
          }
        >
          <span>
            <Button
              variant="outline"
              className="w-full"
              disabled={empty || orderType === "delivery"}
              onClick={hold}
              data-testid="cart-hold"
            >
              <LockOr icon={Pause} locked={locked("pos_hold_order")} />
              {t("hold", "Hold")}
            </Button>
          </span>
        </Tooltip>
        <Button
          variant="outline"
          disabled={empty}
          onClick={clear}
          data-testid="cart-clear"
          className="col-span-2"
        >
          <LockOr icon={Trash2} locked={locked("pos_clear_cart")} />
          {t("clear", "Clear")}
        </Button>
        <DrawerButton />
      </div>

      {DeliveryActions && orderType === "delivery" ? <DeliveryActions /> : <PayButtons pay={pay} />}

      {showDiscount && <DiscountDialog open={discountOpen} onOpenChange={setDiscountOpen} />}
      <ConfirmDialog
        open={confirmClear}
        onOpenChange={setConfirmClear}
        title={t("pos.cart.clear_confirm_title", "Clear Cart?")}
        description={t(
          "pos.cart.clear_confirm_desc",
          "This will permanently remove all items from your current order. Are you sure you want to proceed?",
        )}
        cancelLabel={t("common.cancel", "Cancel")}
        confirmLabel={t("common.confirm", "Confirm")}
        destructive
        onConfirm={() => pos.clearItems()}
      />
    </>
  );
}
