import { format } from "date-fns";
import { ArrowLeftCircle, BellRing, PackageCheck } from "lucide-react";
import { PagerBadge, PaymentBadge, SourceBadge } from "../kds/boardBadges";
import { addonNames, orderTypeKey, paymentLabel, quantityText, variantName } from "../kds/kdsBoard";
import { getDisplayOrderNumber } from "../pos/orders/orderNumbers";
import { receivedLines } from "./pickupBoard";
import type { Order } from "../pos/orders/orderTypes";
import { useTranslation } from "../i18n/translation";
import { Button } from "../ui";
import { OrderNumber } from "../format/bidi";

export type PickupAction = "call" | "back" | "handoff";

export interface PickupCardProps {
  order: Order;
  showQueue: boolean;
  running: (action: PickupAction) => boolean;
  onAction: (action: PickupAction) => void;
}

export function PickupCard({ order, showQueue, running, onAction }: PickupCardProps) {
  const { t } = useTranslation();
  const called = order.queueCalledAt ? format(order.queueCalledAt, "HH:mm") : "N/A";
  return (
    <article
      data-order-id={order.id}
      className="flex flex-col gap-3 rounded-xl border bg-card p-4 text-card-foreground shadow-sm"
    >
      <div className="flex items-start justify-between gap-2">
        <div className="flex flex-col gap-1">
          <div className="flex flex-wrap items-center gap-1.5">
            <OrderNumber className="text-lg font-bold" value={getDisplayOrderNumber(order)} />
            <span className="text-sm text-muted-foreground">
              {t(orderTypeKey(order.orderType), order.orderType)}
            </span>
            <SourceBadge source={order.sourceType} always />
            <PaymentBadge label={paymentLabel(order)} />
          </div>
          {order.customerName && <span className="text-sm">{order.customerName}</span>}
          <div className="flex flex-wrap items-center gap-1.5 text-xs text-muted-foreground">
            {order.pagerStatus === "assigned" && <PagerBadge number={order.pagerNumber} t={t} />}
            <span>
              Called: {called}
              {order.callCount > 0 && ` · Called ${order.callCount}×`}
            </span>
          </div>
        </div>
        {showQueue && order.queueNumber && (
          <span className="rounded-lg bg-primary px-3 py-1 text-3xl font-black text-primary-foreground">
            {order.queueNumber}
          </span>
        )}
      </div>
      <ul className="flex flex-col gap-1 text-sm">
        {receivedLines(order.items as unknown as Record<string, unknown>[]).map((line, i) => {
          const dispatchLine = line as Parameters<typeof variantName>[0];
          return (
            <li key={String(line.cartId ?? i)}>
              <span className="font-semibold">{quantityText(dispatchLine)}</span>{" "}
              {String(line.name ?? "")}
              {variantName(dispatchLine) && (
                <span className="text-muted-foreground"> ({variantName(dispatchLine)})</span>
              )}
              {addonNames(dispatchLine).length > 0 && (
                <div className="ps-4 text-xs text-muted-foreground">
                  {addonNames(dispatchLine)
                    .map((n) => `+ ${n}`)
                    .join("  ")}
                </div>
              )}
              {Boolean(line.note || line.notes) && (
                <div className="ps-4 text-xs italic">{String(line.note || line.notes)}</div>
              )}
            </li>
          );
        })}
      </ul>
      <div className="mt-auto grid grid-cols-3 gap-2">
        <Button
          size="sm"
          variant="outline"
          loading={running("call")}
          onClick={() => onAction("call")}
        >
          <BellRing aria-hidden />
          Call Again
        </Button>
        <Button
          size="sm"
          variant="outline"
          loading={running("back")}
          onClick={() => onAction("back")}
        >
          <ArrowLeftCircle aria-hidden />
          To Preparing
        </Button>
        <Button size="sm" loading={running("handoff")} onClick={() => onAction("handoff")}>
          <PackageCheck aria-hidden />
          Handoff
        </Button>
      </div>
    </article>
  );
}
