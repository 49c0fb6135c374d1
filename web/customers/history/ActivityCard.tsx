import {
  ArrowDownRight,
  ArrowUpRight,
  Clock,
  CreditCard,
  Gift,
  Receipt,
  RotateCcw,
  Smartphone,
  Wallet,
} from "lucide-react";
import { useEffect, useState } from "react";
import type { LoyaltyTransaction } from "../../pos/state/loyaltyApi";
import { owedOf } from "../../orders/owed";
import { ordersApi } from "../../pos/orders/ordersApi";
import type { Order, OrderListRow } from "../../pos/orders/orderTypes";
import type { Payment } from "../../pos/payment/paymentsApi";
import { useCurrency, useFormatters } from "../../format";
import { useTranslation } from "../../i18n/translation";
import { orderTypeKey } from "../../kds/kdsBoard";
import { Badge, Button, Card, Skeleton, cn } from "../../ui";
import type { ActivityItem } from "./activityFeed";
import { OrderNumber } from "../../format/bidi";

export const LOYALTY_TYPES: Record<
  string,
  { key: string; label: string; colour: string; icon: typeof Gift }
> = {
  earn: { key: "loyalty.type_earn", label: "Earned", colour: "text-green-600", icon: ArrowUpRight },
  redeem: {
    key: "loyalty.type_redeem",
    label: "Redeemed",
    colour: "text-blue-600",
    icon: ArrowDownRight,
  },
  expire: { key: "loyalty.type_expire", label: "Expired", colour: "text-amber-600", icon: Clock },
  refund_adjust: {
    key: "loyalty.type_reversal",
    label: "Adjustment",
    colour: "text-slate-500",
    icon: RotateCcw,
  },
  manual_adjust: {
    key: "loyalty.type_manual",
    label: "Manual Adjustment",
    colour: "text-purple-600",
    icon: Gift,
  },
};
export const loyaltyLook = (type: string) => LOYALTY_TYPES[type] ?? LOYALTY_TYPES.manual_adjust;

// Full orders fetched once per page visit.
const fullOrders = new Map<string, Promise<Order>>();

export interface CardActions {
  onViewOrder: (orderId: string) => void;
  onPrintOrder: (row: OrderListRow) => void;
  onEditPayment: (p: Payment) => void;
  onDeletePayment: (p: Payment) => void;
  onPrintPayment: (p: Payment) => void;
  onPrintLoyalty: (l: LoyaltyTransaction) => void;
  registerName: (id: string) => string;
}

function Detail({ label, value }: { label: string; value: string }) {
  return (
    <div className="flex justify-between gap-3 text-sm">
      <span className="text-muted-foreground">{label}</span>
      <span>{value}</span>
    </div>
  );
}

export function ActivityCard({
  item,
  open,
  onToggle,
  actions,
}: {
  item: ActivityItem;
  open: boolean;
  onToggle: () => void;
  actions: CardActions;
}) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const { formatDate, formatTime } = useFormatters();
  const when = `${formatDate(item.date)} · ${formatTime(item.date)}`;
  let head;
  let body = null;
  if (item.kind === "order") {
    const o = item.raw as OrderListRow;
    const status =
      o.paymentStatus === "paid" ? "Paid" : o.paymentStatus === "partial" ? "Partial" : "Unpaid";
    head = (
      <>
        <Receipt className="size-5 shrink-0" aria-hidden="true" />
        <div className="min-w-0 flex-1">
          <div className="font-medium">
            <OrderNumber value={o.orderNumber} />{" "}
            <span className="text-xs text-muted-foreground">
              {t(orderTypeKey(o.orderType), o.orderType)}
            </span>
          </div>
          <div className="text-xs text-muted-foreground">{when}</div>
        </div>
        <span
          dir="ltr"
          className={cn(o.status === "cancelled" && "text-muted-foreground line-through")}
        >
          {fmt(o.total)}
        </span>
        <Badge
          variant={status === "Paid" ? "success" : status === "Partial" ? "warning" : "destructive"}
        >
          {t(`financial.filters.${status.toLowerCase()}`, status)}
        </Badge>
      </>
    );
    if (open) body = <OrderDetails row={o} actions={actions} />;
  } else if (item.kind === "payment") {
    const p = item.raw as Payment;
    const Icon = p.method === "card" ? CreditCard : p.method === "ewallet" ? Smartphone : Wallet;
    head = (
      <>
        <Icon className="size-5 shrink-0" aria-hidden="true" />
        <div className="min-w-0 flex-1">
          <div className="font-medium">{t(`common.${p.method}`, p.method)}</div>
          <div className="truncate text-xs text-muted-foreground">
            {p.notes ||
              (p.orderId
                ? `#…${p.orderId.slice(-5)}`
                : t("financial.activity.standalone_payment", "Standalone payment"))}
          </div>
        </div>
        <span dir="ltr" className="text-green-700">
          +{fmt(p.amount)}
        </span>
        <Badge variant="secondary">{p.status || "completed"}</Badge>
      </>
    );
    if (open)
      body = (
        <div className="flex flex-col gap-1">
          <Detail
            label={t("financial.filters.method", "Method")}
            value={t(`common.${p.method}`, p.method)}
          />
          <Detail
            label={t("financial.activity.register", "Register")}
            value={actions.registerName(p.reference) || p.reference || "—"}
          />
          {p.orderId ? (
            <Detail
              label={t("financial.activity.linked_order", "Order")}
              value={`#…${p.orderId.slice(-5)}`}
            />
          ) : null}
          <Detail
            label={t("financial.summary.last_transaction", "Last Transaction")}
            value={when}
          />
          {p.notes ? (
            <Detail label={t("financial.activity.notes", "Notes")} value={p.notes} />
          ) : null}
          <div className="flex gap-2 pt-2">
            <Button
              size="sm"
              variant="outline"
              onClick={() => actions.onEditPayment(p)}
              data-testid="payment-edit"
            >
              {t("financial.dialog.edit", "Edit")}
            </Button>
            <Button size="sm" variant="destructive" onClick={() => actions.onDeletePayment(p)}>
              {t("financial.dialog.delete", "Delete")}
            </Button>
            <Button size="sm" variant="outline" onClick={() => actions.onPrintPayment(p)}>
              {t("common.print", "Print")}
            </Button>
          </div>
        </div>
      );
  } else {
    const l = item.raw as LoyaltyTransaction;
    const look = loyaltyLook(l.type);
    const Icon = look.icon;
    head = (
      <>
        <Icon className={cn("size-5 shrink-0", look.colour)} aria-hidden="true" />
        <div className="min-w-0 flex-1">
          <div className="font-medium">{t(look.key, look.label)}</div>
          <div className="truncate text-xs text-muted-foreground">
            {[l.reason, when].filter(Boolean).join(" · ")}
          </div>
        </div>
        <span dir="ltr">{l.points >= 0 ? `+${l.points}` : l.points}</span>
      </>
    );
    if (open)
      body = (
        <div className="flex flex-col gap-1">
          <Detail label={t("financial.activity.reason", "Reason")} value={l.reason || "—"} />
          <Detail
            label={t("financial.activity.balance_after", "Balance after")}
            value={String(l.balanceAfter)}
          />
          {l.userName ? <Detail label="User" value={l.userName} /> : null}
          <Detail label={t("financial.filters.method", "Method")} value={l.sourceType} />
          <div className="flex gap-2 pt-2">
            {l.orderId ? (
              <Button size="sm" variant="outline" onClick={() => actions.onViewOrder(l.orderId)}>
                {t("financial.activity.view_order", "View full order")}
              </Button>
            ) : null}
            <Button size="sm" variant="outline" onClick={() => actions.onPrintLoyalty(l)}>
              {t("common.print", "Print")}
            </Button>
          </div>
        </div>
      );
  }
  return (
    <Card className="p-3" data-testid={`activity-${item.kind}`}>
      <button
        type="button"
        className="flex w-full items-center gap-3 text-start"
        onClick={onToggle}
        aria-expanded={open}
      >
        {head}
      </button>
      {body ? <div className="mt-3 border-t pt-3">{body}</div> : null}
    </Card>
  );
}

function OrderDetails({ row, actions }: { row: OrderListRow; actions: CardActions }) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const [order, setOrder] = useState<Order | null>(null);
  useEffect(() => {
    let live = true;
    if (!fullOrders.has(row.id)) fullOrders.set(row.id, ordersApi.getById(row.id));
    fullOrders.get(row.id)!.then(
      (o) => live && setOrder(o),
      () => fullOrders.delete(row.id),
    );
    return () => {
      live = false;
    };
  }, [row.id]);
  if (!order) return <Skeleton className="h-20 w-full" />;
  return (
    <div className="flex flex-col gap-1">
      <Detail
        label={t("financial.activity.items", "Items")}
        value={String(order.items?.length ?? 0)}
      />
      <Detail label={t("financial.stats_row.total", "Total")} value={fmt(row.total)} />
      <Detail
        label={t("financial.summary.current_balance", "Current Balance")}
        value={fmt(owedOf(order))}
      />
      <Detail label={t("financial.filters.method", "Method")} value={row.paymentMethod || "—"} />
      {row.waiterName ? <Detail label="Cashier" value={row.waiterName} /> : null}
      {row.tableName ? <Detail label="Table" value={row.tableName} /> : null}
      {order.note ? (
        <Detail label={t("financial.activity.notes", "Notes")} value={order.note} />
      ) : null}
      <div className="flex gap-2 pt-2">
        <Button size="sm" variant="outline" onClick={() => actions.onViewOrder(row.id)}>
          {t("financial.activity.view_order", "View full order")}
        </Button>
        <Button size="sm" variant="outline" onClick={() => actions.onPrintOrder(row)}>
          {t("common.print", "Print")}
        </Button>
      </div>
    </div>
  );
}
