import { X } from "lucide-react";
import { useTranslation } from "../../i18n/translation";
import { useCurrency } from "../../format";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { Button, Callout, Select, cn } from "../../ui";
import { methodMeta } from "../orders/orderConstants";
import type { PaymentFigures, PaymentRegister, Tender } from "./paymentMath";

export interface PaymentSummaryProps {
  total: number;
  /** The VAT inside `total`. */
  tax: number;
  tip: number;
  showTips: boolean;
  figures: PaymentFigures;
  tenders: readonly Tender[];
  onRemoveTender(index: number): void;
  registers: readonly PaymentRegister[];
  registerId: string;
  onRegisterChange(id: string): void;
  registerLocked: boolean;
  submitting: boolean;
  /** The customer's balance, or null without a customer. */
  customerBalance: number | null;
}

export function RegisterSelect(
  props: Pick<
    PaymentSummaryProps,
    "registers" | "registerId" | "onRegisterChange" | "registerLocked" | "submitting"
  >,
) {
  const { t } = useTranslation();
  return (
    <Select
      aria-label={t("payment_destination")}
      value={props.registerId || undefined}
      onValueChange={props.onRegisterChange}
      placeholder={t("select_register")}
      disabled={props.registerLocked || props.submitting}
      options={props.registers.map((r) => ({ value: r.id, label: r.name }))}
    />
  );
}

/** The dialog's summary column: destination, figures and the tenders taken so far. */
export function PaymentSummary(props: PaymentSummaryProps) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const { figures } = props;
  const invoice = useSettingsStore((s) => s.invoiceSettings);
  const rate = Number(invoice?.taxRate) || 0;
  const vatLabel = `${invoice?.taxName || t("figures.vat", "VAT")}${rate > 0 ? ` ${rate}%` : ""}`;
  const row = (label: string, value: string, className?: string) => (
    <div className={cn("flex items-center justify-between gap-2", className)}>
      <span className="text-muted-foreground">{label}</span>
      <span className="tabular-nums">{value}</span>
    </div>
  );
  return (
    <div className="flex flex-col gap-3">
      <div className="flex flex-col gap-1">
        <span className="text-sm font-medium">{t("payment_destination")}</span>
        <RegisterSelect {...props} />
      </div>
      {row(t("subtotal"), fmt(Math.round((props.total - props.tax) * 100) / 100))}
      {props.tax > 0 ? row(vatLabel, fmt(props.tax)) : null}
      {props.showTips ? row(t("tip"), `+${fmt(props.tip)}`) : null}
      {row(t("total"), fmt(figures.due), "text-lg font-semibold")}
      {props.customerBalance !== null
        ? row(
            t("customer_balance"),
            fmt(props.customerBalance),
            props.customerBalance > 0 ? "text-destructive" : undefined,
          )
        : null}
      <div className="flex flex-col gap-2">
        <span className="text-sm font-medium">{t("paid_items")}</span>
        {props.tenders.length === 0 ? (
          <span className="text-sm text-muted-foreground">{t("no_payments_yet")}</span>
        ) : (
          <ul className="flex flex-col gap-1" aria-label={t("paid_items")}>
            {props.tenders.map((tender, index) => {
              const meta = methodMeta(tender.method);
              const Icon = meta?.icon;
              return (
                <li
                  key={`${tender.method}-${index}`}
                  className="flex items-center gap-2 rounded-md border border-border px-2 py-1"
                >
                  {Icon ? <Icon className="size-4" aria-hidden="true" /> : null}
                  <span className="flex-1">{tender.method}</span>
                  <span className="tabular-nums">{fmt(tender.amount)}</span>
                  <Button
                    variant="ghost"
                    size="icon"
                    aria-label={t("common.remove", "Remove")}
                    disabled={props.submitting}
                    onClick={() => props.onRemoveTender(index)}
                  >
                    <X className="size-4" aria-hidden="true" />
                  </Button>
                </li>
              );
            })}
          </ul>
        )}
      </div>
      {props.customerBalance === null ? (
        <Callout tone={figures.remaining < 0.01 ? "success" : "neutral"}>
          {figures.remaining < 0.01
            ? row(t("paid"), fmt(figures.tendered))
            : row(t("balance"), fmt(figures.remaining))}
          {figures.change > 0 ? row(t("change"), fmt(figures.change), "font-semibold") : null}
        </Callout>
      ) : null}
    </div>
  );
}
