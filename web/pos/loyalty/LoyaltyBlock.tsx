import { X } from "lucide-react";
import { useState } from "react";
import { useShallow } from "zustand/react/shallow";
import { useCustomerStore } from "../../customers/useCustomerStore";
import { useCurrency } from "../../format";
import { useTranslation } from "../../i18n/translation";
import { toast } from "../../shell/providers/toast";
import { Button, FormMessage, Input } from "../../ui";
import { loyaltyApi, loyaltyErrorCode } from "../state/loyaltyApi";
import { loyaltyView, redeemRefusal } from "./tillLoyalty";
import { useTillGuard } from "../core/tillRights";
import { useLoyaltyStore } from "./useLoyaltyStore";
import { selectDiscountAmount, selectSubtotal, usePosStore } from "../state/usePosStore";

const ERROR_TEXTS: Record<string, string> = {
  insufficient_points: "Not enough available points",
  below_min: "Below the minimum redemption",
  above_max: "Above the per-order maximum",
  above_due: "More than the amount due",
  payment_not_eligible: "This payment method can't redeem points",
  products_not_eligible: "No redeemable items on this order",
  reservation_conflict: "Another terminal is holding these points",
  invalid_pin: "Invalid security PIN",
};

/** Points of the attached customer: what is available, what this order earns, a redemption. */
export function LoyaltyBlock() {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const { check } = useTillGuard();
  const settings = useLoyaltyStore((s) => s.settings);
  const pos = usePosStore(
    useShallow((s) => ({
      customer: s.selectedCustomer,
      liveOrderId: s.liveOrderId,
      redeemPoints: s.loyaltyRedeemPoints,
      redeemValue: s.loyaltyRedeemValue,
      // Only with a customer, for whom alone the block shows: else a new line wakes it for nothing.
      base: s.selectedCustomer ? selectSubtotal(s) - selectDiscountAmount(s) : 0,
      apply: s.applyLoyaltyRedemption,
      clear: s.clearLoyaltyRedemption,
    })),
  );
  const points = useCustomerStore(
    (s) =>
      s.customers.find((c) => c.id === pos.customer?.id)?.loyaltyPoints ??
      (Number(pos.customer?.loyaltyPoints) || 0),
  );
  const [input, setInput] = useState("");
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);
  if (!settings?.enabled || !pos.customer) return null;
  const view = loyaltyView({
    points,
    redeemPoints: pos.redeemPoints,
    base: pos.base,
    earnRate: settings.earnRate,
    minRedeemPoints: settings.minRedeemPoints,
  });

  const redeem = async () => {
    const refusal = redeemRefusal(pos.customer?.id, pos.liveOrderId, input);
    if (refusal === "no_order") return setError(t("loyalty.no_order", "Add an item first"));
    if (refusal === "invalid_points") return setError(t("loyalty.invalid_points", "Enter points"));
    setBusy(true);
    try {
      const held = await loyaltyApi.authorizeRedeem(
        pos.customer!.id,
        pos.liveOrderId!,
        Math.floor(Number(input)),
      );
      pos.apply(held.points, held.value);
      setInput("");
      toast({
        title: t("loyalty.redeem_applied", "Points applied"),
        description: `${held.points} pts · ${fmt(held.value)}`,
      });
    } catch (failure) {
      const code = loyaltyErrorCode(failure);
      setError(
        code in ERROR_TEXTS
          ? t(`loyalty.err_${code}`, ERROR_TEXTS[code])
          : t("loyalty.redeem_failed", "Could not redeem"),
      );
    } finally {
      setBusy(false);
    }
  };

  return (
    <div
      className="flex flex-col gap-1 rounded-md border border-border px-2 py-1"
      data-testid="loyalty-block"
    >
      <div className="text-xs">
        <span className="font-semibold">{t("loyalty.title", "Loyalty")}</span>{" "}
        {`${view.available} ${t("loyalty.pts", "pts")} · +${view.earn} ${t("loyalty.earn", "earn")}`}
      </div>
      {pos.redeemValue > 0 ? (
        <div
          className="flex items-center justify-between rounded bg-success-soft px-2"
          data-testid="loyalty-chip"
        >
          <span>{`-${pos.redeemPoints} ${t("loyalty.pts", "pts")} (${fmt(pos.redeemValue)})`}</span>
          <button
            type="button"
            aria-label={t("loyalty.remove", "Remove")}
            onClick={() => pos.clear()}
          >
            <X className="size-4" aria-hidden="true" />
          </button>
        </div>
      ) : (
        check("loyalty.redeem") &&
        view.canRedeem && (
          <div className="flex gap-2">
            <Input
              size="sm"
              inputMode="numeric"
              data-testid="loyalty-input"
              placeholder={`${t("loyalty.redeem_ph", "Points to redeem")} (max ${view.available})`}
              value={input}
              onChange={(e) => {
                setInput(e.target.value);
                setError("");
              }}
              onKeyDown={(e) => e.key === "Enter" && void redeem()}
            />
            <Button size="sm" variant="outline" loading={busy} onClick={() => void redeem()}>
              {t("loyalty.redeem", "Redeem")}
            </Button>
          </div>
        )
      )}
      {error && <FormMessage tone="error">{error}</FormMessage>}
    </div>
  );
}
