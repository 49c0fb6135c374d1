import { X } from "lucide-react";
import { useEffect, useState } from "react";
import { useShallow } from "zustand/react/shallow";
import { useTranslation } from "../../i18n/translation";
import { toast } from "../../shell/providers/toast";
import { Button, FormMessage, Input } from "../../ui";
import { usePosStore } from "../state/usePosStore";

// applyCoupon re-evaluates the promotions on its own schedule; this gives it that time.
const COUPON_CHECK_MS = 100;

/** The coupon code of the cart: an input while none applies, else a chip that removes it. */
export function CouponBlock() {
  const { t } = useTranslation();
  const { code, coupon, applyCoupon, removePromotion } = usePosStore(
    useShallow((s) => ({
      code: s.manualCouponCode,
      coupon: s.appliedPromotions.find((p) => p.type === "coupon"),
      applyCoupon: s.applyCoupon,
      removePromotion: s.removePromotion,
    })),
  );
  const [input, setInput] = useState("");
  const [error, setError] = useState("");
  useEffect(() => {
    if (!code) setInput("");
  }, [code]);

  const apply = () => {
    const wanted = input.trim();
    if (!wanted) return setError(t("enter_coupon_code", "Please enter a code"));
    applyCoupon(wanted);
    setTimeout(() => {
      const found = usePosStore.getState().appliedPromotions.find((p) => p.type === "coupon");
      if (found)
        toast({
          title: t("coupon_applied", "Coupon Applied"),
          description: found.details || found.name,
        });
      else setError(t("invalid_coupon", "Invalid or expired coupon code"));
    }, COUPON_CHECK_MS);
  };

  if (coupon)
    return (
      <div
        className="flex items-center justify-between rounded-md bg-success-soft px-2 py-1"
        data-testid="coupon-chip"
      >
        <span className="font-mono font-semibold">{code.toUpperCase()}</span>
        <button
          type="button"
          aria-label={t("remove_coupon", "Remove Coupon")}
          onClick={() => {
            setInput("");
            setError("");
            removePromotion(coupon.promotionId);
          }}
        >
          <X className="size-4" aria-hidden="true" />
        </button>
      </div>
    );
  return (
    <div className="flex flex-col gap-1">
      <div className="flex gap-2">
        <Input
          size="sm"
          data-testid="coupon-input"
          placeholder={t("enter_coupon", "Coupon code")}
          value={input}
          onChange={(e) => {
            setInput(e.target.value.toUpperCase());
            setError("");
          }}
          onKeyDown={(e) => e.key === "Enter" && apply()}
        />
        <Button size="sm" variant="outline" disabled={!input.trim()} onClick={apply}>
          {t("apply", "Apply")}
        </Button>
      </div>
      {error && <FormMessage tone="error">{error}</FormMessage>}
    </div>
  );
}
