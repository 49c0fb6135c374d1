import { Printer } from "lucide-react";
import { memo } from "react";
import { GuestBadge } from "../../orders/GuestBadge";
import { Num, useCurrency, useFormatters } from "../../format";
import { useTranslation } from "../../i18n/translation";
import { orderTypeKey } from "../../kds/kdsBoard";
import { Badge, Button, Spinner, Tooltip } from "../../ui";
import { isGuestOrder } from "../state/guestContact";
import { heldPagerOf, statusBadgeOf } from "./heldOrders";
import type { Order } from "../orders/orderTypes";
import { computeHeldOrderTotal } from "../state/usePosStore";

export interface HeldOrderRowProps {
  order: Order;
  emptyTab: boolean;
  /** The order being printed; every print button waits while one runs. */
  printing: string | null;
  onPrint(order: Order): void;
  onDelete(order: Order): void;
  onPayNow(order: Order): void;
  onRestore(order: Order): void;
}

/** One held order: who and what it is, its total, and what can be done with it. */
export const HeldOrderRow = memo(function HeldOrderRow({
  order,
  emptyTab,
  printing,
  onPrint,
  onDelete,
  onPayNow,
  onRestore,
}: HeldOrderRowProps) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const { formatTime } = useFormatters();
  const pager = heldPagerOf(order);
  const [statusKey, statusText] = statusBadgeOf(order.status);
  const lines = order.items.length;
  const customer =
    (order.customer as { name?: string } | null)?.name ||
    [order.customerName, order.customerPhone].filter(Boolean).join(" · ");
  const address = [order.deliveryAddress, order.deliveryZone, order.deliveryCity]
    .filter(Boolean)
    .join(", ");
  return (
    <div
      className="flex gap-3 rounded-lg border border-border p-3"
      data-testid="held-order-row"
      data-order-id={order.id}
    >
      <div className="flex min-w-0 flex-1 flex-col gap-1 text-sm">
        <div className="flex flex-wrap items-center gap-1">
          <span className="font-semibold">
            {order.orderNumber || t("order_label", "Order")}
            {order.tableName && ` — ${t("table", "Table")} ${order.tableName}`}
          </span>
          {pager && (
            <Tooltip content={`${t("pager_title", "Guest Pager")} #${pager}`}>
              <Badge variant="brand">{`${t("pager_short", "PGR")} #${pager}`}</Badge>
            </Tooltip>
          )}
          <Badge variant="outline">{t(orderTypeKey(order.orderType), order.orderType)}</Badge>
          <Badge variant="secondary">{t(statusKey, statusText)}</Badge>
        </div>
        <div className="flex flex-wrap items-center gap-x-3 gap-y-1 text-muted-foreground">
          {customer && <span>{customer}</span>}
          {isGuestOrder({ ...order }) && <GuestBadge />}
          {order.waiterName && <span>{`${t("waiter", "Waiter")}: ${order.waiterName}`}</span>}
          {order.livreurName && <span>{`${t("driver", "Driver")}: ${order.livreurName}`}</span>}
        </div>
        <div className="text-xs text-muted-foreground">
          {`${formatTime(order.timestamp)} · ${
            lines === 1
              ? t("items_count", "{{count}} item", { count: lines })
              : t("items_count_plural", "{{count}} items", { count: lines })
          }`}
        </div>
        {address && (
          <div className="truncate text-xs text-muted-foreground">
            {address}
            {order.deliveryNotes && ` — ${order.deliveryNotes}`}
          </div>
        )}
      </div>
      <div className="flex shrink-0 flex-col items-end gap-2">
        <Num className="font-semibold" data-testid="held-order-total">
          {fmt(computeHeldOrderTotal(order))}
        </Num>
        {order.discount > 0 && (
          <span className="text-xs text-success">
            <Num>{`-${fmt(order.discount)}`}</Num> {t("disc_short", "disc.")}
          </span>
        )}
        <div className="flex gap-1">
          {lines > 0 && (
            <Button
              size="icon"
              variant="outline"
              aria-label={t("print", "Print")}
              disabled={printing !== null}
              onClick={() => onPrint(order)}
            >
              {printing === order.id ? (
                <Spinner size="sm" />
              ) : (
                <Printer className="size-4" aria-hidden="true" />
              )}
            </Button>
          )}
          {emptyTab ? (
            <Button
              size="sm"
              variant="destructive"
              onClick={() => onDelete(order)}
              data-testid="held-delete-free"
            >
              {t("delete_and_free", "Delete & Free")}
            </Button>
          ) : (
            lines > 0 && (
              <Button size="sm" variant="secondary" onClick={() => onPayNow(order)}>
                {t("pay_now", "Pay Now")}
              </Button>
            )
          )}
          <Button size="sm" onClick={() => onRestore(order)} data-testid="held-restore">
            {t("restore", "Restore")}
          </Button>
        </div>
      </div>
    </div>
  );
});
