import { Check, ChefHat, Lock, Pause, Percent, Trash2, X } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useShallow } from "zustand/react/shallow";
import { useCurrency } from "../shell/format";
import { useTranslation } from "../shell/i18n";
import { pb } from "../shell/pb";
import { toastError } from "../shell/providers/toast";
import { useSettingsStore } from "../settings/useSettingsStore";
import { Button, ConfirmDialog, Spinner, Tooltip, cn } from "../ui";
import { CartLineEditDialog } from "./CartLineEditDialog";
import { CartLineRow } from "./CartLineRow";
import { addonSum } from "./cartLines";
import { WeightInputModal } from "./WeightInputModal";
import { DiscountDialog } from "./DiscountDialog";
import { heldOrdersCount, holdCurrentOrder } from "./holdOrder";
import { useTillGuard } from "./tillRights";
import { MessageModal } from "./MessageModal";
import { liveCollaborators, updatedByName } from "./cartPanel";
import { handleSendToKitchen, useKitchenSendStore } from "./kitchenSend";
import {
  selectHasPendingItems,
  selectManualDiscount,
  selectTotal,
  usePosStore,
} from "./usePosStore";

export interface CartPanelProps {
  /** Opens the payment dialog, or pays at once with Fast Cash. */
  setPaymentModalOpen(open: boolean, quick: boolean): void;
  setSupplementsModalOpen(open: boolean, cartId: string | null): void;
  /** The drawer's close button below 768 px. */
  onClose(): void;
}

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

/** A button's own icon, or a lock when the user lacks its right. */
function LockOr({ icon: Icon, locked }: { icon: typeof Lock; locked: boolean }) {
  const Shown = locked ? Lock : Icon;
  return <Shown className="size-4" aria-hidden="true" />;
}

const initials = (name: string) => name.slice(0, 2).toUpperCase();
const twoDigits = (n: number) => String(n).padStart(2, "0");

/** The order being built: its lines, its deductions and the way to payment. */
export function CartPanel({
  setPaymentModalOpen,
  setSupplementsModalOpen,
  onClose,
}: CartPanelProps) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const { allowed, locked } = useTillGuard();
  const pos = usePosStore(
    useShallow((s) => ({
      orderItems: s.orderItems,
      currentOrderNumber: s.currentOrderNumber,
      currentOrderDate: s.currentOrderDate,
      liveOrderId: s.liveOrderId,
      collaborators: s.liveOrderId ? s.activeCollaborators[s.liveOrderId] : undefined,
      pendingOrders: s.pendingOrders,
      appliedPromotions: s.appliedPromotions,
      cartDiscount: s.cartDiscount,
      discountType: s.discountType,
      manualDiscount: selectManualDiscount(s),
      total: selectTotal(s),
      hasPending: selectHasPendingItems(s),
      removeFromCart: s.removeFromCart,
      updateItem: s.updateItem,
      removeAddonFromItem: s.removeAddonFromItem,
      removePromotion: s.removePromotion,
      clearItems: s.clearItems,
    })),
  );
  const autoCheckout = useSettingsStore((s) => s.autoCheckout);
  const showDiscount = useSettingsStore((s) => s.showDiscount);
  const maxHeldOrders = useSettingsStore((s) => s.maxHeldOrders);
  const orderType = usePosStore((s) => s.orderType);
  const [discountOpen, setDiscountOpen] = useState(false);
  const [editing, setEditing] = useState<string | null>(null);
  const [messageFor, setMessageFor] = useState<string | null>(null);
  const messageLine = pos.orderItems.find((l) => l.cartId === messageFor);
  const products = useSettingsStore((s) => s.products);
  const withSupplements = useMemo(
    () => new Set(products.filter((p) => p.supplementIds.length > 0).map((p) => p.id)),
    [products],
  );
  const openExtra = useCallback(
    (cartId: string) => setSupplementsModalOpen(true, cartId),
    [setSupplementsModalOpen],
  );
  const [confirmClear, setConfirmClear] = useState(false);
  const sending = useKitchenSendStore((s) => s.sending);
  const justSent = useJustSent(sending);

  const { removeFromCart, removeAddonFromItem } = pos;
  const remove = useCallback(
    (cartId: string) => allowed("pos_remove_item") && removeFromCart(cartId),
    [allowed, removeFromCart],
  );
  const edit = useCallback(
    (cartId: string) => allowed("edit_line") && setEditing(cartId),
    [allowed],
  );
  const editedLine = pos.orderItems.find((l) => l.cartId === editing) ?? null;
  const pay = (quick: boolean) => allowed("pos_select_payment") && setPaymentModalOpen(true, quick);
  const openDiscount = () => allowed("pos_apply_discount") && setDiscountOpen(true);
  const sendToKitchen = () => allowed("pos_send_to_kitchen") && void handleSendToKitchen();
  const hold = () => {
    if (!allowed("pos_hold_order")) return;
    const max = maxHeldOrders || 50;
    if (heldOrdersCount(pos.pendingOrders, pos.liveOrderId) >= max)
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

  const empty = pos.orderItems.length === 0;
  const lines = [...pos.orderItems].reverse();
  const date = pos.currentOrderDate ? new Date(pos.currentOrderDate) : null;
  const time =
    date && !Number.isNaN(date.getTime())
      ? `${twoDigits(date.getHours())}:${twoDigits(date.getMinutes())}`
      : "--:--";
  const seen = liveCollaborators(pos.collaborators, Date.now());
  const live = pos.pendingOrders.find((o) => o.id === pos.liveOrderId);
  const mayPay = !locked("pos_select_payment");

  return (
    <aside data-testid="cart-panel" className="flex h-full flex-col gap-3 bg-card p-3">
      <div className="flex items-center justify-between md:hidden">
        <h2 className="font-semibold">{t("order_cart", "Order Cart")}</h2>
        <Button
          size="icon"
          variant="ghost"
          aria-label={t("common.close", "Close")}
          onClick={onClose}
        >
          <X className="size-4" aria-hidden="true" />
        </Button>
      </div>

      <div className="flex flex-col gap-1 rounded-lg bg-muted px-3 py-2 text-sm">
        <div className="flex justify-between">
          <span data-testid="cart-order-number">
            {`${t("order_label", "Order")}: ${pos.currentOrderNumber ?? t("new_order", "New Order")}`}
          </span>
          <span className="font-mono">{time}</span>
        </div>
        {pos.liveOrderId && (
          <div className="flex flex-wrap items-center gap-2 text-xs text-muted-foreground">
            {seen.length > 0 && (
              <span className="flex items-center gap-1">
                {t("collaborating", "Collaborating")}
                {seen.map((c) => (
                  <span
                    key={c.id}
                    title={c.name}
                    className="flex size-6 items-center justify-center rounded-full bg-brand text-[10px] font-semibold text-brand-foreground"
                  >
                    {initials(c.name)}
                  </span>
                ))}
              </span>
            )}
            <span>
              {`${t("last_updated_by", "Last updated by")}: ${updatedByName(live?.updatedBy) || t("system", "System")}`}
            </span>
          </div>
        )}
      </div>

      <div className="min-h-0 flex-1 overflow-y-auto">
        {empty ? (
          <p className="py-10 text-center text-sm text-muted-foreground">
            {t("cart_empty", "Cart is empty")}
          </p>
        ) : (
          <ul className="flex flex-col gap-2">
            {lines.map((line, index) => (
              <CartLineRow
                key={line.cartId}
                line={line}
                highlighted={index === 0}
                total={fmt(line.totalPrice)}
                serverBase={pb.baseURL}
                onRemove={remove}
                onRemoveAddon={removeAddonFromItem}
                takesSupplements={withSupplements.has(line.id)}
                onExtra={openExtra}
                onEdit={edit}
                onMessage={setMessageFor}
              />
            ))}
          </ul>
        )}
      </div>

      <div className="flex flex-col gap-2 border-t border-border pt-2 text-sm">
        {pos.cartDiscount > 0 && (
          <div className="flex justify-between" data-testid="cart-discount">
            <span>
              {t("discount", "Discount")}
              {pos.discountType === "%" && ` (${pos.cartDiscount}%)`}
            </span>
            <span>-{fmt(pos.manualDiscount)}</span>
          </div>
        )}
        {pos.appliedPromotions.map((promotion) => (
          <div
            key={promotion.promotionId}
            className="flex items-start justify-between gap-2 rounded-md bg-success-soft px-2 py-1"
          >
            <div className="flex flex-col">
              <span className="font-medium">{promotion.name}</span>
              {promotion.details && <span className="text-xs">{promotion.details}</span>}
            </div>
            <span>-{fmt(promotion.discountAmount)}</span>
            <button
              type="button"
              aria-label={t("remove_promotion", "Remove Promotion")}
              onClick={() => pos.removePromotion(promotion.promotionId)}
            >
              <X className="size-4" aria-hidden="true" />
            </button>
          </div>
        ))}
      </div>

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
      </div>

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
              <span className="text-xs font-normal">{`${t("total", "Total")}: ${fmt(pos.total)}`}</span>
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
            <span className="text-xs font-normal">{`${t("total", "Total")}: ${fmt(pos.total)}`}</span>
          </Button>
        )}
      </div>

      <MessageModal
        open={messageLine !== undefined}
        onOpenChange={(open) => !open && setMessageFor(null)}
        initialValue={messageLine?.note ?? ""}
        title={messageLine?.name}
        onSave={(note) => {
          if (messageLine && note !== (messageLine.note ?? ""))
            pos.updateItem(messageLine.cartId, { note });
        }}
      />
      <CartLineEditDialog
        isOpen={editedLine !== null && editedLine.isWeight !== true}
        onClose={() => setEditing(null)}
        item={editedLine?.isWeight ? null : editedLine}
        onSave={pos.updateItem}
        onRemove={remove}
      />
      <WeightInputModal
        isOpen={editedLine?.isWeight === true}
        onClose={() => setEditing(null)}
        product={editedLine?.isWeight ? editedLine : null}
        initialWeight={editedLine?.weight}
        supplementsTotal={addonSum(editedLine?.selectedAddons)}
        onConfirm={(weight, unitPrice) => {
          if (editedLine) pos.updateItem(editedLine.cartId, { weight, basePrice: unitPrice });
          setEditing(null);
        }}
      />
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
    </aside>
  );
}
