import { ArrowRight, CheckCircle2, Heart } from "lucide-react";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { useTranslation } from "../../i18n/translation";
import { resetKioskSession } from "../kioskFlow";
import { useKioskSessionStore } from "../kioskSession";
import { KioskButton, START_BRAND, useBrand } from "../kioskParts";
import { orderRef } from "../../format/bidi";

export function KioskConfirmationScreen() {
  const { t } = useTranslation();
  const number = useKioskSessionStore((s) => s.lastOrderNumber);
  const kiosk = useSettingsStore((s) => s.kiosk);
  const brand = useBrand(START_BRAND);
  return (
    <div className="kiosk-screen kiosk-center kiosk-thanks" data-testid="kiosk-thanks">
      {!kiosk?.reducedMotion && (
        <div
          className="kiosk-thanks-glow"
          style={{ background: `conic-gradient(from 0deg, ${brand}20, transparent, ${brand}20)` }}
        />
      )}
      <CheckCircle2 className="kiosk-spring h-24 w-24" style={{ color: brand }} />
      <h1 className="kiosk-title">{t("kiosk.thanks_title", "Thank You!")}</h1>
      <p className="kiosk-muted">{t("kiosk.order_prepared", "Your order is being prepared")}</p>
      <div className="kiosk-number-box" style={{ borderColor: brand }}>
        <span className="kiosk-muted">{t("kiosk.order_number", "Order Number")}</span>
        <strong data-testid="kiosk-order-number" dir="ltr">
          {number ? orderRef(number) : "#—"}
        </strong>
      </div>
      <KioskButton
        style={{ background: brand }}
        onClick={() => resetKioskSession("finish", "START", true)}
      >
        {t("kiosk.finish", "Finish")}
        <ArrowRight className="h-7 w-7 rtl:rotate-180" />
      </KioskButton>
      <p className="kiosk-muted">
        {t("kiosk.see_you_again", "We hope to see you again soon")}{" "}
        <Heart className="inline h-5 w-5" style={{ color: brand }} />
      </p>
      {kiosk?.autoRedirectAfterOrder && (
        <footer className="kiosk-muted">
          {t("kiosk.auto_reset", "Auto-resetting in {{seconds}} seconds", {
            seconds: Number(kiosk.thankYouScreenDuration) || 10,
          })}
        </footer>
      )}
    </div>
  );
}
