import { Eye, MessageCircle, Printer, Repeat, X } from "lucide-react";
import type { ReactNode } from "react";
import { GuestBadge } from "../orders/GuestBadge";
import { resolveOrderCustomer, type ContactCustomer } from "../pos/state/guestContact";
import type { Order, OrderInput } from "../pos/orders/orderTypes";
import { useCurrency } from "../format";
import { formatTimeIn } from "../format/formatters";
import { useTranslation, type Translate } from "../i18n/translation";
import { Badge, Button, Card, CardContent, Spinner } from "../ui";
import { primaryAction } from "./deliveryBoard";
import { OrderNumber } from "../format/bidi";

export interface OrderActions {
  view(o: Order): void;
  print(o: Order): void;
  transfer(o: Order): void;
  whatsapp(o: Order): void;
  primary(o: Order): void;
  cancel(o: Order): void;
  printing: string | null;
  whatsappOn: boolean;
}

/** A status word in the language, else the word itself. */
export function statusText(t: Translate, status: string): string {
  return t(`status.${status}`, status);
}

export function PrimaryButton({ order, actions }: { order: Order; actions: OrderActions }) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const action = primaryAction(order);
  if (!action) return null;
  const label =
    action === "assign"
      ? t("livreurs.orders.assign_driver", "Assign Driver")
      : action === "out_for_delivery"
        ? t("livreurs.orders.out_for_delivery", "Out for Delivery")
        : `${t("livreurs.orders.complete_button", "Complete")} • ${fmt(order.total)}`;
  return (
    <Button size="sm" onClick={() => actions.primary(order)} data-testid="delivery-primary">
      {label}
    </Button>
  );
}

function ActionIcons({ order, actions }: { order: Order; actions: OrderActions }) {
  const { t } = useTranslation();
  const icon = (label: string, run: () => void, child: ReactNode) => (
    <Button variant="ghost" size="icon" title={label} aria-label={label} onClick={run}>
      {child}
    </Button>
  );
  return (
    <div className="flex">
      {icon(
        t("livreurs.orders.view_details", "View Details"),
        () => actions.view(order),
        <Eye aria-hidden="true" />,
      )}
      {icon(
        t("livreurs.orders.print_receipt", "Print Receipt"),
        () => actions.print(order),
        actions.printing === order.id ? <Spinner size="sm" /> : <Printer aria-hidden="true" />,
      )}
      {icon(
        t("livreurs.orders.transfer_button", "Transfer Driver"),
        () => actions.transfer(order),
        <Repeat aria-hidden="true" />,
      )}
      {actions.whatsappOn &&
        order.livreurPhone &&
        icon("WhatsApp", () => actions.whatsapp(order), <MessageCircle aria-hidden="true" />)}
    </div>
  );
}

/** The primary action and the cancel button of an order still in delivery. */
function LiveActions({ order, actions }: { order: Order; actions: OrderActions }) {
  const { t } = useTranslation();
  return (
    <>
      <PrimaryButton order={order} actions={actions} />
      <Button
        size="sm"
        variant="outline"
        onClick={() => actions.cancel(order)}
        aria-label={t("common.cancel", "Cancel")}
      >
        <X aria-hidden="true" />
      </Button>
    </>
  );
}

/** A delivery as a card or as a table row: the order, the customers it names, its buttons. */
interface DeliveryRowProps {
  order: Order;
  customers: readonly ContactCustomer[];
  actions: OrderActions;
}

export function DeliveryCard({ order, customers, actions }: DeliveryRowProps) {
  const { t, language } = useTranslation();
  const { fmt } = useCurrency();
  const who = resolveOrderCustomer(order as OrderInput, customers);
  const cancelled = order.status === "cancelled";
  const closed = cancelled || order.status === "completed";
  const place = who.address ? [who.address, who.zone, who.city].filter(Boolean).join(", ") : "";
  return (
    <Card data-testid="delivery-card" className={cancelled ? "opacity-70" : undefined}>
      <CardContent className="flex flex-col gap-2 pt-4">
        <div className="flex items-center justify-between gap-2">
          <OrderNumber className="font-semibold" value={order.orderNumber} />
          {cancelled ? (
            <Badge variant="destructive">{statusText(t, "cancelled").toUpperCase()}</Badge>
          ) : (
            order.status === "out_for_delivery" && (
              <Badge variant="brand">
                {t("livreurs.orders.out_for_delivery", "Out for Delivery")}
              </Badge>
            )
          )}
        </div>
        <div className="text-sm">
          <div className="flex items-center gap-2 font-medium">
            {who.name || order.customerName}
            {who.kind === "guest" && <GuestBadge />}
          </div>
          <div className="text-muted-foreground">{who.phone || t("common.unknown", "Unknown")}</div>
          {place && <div className="text-muted-foreground">{place}</div>}
        </div>
        {closed && (
          <Badge variant="secondary">
            {t("livreurs.orders.total_label", "Total")}: {fmt(order.total)}
          </Badge>
        )}
        <ActionIcons order={order} actions={actions} />
        <div className="flex justify-between text-sm">
          <span>
            {t("livreurs.orders.driver_label", "Driver")}:{" "}
            {order.livreurName || t("livreurs.drivers.unassigned", "Unassigned")}
          </span>
          <span className="text-muted-foreground">
            {t("livreurs.orders.time_label", "Time")} {formatTimeIn(language, order.timestamp)}
          </span>
        </div>
        {cancelled && order.cancelNote && <p className="text-sm italic">“{order.cancelNote}”</p>}
        {!closed && (
          <div className="flex gap-2">
            <LiveActions order={order} actions={actions} />
          </div>
        )}
        {cancelled && (
          <p className="text-sm text-destructive">
            {t("livreurs.orders.cancelled_badge", "Order Cancelled")}
          </p>
        )}
      </CardContent>
    </Card>
  );
}

export function DeliveryTableRow({ order, customers, actions }: DeliveryRowProps) {
  const { t, language } = useTranslation();
  const who = resolveOrderCustomer(order as OrderInput, customers);
  const closed = order.status === "cancelled" || order.status === "completed";
  return (
    <tr className="border-b border-border" data-testid="delivery-row">
      <td className="p-2 font-medium">
        <OrderNumber value={order.orderNumber} />
      </td>
      <td className="p-2">{who.name || order.customerName}</td>
      <td className="p-2">
        {order.livreurName ? (
          <span>
            <span className="me-1 font-semibold">{order.livreurName[0]?.toUpperCase()}</span>
            {order.livreurName}
          </span>
        ) : (
          <span className="text-warning">{t("livreurs.drivers.unassigned", "Unassigned")}</span>
        )}
      </td>
      <td className="p-2">{formatTimeIn(language, order.timestamp)}</td>
      <td className="p-2">
        {statusText(t, order.status === "cancelled" ? "cancelled" : order.status)}
      </td>
      <td className="flex items-center gap-1 p-2">
        <ActionIcons order={order} actions={actions} />
        {!closed && <LiveActions order={order} actions={actions} />}
      </td>
    </tr>
  );
}
