import { Clock, Globe, Smartphone, type LucideIcon } from "lucide-react";
import { memo } from "react";
import { useShallow } from "zustand/react/shallow";
import { linkAnswered, useNow } from "../../shell/cloud/linkAge";
import { useCloudStore } from "../../shell/cloud/useCloudStore";
import { useTranslation } from "../../i18n/translation";
import { Button, Tooltip, cn } from "../../ui";
import { CustomerButton } from "./CartCustomer";
import { heldBadgeCount } from "../held/heldOrders";
import type { TillSlots } from "../core/tillSlotTypes";
import { usePosStore } from "../state/usePosStore";

function Counted({
  icon: Icon,
  label,
  count,
  onClick,
  disabled,
  testId,
  dot,
}: {
  icon: LucideIcon;
  label: string;
  count: number;
  onClick(): void;
  disabled?: boolean;
  testId: string;
  dot?: "on" | "off";
}) {
  return (
    <Tooltip content={label}>
      <span>
        <Button
          size="icon"
          variant="outline"
          className="relative"
          aria-label={label}
          data-testid={testId}
          disabled={disabled}
          onClick={onClick}
        >
          <Icon className="size-4" aria-hidden="true" />
          {dot && (
            <span
              className={cn(
                "absolute bottom-1 end-1 size-2 rounded-full",
                dot === "on" ? "bg-success" : "bg-muted-foreground",
              )}
            />
          )}
          {count > 0 && (
            <span className="absolute -end-1.5 -top-1.5 min-w-5 rounded-full bg-destructive px-1 text-[10px] font-bold text-destructive-foreground">
              {count}
            </span>
          )}
        </Button>
      </span>
    </Tooltip>
  );
}

export interface CartHeaderProps {
  slots: TillSlots;
  openHeldOrders(): void;
  openKioskOrders(): void;
}

/**
 * Who the order is for, and the doors to held, kiosk and online orders that are plugged in.
 * Memoised: an order's first line redraws the panel around it, not this row and its dialogs.
 */
export const CartHeader = memo(function CartHeader({
  slots,
  openHeldOrders,
  openKioskOrders,
}: CartHeaderProps) {
  const { t } = useTranslation();
  const pos = usePosStore(
    useShallow((s) => ({
      held: heldBadgeCount(s.pendingOrders, s.liveOrderId),
      kiosk: s.kioskOrders.filter((o) => o.status === "pending").length,
      cloud: s.cloudOrders.filter((o) => o.status === "pending").length,
      delivery: s.orderType === "delivery",
    })),
  );
  const cloud = useCloudStore(
    useShallow((s) => ({
      enabled: s.enabled,
      connected: s.connected,
      lastHeartbeat: s.lastHeartbeat,
      reservations: s.pendingReservations,
      open: s.setOnlineOrdersModalOpen,
    })),
  );
  const now = useNow();
  const onlineLabel =
    t("online_orders", "Online Orders") +
    (cloud.reservations > 0 ? ` · ${cloud.reservations} reservation(s)` : "");
  return (
    <div className="flex items-center gap-2">
      <CustomerButton />
      {slots.HeldOrdersDialog && (
        <Counted
          icon={Clock}
          testId="cart-held-orders"
          label={
            pos.delivery
              ? t(
                  "held_orders_not_allowed_delivery",
                  "Accessing held orders is not allowed during delivery flow.",
                )
              : t("held_orders", "Held Orders")
          }
          count={pos.held}
          disabled={pos.delivery}
          onClick={openHeldOrders}
        />
      )}
      {slots.KioskOrdersDialog && (
        <Counted
          icon={Smartphone}
          testId="cart-kiosk-orders"
          label={t("kiosk_orders", "Kiosk Orders")}
          count={pos.kiosk}
          onClick={openKioskOrders}
        />
      )}
      {slots.OnlineOrdersDialog && cloud.enabled && (
        <Counted
          icon={Globe}
          testId="cart-online-orders"
          label={onlineLabel}
          count={pos.cloud + cloud.reservations}
          dot={linkAnswered(cloud.connected, cloud.lastHeartbeat, now) ? "on" : "off"}
          onClick={() => cloud.open(true)}
        />
      )}
    </div>
  );
});
