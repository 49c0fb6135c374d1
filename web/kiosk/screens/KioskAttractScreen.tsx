import { ShoppingBag } from "lucide-react";
import { useEffect, useState } from "react";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { useTranslation } from "../../i18n/translation";
import { attractSlides, slideInterval, slideText } from "../attractSlides";
import { useKioskSessionStore } from "../kioskSession";

/** The slideshow over everything while the kiosk waits for a guest. */
export function KioskAttractScreen() {
  const { t, language } = useTranslation();
  const kiosk = useSettingsStore((s) => s.kiosk);
  const logo = useSettingsStore((s) => s.restaurantInfo?.logoUrl);
  const slides = attractSlides(kiosk, language);
  const interval = slideInterval(kiosk);
  const showLogo = kiosk?.attractMode?.showLogo !== false;
  const [index, setIndex] = useState(0);
  useEffect(() => {
    const timer = window.setInterval(
      () => setIndex((i) => (i + 1) % Math.max(1, slides.length)),
      interval * 1000,
    );
    return () => window.clearInterval(timer);
  }, [interval, slides.length]);
  const slide = slides[index % slides.length];
  return (
    <div
      className="kiosk-attract"
      data-testid="kiosk-attract"
      onClick={() => useKioskSessionStore.getState().updateActivity()}
    >
      <img key={index} src={slide.image} alt="" className="kiosk-attract-image" />
      <div className="kiosk-attract-shade" />
      {showLogo && typeof logo === "string" && logo && (
        <div className="kiosk-attract-logo">
          <img src={logo} alt="" />
        </div>
      )}
      <div className="kiosk-attract-text" key={`t${index}`}>
        {slide.title && <h1>{slideText(slide.title, t)}</h1>}
        {slide.subtitle && <p>{slideText(slide.subtitle, t)}</p>}
      </div>
      <div className="kiosk-attract-touch">
        <ShoppingBag className="h-8 w-8" />
        <span>{t("kiosk.touch_to_start", "Touch anywhere to start")}</span>
      </div>
      <div className="kiosk-attract-bars">
        {slides.map((_, i) => (
          <div key={i} className="kiosk-attract-bar">
            <div
              key={i === index ? `on${index}` : "off"}
              className={i < index ? "full" : i === index ? "filling" : ""}
              style={i === index ? { animationDuration: `${interval}s` } : undefined}
            />
          </div>
        ))}
      </div>
    </div>
  );
}
