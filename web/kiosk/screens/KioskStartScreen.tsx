import { ChevronRight } from "lucide-react";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { useLanguageStore, useTranslation } from "../../i18n/translation";
import { resetKioskSession } from "../kioskFlow";
import { FitText, KioskButton, START_BRAND, useBrand } from "../kioskParts";

const LANGUAGE_TABLE = [
  { code: "en", english: "English", native: "English" },
  { code: "fr", english: "French", native: "Français" },
  { code: "ar", english: "Arabic", native: "العربية" },
  { code: "cn", english: "Chinese", native: "中文" },
  { code: "es", english: "Spanish", native: "Español" },
];

export function KioskStartScreen() {
  const { t, language } = useTranslation();
  const setLanguage = useLanguageStore((s) => s.setLanguage);
  const kiosk = useSettingsStore((s) => s.kiosk);
  const brand = useBrand(START_BRAND);
  const allowed = kiosk?.allowedLanguages?.length ? kiosk.allowedLanguages : null;
  const languages = LANGUAGE_TABLE.filter((l) => !allowed || allowed.includes(l.code));
  const start = () =>
    resetKioskSession(
      "start-order",
      kiosk?.requireOrderTypeSelection === false ? "MENU" : "ORDER_TYPE",
    );
  return (
    <div className="kiosk-screen kiosk-start">
      <div className="kiosk-enter-logo">
        {kiosk?.logoUrl ? (
          <img src={kiosk.logoUrl} alt="" className="kiosk-logo" />
        ) : (
          <div className="kiosk-logo kiosk-logo-letter" style={{ background: brand }}>
            Q
          </div>
        )}
      </div>
      <h1 className="kiosk-title kiosk-enter-title">
        {kiosk?.welcomeText || t("kiosk.welcome", "Order & Enjoy")}
      </h1>
      <p className="kiosk-muted kiosk-enter-title">
        {t("kiosk.tagline", "Choose your language below to explore our menu")}
      </p>
      <div className="kiosk-languages kiosk-enter-languages">
        {languages.map((l) => {
          const current = l.code === language;
          return (
            <button
              key={l.code}
              type="button"
              className="kiosk-language"
              data-testid={`kiosk-language-${l.code}`}
              aria-pressed={current}
              style={current ? { borderColor: brand, background: `${brand}20` } : undefined}
              onClick={() => setLanguage(l.code)}
            >
              <strong>
                <FitText>{l.english.toUpperCase()}</FitText>
              </strong>
              <span>{l.native}</span>
              {current && (
                <span className="kiosk-language-badge" style={{ background: brand }}>
                  <ChevronRight className="h-4 w-4 rtl:rotate-180" />
                </span>
              )}
            </button>
          );
        })}
      </div>
      <KioskButton
        className="kiosk-enter-start"
        style={{ background: brand }}
        onClick={start}
        data-testid="kiosk-start"
      >
        {t("kiosk.start_order", "Start Your Order")}
        <ChevronRight className="kiosk-swing h-8 w-8 rtl:rotate-180" />
      </KioskButton>
    </div>
  );
}
