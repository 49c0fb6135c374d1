import { useEffect, useState } from "react";
import { ordersApi } from "../pos/orders/ordersApi";
import type { Order } from "../pos/orders/orderTypes";
import { Num, useCurrency } from "../format";
import { useFormatters } from "../format/formatters";
import { useTranslation } from "../i18n/translation";
import { Skeleton } from "../ui";
import { owedOf } from "./owed";
import { quickViewLine } from "./quickViewLines";

/** The expanded row of the desk: the order's lines, payment and timeline, read once. */
export function QuickView({ orderId }: { orderId: string }) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const { formatDate, formatTime } = useFormatters();
  const [order, setOrder] = useState<Order | null | "failed">(null);

  useEffect(() => {
    let live = true;
    ordersApi.getById(orderId).then(
      (o) => live && setOrder(o),
      () => live && setOrder("failed"),
    );
    return () => {
      live = false;
    };
  }, [orderId]);

  if (order === null)
    return (
      <div className="grid gap-2 p-3">
        <Skeleton className="h-4 w-1/2" />
        <Skeleton className="h-4 w-1/3" />
      </div>
    );
  if (order === "failed") return <div className="p-3">—</div>;
  const when = (v: unknown) => (v ? `${formatDate(v)} ${formatTime(v)}` : "—");
  const balance = owedOf(order);
  return (
    <div className="grid gap-4 p-3 text-sm md:grid-cols-3" data-testid="quick-view">
      <div>
        <div className="mb-1 font-semibold">
          {t("orders.dash.items", "Items")} ({order.items.length})
        </div>
        {order.items.map(quickViewLine).map((line, i) => (
          <div key={i} className="flex justify-between gap-2" data-testid="quick-view-line">
            <div className="min-w-0">
              <div>
                {line.quantity}× {line.name}
                {line.weight && <span className="text-muted-foreground"> · {line.weight}</span>}
              </div>
              {line.variant && (
                <div className="text-xs text-muted-foreground">
                  {t("orders.dash.variant", "Variant")}: {line.variant.name}
                  {line.variant.price > 0 && ` (+${fmt(line.variant.price)})`}
                </div>
              )}
              {line.addons.map((addon, j) => (
                <div key={j} className="text-xs text-muted-foreground">
                  +{addon.count > 1 && ` ${addon.count}×`} {addon.name}
                  {addon.price > 0 && ` (${fmt(addon.price)})`}
                </div>
              ))}
              {line.note && <div className="text-xs italic text-muted-foreground">{line.note}</div>}
            </div>
            <Num>{fmt(line.amount)}</Num>
          </div>
        ))}
      </div>
      <div>
        <div className="mb-1 font-semibold">{t("orders.dash.payment", "Payment")}</div>
        <div className="flex justify-between">
          <span>{t("orders.table.total", "Total")}</span>
          <Num>{fmt(order.total)}</Num>
        </div>
        <div className="flex justify-between">
          <span>{t("orders.dash.paid", "Paid")}</span>
          <Num>{fmt(order.amountPaid ?? 0)}</Num>
        </div>
        <div className="flex justify-between">
          <span>{t("orders.dash.balance", "Balance")}</span>
          <Num className={balance > 0 ? "text-destructive" : "text-success"}>{fmt(balance)}</Num>
        </div>
        {order.paymentMethod && <div className="text-muted-foreground">{order.paymentMethod}</div>}
      </div>
      <div>
        <div className="mb-1 font-semibold">{t("orders.dash.timeline", "Timeline")}</div>
        <div>
          {t("orders.dash.placed", "Placed")}: {when(order.timestamp)}
        </div>
        {order.completedAt && (
          <div>
            {t("orders.dash.completed_at", "Completed")}: {when(order.completedAt)}
          </div>
        )}
        {order.waiterName && (
          <div>
            {t("orders.view.waiter_label", "Waiter")}: {order.waiterName}
          </div>
        )}
        {order.cancelNote && (
          <div className="text-destructive">
            {t("status.cancelled", "Cancelled")}: {order.cancelNote}
          </div>
        )}
        {order.note && (
          <div className="mt-2">
            <div className="font-semibold">{t("orders.dash.customer_msg", "Customer message")}</div>
            <div>{order.note}</div>
          </div>
        )}
      </div>
    </div>
  );
}
