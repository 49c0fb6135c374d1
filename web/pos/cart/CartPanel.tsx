import { X } from "lucide-react";
import { memo, useCallback, useMemo, useState } from "react";
import { useShallow } from "zustand/react/shallow";
import { Num, OrderNumber, useCurrency } from "../../format";
import { useTranslation } from "../../i18n/translation";
import { pb } from "../../shell/pb";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { Button } from "../../ui";
import { CartActions } from "./CartActions";
import { CustomerDetails } from "./CartCustomer";
import { CartHeader } from "./CartHeader";
import { CouponBlock } from "../promotions/CouponBlock";
import { LoyaltyBlock } from "../loyalty/LoyaltyBlock";
import type { TillSlots } from "../core/tillSlotTypes";
import { CartLineEditDialog } from "./CartLineEditDialog";
import { CartLineRow } from "./CartLineRow";
import { addonSum } from "../orders/cartLines";
import { WeightInputModal } from "./WeightInputModal";
import { useTillGuard } from "../core/tillRights";
import { MessageModal } from "./MessageModal";
import { liveCollaborators, updatedByName } from "./cartPanel";
import { selectManualDiscount, usePosStore } from "../state/usePosStore";
import { useCatalogueStore } from "../../catalogue/useCatalogueStore";

export interface CartPanelProps {
  /** The panels plugged into the till; their header buttons show only when present. */
  slots: TillSlots;
  openHeldOrders(): void;
  openKioskOrders(): void;
  /** Opens the payment dialog, or pays at once with Fast Cash. */
  setPaymentModalOpen(open: boolean, quick: boolean): void;
  setSupplementsModalOpen(open: boolean, cartId: string | null): void;
  /** The drawer's close button below 768 px. */
  onClose(): void;
}

const initials = (name: string) => name.slice(0, 2).toUpperCase();
const twoDigits = (n: number) => String(n).padStart(2, "0");

/** The order's time as the header shows it, "--:--" before the order has one. */
function orderTime(at: Date | string | null): string {
  const date = at ? new Date(at) : null;
  return date && !Number.isNaN(date.getTime())
    ? `${twoDigits(date.getHours())}:${twoDigits(date.getMinutes())}`
    : "--:--";
}

interface CartLinesProps {
  onRemove(cartId: string): void;
  onExtra(cartId: string): void;
  onEdit(cartId: string): void;
  onMessage(cartId: string): void;
}

/**
 * The cart's lines, newest first. The only part of the panel that follows the lines, so a tap on a
 * product redraws this list (and in it the new row and the one it displaces) and not the panel.
 */
const CartLines = memo(function CartLines({
  onRemove,
  onExtra,
  onEdit,
  onMessage,
}: CartLinesProps) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const orderItems = usePosStore((s) => s.orderItems);
  const removeAddonFromItem = usePosStore((s) => s.removeAddonFromItem);
  const products = useCatalogueStore((s) => s.products);
  const withSupplements = useMemo(
    () => new Set(products.filter((p) => p.supplementIds.length > 0).map((p) => p.id)),
    [products],
  );
  if (orderItems.length === 0)
    return (
      <p className="py-10 text-center text-sm text-muted-foreground">
        {t("cart_empty", "Cart is empty")}
      </p>
    );
  const lines = [...orderItems].reverse();
  return (
    <ul className="flex flex-col gap-2">
      {lines.map((line) => (
        <CartLineRow
          key={line.cartId}
          line={line}
          total={fmt(line.totalPrice)}
          serverBase={pb.baseURL}
          onRemove={onRemove}
          onRemoveAddon={removeAddonFromItem}
          takesSupplements={withSupplements.has(line.id)}
          onExtra={onExtra}
          onEdit={onEdit}
          onMessage={onMessage}
        />
      ))}
    </ul>
  );
});

/** The line `cartId` points at: the same object until that line itself changes. */
const useLine = (cartId: string | null) =>
  usePosStore((s) => (cartId === null ? undefined : s.orderItems.find((l) => l.cartId === cartId)));

interface LineDialogsProps {
  /** The line in the line editor (or the weight entry, for a weighed line). */
  editing: string | null;
  /** The line whose kitchen message is open. */
  messageFor: string | null;
  setEditing(cartId: string | null): void;
  setMessageFor(cartId: string | null): void;
  onRemove(cartId: string): void;
}

/**
 * A line's editor, weight entry and kitchen message. Memoised: they follow the line they are
 * open on, so a change of the panel around them (an order's first line, its first save) leaves
 * the three closed dialogs as they were drawn.
 */
const LineDialogs = memo(function LineDialogs({
  editing,
  messageFor,
  setEditing,
  setMessageFor,
  onRemove,
}: LineDialogsProps) {
  const updateItem = usePosStore((s) => s.updateItem);
  const messageLine = useLine(messageFor);
  const editedLine = useLine(editing) ?? null;
  return (
    <>
      <MessageModal
        open={messageLine !== undefined}
        onOpenChange={(open) => !open && setMessageFor(null)}
        initialValue={messageLine?.note ?? ""}
        title={messageLine?.name}
        onSave={(note) => {
          if (messageLine && note !== (messageLine.note ?? ""))
            updateItem(messageLine.cartId, { note });
        }}
      />
      <CartLineEditDialog
        isOpen={editedLine !== null && editedLine.isWeight !== true}
        onClose={() => setEditing(null)}
        item={editedLine?.isWeight ? null : editedLine}
        onSave={updateItem}
        onRemove={onRemove}
      />
      <WeightInputModal
        isOpen={editedLine?.isWeight === true}
        onClose={() => setEditing(null)}
        product={editedLine?.isWeight ? editedLine : null}
        initialWeight={editedLine?.weight}
        supplementsTotal={addonSum(editedLine?.selectedAddons)}
        onConfirm={(weight, unitPrice) => {
          if (editedLine) updateItem(editedLine.cartId, { weight, basePrice: unitPrice });
          setEditing(null);
        }}
      />
    </>
  );
});

/**
 * The order being built: its lines, its deductions and the way to payment. Memoised: the page's
 * own changes (a category, the search) do not reach it.
 */
export const CartPanel = memo(function CartPanel({
  slots,
  openHeldOrders,
  openKioskOrders,
  setPaymentModalOpen,
  setSupplementsModalOpen,
  onClose,
}: CartPanelProps) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const { allowed } = useTillGuard();
  const pos = usePosStore(
    useShallow((s) => ({
      empty: s.orderItems.length === 0,
      currentOrderNumber: s.currentOrderNumber,
      // Its shown text, not the date: the date is set again by every line an unsaved order gets.
      time: orderTime(s.currentOrderDate),
      liveOrderId: s.liveOrderId,
      collaborators: s.liveOrderId ? s.activeCollaborators[s.liveOrderId] : undefined,
      // The name alone, so the echo of each save of the order does not redraw the panel.
      updatedBy: updatedByName(s.pendingOrders.find((o) => o.id === s.liveOrderId)?.updatedBy),
      appliedPromotions: s.appliedPromotions,
      cartDiscount: s.cartDiscount,
      discountType: s.discountType,
      manualDiscount: selectManualDiscount(s),
      removeFromCart: s.removeFromCart,
      removePromotion: s.removePromotion,
    })),
  );
  const [editing, setEditing] = useState<string | null>(null);
  const [messageFor, setMessageFor] = useState<string | null>(null);
  const promotionsEnabled = useSettingsStore((s) => s.promotionsEnabled);
  const openExtra = useCallback(
    (cartId: string) => setSupplementsModalOpen(true, cartId),
    [setSupplementsModalOpen],
  );

  const { removeFromCart } = pos;
  const remove = useCallback(
    (cartId: string) => allowed("pos_remove_item") && removeFromCart(cartId),
    [allowed, removeFromCart],
  );
  const edit = useCallback(
    (cartId: string) => allowed("edit_line") && setEditing(cartId),
    [allowed],
  );

  const { empty } = pos;
  const seen = liveCollaborators(pos.collaborators, Date.now());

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

      <CartHeader slots={slots} openHeldOrders={openHeldOrders} openKioskOrders={openKioskOrders} />
      <CustomerDetails />

      <div className="flex flex-col gap-1 rounded-lg bg-muted px-3 py-2 text-sm">
        <div className="flex justify-between">
          <span data-testid="cart-order-number">
            {t("order_label", "Order")}:{" "}
            {pos.currentOrderNumber ? (
              <OrderNumber value={pos.currentOrderNumber} />
            ) : (
              t("new_order", "New Order")
            )}
          </span>
          <Num className="font-mono">{pos.time}</Num>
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
              {`${t("last_updated_by", "Last updated by")}: ${pos.updatedBy || t("system", "System")}`}
            </span>
          </div>
        )}
      </div>

      <div className="min-h-0 flex-1 overflow-y-auto">
        <CartLines onRemove={remove} onExtra={openExtra} onEdit={edit} onMessage={setMessageFor} />
      </div>

      <div className="flex flex-col gap-2 border-t border-border pt-2 text-sm">
        {pos.cartDiscount > 0 && (
          <div className="flex justify-between" data-testid="cart-discount">
            <span>
              {t("discount", "Discount")}
              {pos.discountType === "%" && ` (${pos.cartDiscount}%)`}
            </span>
            <Num>-{fmt(pos.manualDiscount)}</Num>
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
            <Num>-{fmt(promotion.discountAmount)}</Num>
            <button
              type="button"
              aria-label={t("remove_promotion", "Remove Promotion")}
              onClick={() => pos.removePromotion(promotion.promotionId)}
            >
              <X className="size-4" aria-hidden="true" />
            </button>
          </div>
        ))}
        {promotionsEnabled && !empty && <CouponBlock />}
        {!empty && <LoyaltyBlock />}
      </div>

      <CartActions
        setPaymentModalOpen={setPaymentModalOpen}
        DeliveryActions={slots.DeliveryActions}
      />
      <LineDialogs
        editing={editing}
        messageFor={messageFor}
        setEditing={setEditing}
        setMessageFor={setMessageFor}
        onRemove={remove}
      />
    </aside>
  );
});
