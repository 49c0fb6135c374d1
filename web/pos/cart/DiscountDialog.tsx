import { useShallow } from "zustand/react/shallow";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { Num, useCurrency } from "../../format";
import { useTranslation } from "../../i18n/translation";
import {
  Button,
  Dialog,
  DialogContent,
  DialogFooter,
  DialogHeader,
  DialogTitle,
  Input,
} from "../../ui";
import { discountAboveWhole, discountPreview, typedDiscount } from "./discountPreview";
import { selectSubtotal, usePosStore } from "../state/usePosStore";

export interface DiscountDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
}

/** The cart's manual discount; the type switches at once, the amount only on Apply. */
export function DiscountDialog({ open, onOpenChange }: DiscountDialogProps) {
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent size="sm" data-testid="discount-dialog" aria-describedby={undefined}>
        <DiscountForm onOpenChange={onOpenChange} />
      </DialogContent>
    </Dialog>
  );
}

/** The dialog's inside, mounted only while it is open: closed, a new cart line wakes nothing. */
function DiscountForm({ onOpenChange }: Pick<DiscountDialogProps, "onOpenChange">) {
  const { t } = useTranslation();
  const { fmt, symbol } = useCurrency();
  const invoice = useSettingsStore((s) => s.invoiceSettings);
  const cart = usePosStore(
    useShallow((s) => ({
      subtotal: selectSubtotal(s),
      discountType: s.discountType,
      discountValue: s.discountValue,
      appliedPromotions: s.appliedPromotions,
      loyaltyRedeemValue: s.loyaltyRedeemValue,
      setDiscountType: s.setDiscountType,
      setDiscountValue: s.setDiscountValue,
      setCartDiscount: s.setCartDiscount,
    })),
  );
  const rate = Number(invoice?.taxRate) || 0;
  const taxOn = invoice?.showTax === true && rate > 0;
  const preview = discountPreview(cart, cart.discountValue, invoice ?? {});
  const percent = cart.discountType === "%";
  const aboveWhole = discountAboveWhole(cart.discountType, cart.discountValue);
  const typeButton = (type: "%" | "$", label: string) => (
    <Button
      variant={cart.discountType === type ? "default" : "outline"}
      aria-pressed={cart.discountType === type}
      onClick={() => cart.setDiscountType(type)}
    >
      {label}
    </Button>
  );
  const row = (label: string, value: string, strong = false) => (
    <div className={strong ? "flex justify-between font-semibold" : "flex justify-between"}>
      <span>{label}</span>
      <Num>{value}</Num>
    </div>
  );
  return (
    <>
      <DialogHeader>
        <DialogTitle>{t("discount", "Discount")}</DialogTitle>
      </DialogHeader>
      <div className="grid grid-cols-2 gap-2">
        {typeButton("%", `${t("percentage", "Percentage")} (%)`)}
        {typeButton("$", `${t("fixed_amount", "Fixed Amount")} (${symbol})`)}
      </div>
      <Input
        autoFocus
        inputMode="decimal"
        data-testid="discount-value"
        placeholder={
          percent ? t("enter_percentage", "Enter percentage") : t("enter_amount", "Enter amount")
        }
        value={cart.discountValue}
        onFocus={(e) => e.currentTarget.select()}
        aria-invalid={aboveWhole || undefined}
        onChange={(e) => cart.setDiscountValue(e.target.value)}
      />
      {aboveWhole && (
        <p className="text-sm text-destructive" data-testid="discount-problem">
          {t("discount_above_whole", "A percentage discount cannot be above 100 %.")}
        </p>
      )}
      <div className="flex flex-col gap-1 rounded-lg bg-muted p-3 text-sm">
        {row(t("subtotal", "Subtotal"), fmt(preview.subtotal))}
        {row(t("discount", "Discount"), `-${fmt(preview.manualDiscount)}`)}
        {taxOn ? (
          row(`${invoice?.taxName || t("discount_tax_label", "Tax")} (${rate}%)`, fmt(preview.tax))
        ) : (
          <p className="text-muted-foreground">
            {t("discount_tax_disabled", "Taxes are disabled for this business.")}
          </p>
        )}
        {row(t("new_total", "New Total"), fmt(preview.total), true)}
        {taxOn && (
          <p className="text-xs text-muted-foreground">
            {t(
              "discount_tax_hint",
              "Discounts reduce the taxable subtotal. After applying a discount, taxes are recalculated automatically based on the discounted amount.",
            )}
          </p>
        )}
      </div>
      <DialogFooter>
        <Button variant="outline" onClick={() => onOpenChange(false)}>
          {t("cancel", "Cancel")}
        </Button>
        <Button
          data-testid="discount-apply"
          disabled={aboveWhole}
          onClick={() => {
            cart.setCartDiscount(typedDiscount(cart.discountValue));
            onOpenChange(false);
          }}
        >
          {t("apply_discount", "Apply Discount")}
        </Button>
      </DialogFooter>
    </>
  );
}
