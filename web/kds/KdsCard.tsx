import { memo, useLayoutEffect, useMemo, useRef } from "react";
import { AlertTriangle, Check, Clock, Flame, Play, Printer } from "lucide-react";
import { GuestBadge } from "../orders/GuestBadge";
import { isGuestOrder } from "../pos/state/guestContact";
import type { Order } from "../pos/orders/orderTypes";
import { useTranslation } from "../i18n/translation";
import { Badge, Button, cn } from "../ui";
import type { KitchenDispatch } from "./kitchenDispatch";
import {
  addonNames,
  elapsedText,
  fadingAt,
  mayFade,
  orderTypeKey,
  paymentLabel,
  quantityText,
  sentAt,
  shownLines,
  urgencyAt,
  variantName,
  type Urgency,
} from "./kdsBoard";
import { CardNumber, PagerBadge, PaymentBadge, SourceBadge } from "./boardBadges";
import { clockNow, subscribeClock, useClock } from "./boardClock";
import { useHighlighted, type Highlights } from "./highlights";

export type CardAction = "start" | "ready";

export interface KdsCardProps {
  card: KitchenDispatch;
  order: Order | undefined;
  station: string;
  /** The board's highlights; the card reads its own, so lighting one card redraws only it. */
  highlights: Highlights;
  reprinting: boolean;
  showQueue: boolean;
  /** Start in the New column, Ready in the Preparing column. */
  action: CardAction;
  /** Handlers shared by every card, so that a card redraws only when its own data changes. */
  onClear: (card: KitchenDispatch) => void;
  onReprint: (card: KitchenDispatch) => void;
  onAction: (card: KitchenDispatch, action: CardAction) => void;
}

const URGENCY_BORDER = {
  normal: "border-white/10",
  amber: "border-amber-500",
  red: "border-red-500",
};

/**
 * The waiting time, the only thing on a card that changes every second. Its text is written
 * straight into its own box at each tick: drawing 300 of these through React each second costs
 * more than a frame, and nothing else on the card depends on the text.
 */
function Elapsed({ sent, urgency }: { sent: number; urgency: Urgency }) {
  const box = useRef<HTMLSpanElement>(null);
  useLayoutEffect(() => {
    const show = () => {
      const text = elapsedText(sent, clockNow());
      if (box.current && box.current.textContent !== text) box.current.textContent = text;
    };
    show();
    return subscribeClock(show);
  }, [sent]);
  const icon = useMemo(() => {
    const Icon = urgency === "red" ? Flame : urgency === "amber" ? AlertTriangle : Clock;
    return <Icon className="size-4" aria-hidden />;
  }, [urgency]);
  return (
    <span
      className={cn(
        "flex items-center gap-1 font-mono text-base",
        urgency === "amber" && "text-amber-400",
        urgency === "red" && "text-red-400",
      )}
    >
      {icon}
      {/* A box of its own size, and not a flex item: Chromium then lays out only this box for
          the new text each second, and not the whole board. */}
      <span className="h-6 w-[6ch]">
        <span ref={box} className="block size-full [contain:strict]" />
      </span>
    </span>
  );
}

export const KdsCard = memo(function KdsCard(props: KdsCardProps) {
  const { card, order, station } = props;
  const highlighted = useHighlighted(props.highlights, card.id);
  const { t } = useTranslation();
  const sent = sentAt(card);
  const urgency = useClock((now) => urgencyAt(sent, now));
  const type = order?.orderType || card.orderType;
  const isDelivery = type === "delivery";
  const bottomName =
    isDelivery && order?.livreurName
      ? order.livreurName
      : card.waiterName || t("kds.walk_in", "Walk-in");

  return (
    <article
      data-card-id={card.id}
      onClick={() => props.onClear(card)}
      className={cn(
        // Off screen, a card's new time each second costs no layout until it is scrolled to.
        "flex flex-col gap-2 rounded-xl border-2 bg-slate-900 p-3 text-slate-100 [contain-intrinsic-size:auto_16rem] [content-visibility:auto]",
        highlighted ? "animate-pulse border-green-500" : URGENCY_BORDER[urgency],
      )}
    >
      <div className="flex flex-wrap items-center gap-1.5">
        <CardNumber className="text-lg font-bold" card={card} order={order} />
        {type && <span className="text-sm text-slate-300">{t(orderTypeKey(type), type)}</span>}
        <SourceBadge source={card.source} />
        <PaymentBadge label={paymentLabel(order)} t={t} />
        {order?.pagerStatus === "assigned" && <PagerBadge number={order.pagerNumber} t={t} />}
        {highlighted && <Badge variant="success">{t("kds.new_badge", "NEW")}</Badge>}
        {card.printedOffline && (
          <Badge variant="warning" data-testid="card-printed-offline">
            {t("kds.late.badge", "Printed during the outage")}
          </Badge>
        )}
      </div>
      <div className="flex items-center justify-between">
        <Elapsed sent={sent} urgency={urgency} />
        {props.showQueue && order?.queueNumber && (
          <span className="rounded-lg bg-white px-3 py-1 text-2xl font-black text-slate-900">
            {order.queueNumber}
          </span>
        )}
      </div>
      <CardBody card={card} order={order} station={station} />
      <div className="mt-auto flex items-center justify-between gap-2 border-t border-white/10 pt-2">
        <span className="truncate text-xs text-slate-400">{bottomName}</span>
        <div className="flex gap-1.5">
          <Button
            size="icon"
            variant="ghost"
            title={t("kds.reprint", "Reprint Kitchen Ticket")}
            aria-label={t("kds.reprint", "Reprint Kitchen Ticket")}
            loading={props.reprinting}
            onClick={(e) => {
              e.stopPropagation();
              props.onReprint(card);
            }}
          >
            <Printer aria-hidden />
          </Button>
          <Button
            size="sm"
            variant={props.action === "start" ? "default" : "secondary"}
            onClick={(e) => {
              e.stopPropagation();
              props.onAction(card, props.action);
            }}
          >
            {props.action === "start" ? <Play aria-hidden /> : <Check aria-hidden />}
            {props.action === "start" ? t("kds.start", "Start") : t("kds.ready", "Ready")}
          </Button>
        </div>
      </div>
    </article>
  );
});

/** Everything below the elapsed time; redrawn by the clock only while a removed line fades. */
const CardBody = memo(function CardBody({
  card,
  order,
  station,
}: {
  card: KitchenDispatch;
  order: Order | undefined;
  station: string;
}) {
  const { t } = useTranslation();
  // Most cards have no removed line: the tick then never asks them.
  const fadeNow = useClock((now) => fadingAt(card, now), Object.is, mayFade(card));
  const isDelivery = (order?.orderType || card.orderType) === "delivery";
  const phone = order?.customerPhone || order?.customer?.phone;
  const address = order
    ? [order.deliveryAddress, order.deliveryZone, order.deliveryCity].filter(Boolean).join(", ")
    : "";
  return (
    <>
      <div className="flex flex-wrap gap-1.5 text-xs">
        {card.tableName && (
          <Badge variant="secondary">
            {t("kds.table", "Table")} {card.tableName}
          </Badge>
        )}
        {card.customerName && (
          <Badge variant="secondary">
            {t("kds.customer_short", "Cust")} {card.customerName}
          </Badge>
        )}
        {isDelivery && order && isGuestOrder(order as Parameters<typeof isGuestOrder>[0]) && (
          <GuestBadge />
        )}
        {isDelivery && phone && <Badge variant="secondary">{phone}</Badge>}
        {isDelivery && address && <Badge variant="secondary">{address}</Badge>}
        {(order?.guests ?? 0) > 0 && (
          <Badge variant="secondary">
            {t("kds.guests", "{{count}} Guests", { count: order!.guests })}
          </Badge>
        )}
      </div>
      <ul className="flex flex-col gap-1">
        {shownLines(card, station, fadeNow).map(({ line, opacity }, i) => (
          <li key={`${line.cartId ?? ""}-${i}`} style={{ opacity }} className="text-sm">
            <div className={cn("flex items-baseline gap-1.5", line.removed && "line-through")}>
              <span className="font-bold">{quantityText(line)}</span>
              <span>{line.name}</span>
              {line.stationLabel && (
                <Badge variant="outline" className="text-slate-300">
                  {line.stationLabel}
                </Badge>
              )}
              {line.removed && <Badge variant="destructive">{t("kds.removed", "REMOVED")}</Badge>}
            </div>
            {variantName(line) && (
              <div className="ps-4 text-xs text-slate-300">
                {t("kds.variant", "Variant")}: {variantName(line)}
              </div>
            )}
            {addonNames(line).length > 0 && (
              <div className="ps-4 text-xs text-slate-300">+ {addonNames(line).join(", ")}</div>
            )}
            {(line.note || line.notes) && (
              <div className="ps-4 text-xs italic text-amber-300">{line.note || line.notes}</div>
            )}
          </li>
        ))}
      </ul>
      {(order?.note || card.note) && (
        <div className="rounded-md bg-amber-500/10 p-2 text-xs text-amber-200">
          <div className="font-semibold">{t("kds.order_note", "Order Note")}</div>
          {order?.note || card.note}
        </div>
      )}
    </>
  );
});
