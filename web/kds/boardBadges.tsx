// Badges the kitchen display and the pickup board share.
import { cardOrderNumber, isOfflineReference } from "../pos/orders/orderNumbers";
import { OrderNumber } from "../format/bidi";
import type { Translate } from "../i18n/translation";
import { Badge, cn, type BadgeVariant } from "../ui";
import type { PaymentLabel } from "./kdsBoard";

const SOURCE_WORDS: Record<string, string> = { KIOSK: "KIOSK", ONLINE: "ONLINE", POS: "POS" };
// Solid fills with white text: the pill reads the same on the kitchen's dark cards and on the
// pickup board's light ones, whatever the theme.
const SOURCE_FILL: Record<string, string> = {
  KIOSK: "bg-orange-600",
  ONLINE: "bg-sky-700",
  POS: "bg-slate-600",
};

/** `always` shows "POS" for any other source (the pickup board); the kitchen shows none. */
export function SourceBadge({ source, always = false }: { source?: string; always?: boolean }) {
  const word = SOURCE_WORDS[(source ?? "").toUpperCase()] ?? (always ? "POS" : undefined);
  return word ? (
    <Badge
      variant="outline"
      data-source={word}
      className={cn("border-transparent text-white", SOURCE_FILL[word])}
    >
      {word}
    </Badge>
  ) : null;
}

const PAYMENT_VARIANT: Record<PaymentLabel, BadgeVariant> = {
  PAID: "success",
  PARTIAL: "warning",
  CREDIT: "destructive",
  UNPAID: "destructive",
};

/** Without `t` the label stays English. */
export function PaymentBadge({ label, t }: { label: PaymentLabel; t?: Translate }) {
  const text = t ? t(`kds.pay.${label.toLowerCase()}`, label) : label;
  return <Badge variant={PAYMENT_VARIANT[label]}>{text}</Badge>;
}

export function PagerBadge({ number, t }: { number: string; t: Translate }) {
  return (
    <Badge variant="brand">
      {t("pager_short", "PGR")} #{number}
    </Badge>
  );
}

/**
 * A card's order as the kitchen reads it: its number of the day, and beside it the offline
 * reference its ticket printed with, so the tray and the ticket are matched.
 */
export function CardNumber({
  card,
  order,
  className,
}: {
  card: { orderId?: string; orderNumber?: string };
  order?: { orderNumber?: string; offlineRef?: string } | null;
  className?: string;
}) {
  const { number, reference } = cardOrderNumber(card, order);
  return (
    <>
      {isOfflineReference(number) ? (
        <bdi dir="ltr" className={className}>
          {number}
        </bdi>
      ) : (
        <OrderNumber className={className} value={number} />
      )}
      {reference && (
        <Badge variant="outline" data-testid="card-offline-ref">
          <bdi dir="ltr">{reference}</bdi>
        </Badge>
      )}
    </>
  );
}
