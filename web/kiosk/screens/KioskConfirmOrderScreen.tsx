import { Clock, PhoneOff } from "lucide-react";
import { useEffect, useState } from "react";
import { useTranslation } from "../../i18n/translation";
import { submitKioskOrder } from "../kioskFlow";
import { useKioskSessionStore } from "../kioskSession";
import { printKioskTicket } from "../kioskTicket";
import { KioskButton, START_BRAND, useBrand } from "../kioskParts";

/** Entering this step submits the session's order once; it shows the wait or the failure. */
export function KioskConfirmOrderScreen() {
  const { t } = useTranslation();
  const brand = useBrand(START_BRAND);
  const [view, setView] = useState<"processing" | "failed">("processing");
  useEffect(() => {
    void submitKioskOrder({
      printTicket: printKioskTicket,
      onProcessing: () => setView("processing"),
      onFailed: () => setView("failed"),
    });
  }, []);
  if (view === "failed")
    return (
      <div className="kiosk-screen kiosk-center" data-testid="kiosk-failed">
        <PhoneOff className="h-20 w-20 text-red-600" />
        <h1 className="kiosk-title">{t("kiosk.submission_failed", "Submission Failed")}</h1>
        <p className="kiosk-muted">
          {t(
            "kiosk.submission_failed_desc",
            "There was an error while submitting your order. Please try again or contact staff.",
          )}
        </p>
        <KioskButton
          style={{ background: brand }}
          onClick={() => useKioskSessionStore.getState().setStep("CART")}
        >
          {t("kiosk.back_to_cart", "Back to Cart")}
        </KioskButton>
      </div>
    );
  return (
    <div className="kiosk-screen kiosk-center" data-testid="kiosk-processing">
      <span className="kiosk-rock" style={{ background: `${brand}20`, color: brand }}>
        <Clock className="h-16 w-16" />
      </span>
      <h1 className="kiosk-title">{t("kiosk.processing_order", "Processing Order...")}</h1>
      <p className="kiosk-muted">
        {t("kiosk.processing_desc", "Please wait while we prepare your token.")}
      </p>
    </div>
  );
}
