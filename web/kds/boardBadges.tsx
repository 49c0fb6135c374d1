// Badges the kitchen display and the pickup board share.
import type { Translate } from "../shell/i18n";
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
