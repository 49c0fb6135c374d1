import type { KioskSettings } from "../settings/settingsDefaults";
import type { Translate } from "../i18n/translation";

export interface AttractSlideView {
  image: string;
  title: string;
  subtitle: string;
}

export const DEFAULT_SLIDE_IMAGE = "/kiosk-attract-bg.jpg";

const BUILT_IN: AttractSlideView[] = [1, 2, 3].map((n) => ({
  image: `/kiosk-slide-${n}.jpg`,
  title: `kiosk.attract_title_${n}`,
  subtitle: `kiosk.attract_subtitle_${n}`,
}));

/** The configured slides, else one per banner (the first titled), else the three built in. */
export function attractSlides(
  kiosk: Partial<KioskSettings> | undefined,
  language: string,
): AttractSlideView[] {
  const slides = kiosk?.attractMode?.slides ?? [];
  if (slides.length > 0)
    return slides.map((s) => ({
      image: s.imageUrl || DEFAULT_SLIDE_IMAGE,
      title: s.taglines?.[language] || s.taglines?.en || "",
      subtitle: "",
    }));
  const banners = kiosk?.promoBanners ?? [];
  if (banners.length > 0)
    return banners.map((url, i) => ({
      image: url,
      title: i === 0 ? kiosk?.welcomeText || "kiosk.attract_welcome" : "",
      subtitle: "",
    }));
  return BUILT_IN;
}

/** A slide's title or subtitle as the guest reads it: a `kiosk.` key translated, else as written. */
export function slideText(text: string, t: Translate): string {
  return text.startsWith("kiosk.") ? t(text) : text;
}

export function slideInterval(kiosk: Partial<KioskSettings> | undefined): number {
  const n = Number(kiosk?.attractMode?.interval);
  return n > 0 ? n : 10;
}
