import type { ReactNode } from "react";
import { useCurrency } from "../../format/currency";
import { useTranslation } from "../../i18n/translation";
import { Button, Card, CardContent, Select } from "../../ui";
import type { TillRegister } from "./retailSalesApi";
import { shortcutText, TILL_SHORTCUTS, type TillAction } from "./tillShortcuts";
import { useRetailTillStore, useTillTotals, type TillTax } from "./useRetailTillStore";

const FOOTER_KEYS: TillAction[] = [
  "set_qty",
  "void_line",
  "price_override",
  "cart_discount",
  "pay",
  "clear",
];

// The figures follow every scan; they are apart so that a scan redraws them and not the panel.
function TotalsCard({ tax }: { tax: TillTax }) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const totals = useTillTotals(tax);
  const row = (label: string, value: string) => (
    <div className="flex justify-between gap-2">
      <span className="text-muted-foreground">{label}</span>
      <span>{value}</span>
    </div>
  );
  return (
    <Card>
      <CardContent className="flex flex-col gap-1 pt-4">
        {row(t("erp.pos.subtotal", "Subtotal"), fmt(totals.subtotal))}
        {totals.discountTotal > 0 &&
          row(t("erp.pos.discount", "Discount"), `-${fmt(totals.discountTotal)}`)}
        {totals.tax > 0 && row(t("erp.pos.tax", "Tax"), fmt(totals.tax))}
        <div className="flex justify-between gap-2 text-lg font-semibold">
          <span>{t("erp.pos.total", "Total")}</span>
          <span data-testid="till-total">{fmt(totals.grandTotal)}</span>
        </div>
      </CardContent>
    </Card>
  );
}

function PayButton({ tax, disabled, onPay }: { tax: TillTax; disabled: boolean; onPay(): void }) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const { grandTotal } = useTillTotals(tax);
  const checkingOut = useRetailTillStore((s) => s.isCheckingOut);
  return (
    <Button
      size="lg"
      disabled={disabled || checkingOut}
      loading={checkingOut}
      onClick={onPay}
      data-testid="till-pay"
    >
      {t("erp.pos.pay", "Pay")} · {fmt(grandTotal)}
    </Button>
  );
}

/** The register, the totals, the basket's buttons and the keys' legend. */
export function TillSidePanel(props: {
  registers: TillRegister[];
  registerId: string;
  onRegister(id: string): void;
  tax: TillTax;
  canSell: boolean;
  canHold: boolean;
  onHold(): void;
  onResume(): void;
  onDiscount(): void;
  onClear(): void;
  onPay(): void;
  children?: ReactNode;
}) {
  const { t } = useTranslation();
  const empty = useRetailTillStore((s) => s.lines.length === 0);
  return (
    <aside className="flex w-full flex-col gap-3 lg:w-80">
      {props.children}
      <Select
        value={props.registerId || undefined}
        onValueChange={props.onRegister}
        options={props.registers.map((r) => ({ value: r.id, label: r.name }))}
        placeholder={t("erp.pos.register", "Register")}
        aria-label={t("erp.pos.register", "Register")}
      />
      <TotalsCard tax={props.tax} />
      <div className="grid grid-cols-2 gap-2">
        <Button
          variant="outline"
          disabled={empty || !props.canHold}
          onClick={props.onHold}
          data-testid="till-hold"
        >
          {t("erp.pos.sc.suspend", "Hold")}
        </Button>
        <Button
          variant="outline"
          disabled={!props.canHold}
          onClick={props.onResume}
          data-testid="till-resume"
        >
          {t("erp.pos.sc.resume", "Resume")}
        </Button>
        <Button variant="outline" disabled={empty} onClick={props.onDiscount}>
          {t("erp.pos.discount", "Discount")}
        </Button>
        <Button variant="outline" disabled={empty} onClick={props.onClear}>
          {t("erp.pos.clear", "Clear")}
        </Button>
      </div>
      <PayButton
        tax={props.tax}
        disabled={empty || !props.registerId || !props.canSell}
        onPay={props.onPay}
      />
      <ul className="mt-auto grid grid-cols-2 gap-1 text-xs text-muted-foreground">
        {TILL_SHORTCUTS.filter((s) => FOOTER_KEYS.includes(s.action)).map((s) => (
          <li key={`${s.action}-${s.key}`}>
            <kbd className="rounded border border-border px-1 font-mono">{shortcutText(s)}</kbd>{" "}
            {t(`erp.pos.sc.${s.action}`, s.label)}
          </li>
        ))}
      </ul>
    </aside>
  );
}
