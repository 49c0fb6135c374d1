import { Gift } from "lucide-react";
import { useState } from "react";
import { loyaltyApi, loyaltyErrorCode } from "../../pos/state/loyaltyApi";
import { useTranslation } from "../../i18n/translation";
import { toast } from "../../shell/providers/toast";
import { Button, Field, Input, Popover, PopoverContent, PopoverTrigger } from "../../ui";

/** Whole points, 0 when the text is no number. */
export const pointsOf = (text: string) => {
  const n = Math.round(Number(text));
  return Number.isFinite(n) ? n : 0;
};

export function PointsPanel({
  customerId,
  customerName,
  onDone,
}: {
  customerId: string;
  customerName: string;
  onDone: () => void;
}) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const [points, setPoints] = useState("");
  const [reason, setReason] = useState("");
  const [pin, setPin] = useState("");
  const apply = async () => {
    const delta = pointsOf(points);
    if (delta === 0) {
      toast({ title: t("loyalty.invalid_points", "Enter points"), variant: "destructive" });
      return;
    }
    try {
      await loyaltyApi.adjust(
        customerId,
        delta,
        reason.trim() || "manual_adjust",
        pin || undefined,
      );
      toast({ title: t("loyalty.adjust_ok", "Balance adjusted") });
      setPoints("");
      setReason("");
      setPin("");
      setOpen(false);
      onDone();
    } catch (error) {
      // A known refusal code has its own text; an empty fallback tells an unknown one apart.
      const known = t(`loyalty.err_${loyaltyErrorCode(error)}`, "");
      toast({
        title: known || t("loyalty.adjust_failed", "Adjustment failed"),
        variant: "destructive",
      });
    }
  };
  return (
    <Popover open={open} onOpenChange={setOpen}>
      <PopoverTrigger asChild>
        <Button variant="outline" data-testid="points-adjust">
          <Gift className="size-4" aria-hidden="true" /> {t("loyalty.adjust", "Adjust")}
        </Button>
      </PopoverTrigger>
      <PopoverContent className="flex w-80 flex-col gap-3">
        <div className="font-semibold">{t("loyalty.adjust_title", "Adjust Points")}</div>
        <p className="text-sm text-muted-foreground">
          {customerName} —{" "}
          {t(
            "loyalty.adjust_hint",
            "Use a negative value to deduct. Large deltas require your PIN.",
          )}
        </p>
        <Field label={t("loyalty.points", "Points (+/-)")}>
          <Input
            name="points"
            inputMode="numeric"
            value={points}
            onChange={(e) => setPoints(e.target.value)}
          />
        </Field>
        <Field label={t("loyalty.reason", "Reason")}>
          <Input name="points-reason" value={reason} onChange={(e) => setReason(e.target.value)} />
        </Field>
        <Field label={t("loyalty.pin_optional", "Security PIN (if required)")}>
          <Input
            type="password"
            name="points-pin"
            value={pin}
            onChange={(e) => setPin(e.target.value)}
          />
        </Field>
        <div className="flex justify-end gap-2">
          <Button variant="outline" onClick={() => setOpen(false)}>
            {t("common.cancel", "Cancel")}
          </Button>
          <Button onClick={apply}>{t("loyalty.apply", "Apply")}</Button>
        </div>
      </PopoverContent>
    </Popover>
  );
}
