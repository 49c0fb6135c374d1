import { useEffect, useState } from "react";
import { useCurrency } from "../../format";
import { useTranslation } from "../../i18n/translation";
import { Button, FormDialog, Keypad, Label } from "../../ui";
import { pressWeightKey, weightOf, type WeightEntry } from "./weightEntry";

export interface WeighedProduct {
  name: string;
  price?: number;
  basePrice?: number;
  weightUnit?: string;
}

export interface WeightInputModalProps {
  isOpen: boolean;
  onClose(): void;
  onConfirm(weight: number, unitPrice: number): void;
  /** A product, or a cart line being weighed again. */
  product: WeighedProduct | null;
  initialWeight?: number;
  supplementsTotal?: number;
}

/** The weight of an item sold by weight, typed on the pad; its price per unit is fixed here. */
export function WeightInputModal(props: WeightInputModalProps) {
  const { isOpen, onClose, onConfirm, product, initialWeight, supplementsTotal = 0 } = props;
  const { t } = useTranslation();
  const { fmt: money } = useCurrency();
  const [entry, setEntry] = useState<WeightEntry>({ text: "", fresh: true });

  useEffect(() => {
    if (isOpen) setEntry({ text: initialWeight ? String(initialWeight) : "", fresh: true });
  }, [isOpen, initialWeight]);

  if (!product) return null;
  const unitPrice = Number(product.basePrice ?? product.price ?? 0) || 0;
  const unit = product.weightUnit || "kg";
  const weight = weightOf(entry.text);

  return (
    <FormDialog
      open={isOpen}
      onOpenChange={(open) => !open && onClose()}
      size="sm"
      data-testid="weight-modal"
      title={t("weight.title", "Enter Weight")}
      footer={
        <>
          <Button variant="outline" onClick={onClose}>
            {t("common.cancel", "Cancel")}
          </Button>
          <Button disabled={weight <= 0} onClick={() => onConfirm(weight, unitPrice)}>
            {t("weight.confirm", "Confirm Weight")}
          </Button>
        </>
      }
    >
      <div className="flex flex-col gap-3">
        <div className="flex flex-col gap-1">
          <Label>{t("weight.weight_label", "Weight")}</Label>
          <div
            dir="ltr"
            data-testid="weight-value"
            className="rounded-lg border border-primary px-3 py-2 text-end text-2xl font-semibold tabular-nums"
          >
            {`${entry.text || "0"} ${unit}`}
          </div>
        </div>
        <div className="flex justify-between text-sm">
          <span>{t("weight.unit_price", "Price per KG/Unit")}</span>
          <span>{money(unitPrice)}</span>
        </div>
        <Keypad value={entry.text} onKey={(key) => setEntry((e) => pressWeightKey(e, key))} />
        {supplementsTotal > 0 && (
          <div className="flex justify-between text-sm">
            <span>{t("supplements.title", "Supplements")}</span>
            <span>{`+ ${money(supplementsTotal)}`}</span>
          </div>
        )}
        <div className="flex justify-between font-semibold">
          <span>{t("weight.calculated", "Calculated Price")}</span>
          <span data-testid="weight-price">{money(weight * unitPrice + supplementsTotal)}</span>
        </div>
      </div>
    </FormDialog>
  );
}
