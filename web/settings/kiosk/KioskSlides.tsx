import { ImagePlus, Plus, Trash2, X } from "lucide-react";
import { useRef } from "react";
import {
  compressImageToBase64,
  PLACEHOLDER_IMAGE,
  validateImageFile,
} from "../../catalogue/picture";
import { useTranslation } from "../../i18n/translation";
import { toastError } from "../../shell/providers/toast";
import { Button, Input, Label, Switch } from "../../ui";
import { SettingRow } from "../settingRows";
import type { AttractSlide, KioskSettings } from "../settingsDefaults";
import { useSettingsStore } from "../useSettingsStore";
import { attractWith, newSlide, slideInterval, taglineCodes, updateSlide } from "./kioskEdits";
import { KioskNumberRow } from "./kioskRows";

/** One slide: its picture (typed address or uploaded file) and a tagline per allowed language. */
function SlideCard({
  slide,
  position,
  languages,
  onChange,
  onRemove,
}: {
  slide: AttractSlide;
  position: number;
  languages: string[];
  onChange: (patch: Partial<AttractSlide>) => void;
  onRemove: () => void;
}) {
  const { t } = useTranslation();
  const fileRef = useRef<HTMLInputElement>(null);
  const upload = async (file: File | undefined) => {
    if (!file) return;
    const problem = validateImageFile(file, 5);
    if (problem) {
      toastError(t("settings.upload_error", "Upload Error"), problem);
      return;
    }
    try {
      onChange({ imageUrl: await compressImageToBase64(file, 1200, 800, 0.7) });
    } catch {
      toastError(
        t("settings.upload_error", "Upload Error"),
        t("settings.failed_process_image_short", "Failed to process image"),
      );
    }
  };
  return (
    <div className="flex flex-col gap-3 rounded-lg border p-3" data-testid="kiosk-slide">
      <div className="flex items-center justify-between">
        <span className="text-sm font-medium">
          {t("settings.kiosk_slide_number", "Slide #{{n}}", { n: position })}
        </span>
        <Button
          size="icon"
          variant="ghost"
          aria-label={t("settings.remove", "Remove")}
          onClick={onRemove}
        >
          <Trash2 className="size-4" aria-hidden="true" />
        </Button>
      </div>
      <div className="flex items-end gap-2">
        <div className="flex flex-1 flex-col gap-1">
          <Label>{t("settings.kiosk_image_url", "Image URL")}</Label>
          <Input
            value={slide.imageUrl}
            placeholder="https://example.com/slide.jpg"
            aria-label={t("settings.kiosk_image_url", "Image URL")}
            onChange={(e) => onChange({ imageUrl: e.target.value })}
          />
        </div>
        <input
          ref={fileRef}
          type="file"
          accept="image/*"
          className="hidden"
          data-testid="kiosk-slide-file"
          onChange={(e) => {
            void upload(e.target.files?.[0]);
            e.target.value = "";
          }}
        />
        <Button variant="outline" onClick={() => fileRef.current?.click()}>
          <ImagePlus className="size-4" aria-hidden="true" />
          {t("settings.upload", "Upload")}
        </Button>
      </div>
      {slide.imageUrl ? (
        <div className="flex items-center gap-3">
          <img
            src={slide.imageUrl}
            alt=""
            className="h-20 w-32 rounded object-cover"
            onError={(e) => {
              e.currentTarget.src = PLACEHOLDER_IMAGE;
            }}
          />
          <Button variant="ghost" size="sm" onClick={() => onChange({ imageUrl: "" })}>
            <X className="size-4" aria-hidden="true" />
            {t("settings.clear", "Clear")}
          </Button>
        </div>
      ) : null}
      {languages.length > 0 ? (
        <div className="flex flex-col gap-2">
          <span className="text-xs font-medium text-muted-foreground">
            {t("settings.kiosk_taglines", "Localized Taglines")}
          </span>
          {languages.map((code) => (
            <div key={code} className="flex items-center gap-2">
              <span className="w-8 text-xs font-semibold uppercase">{code}</span>
              <Input
                dir={code === "ar" ? "rtl" : undefined}
                aria-label={`${t("settings.kiosk_taglines", "Localized Taglines")} ${code}`}
                placeholder={t(`settings.kiosk_tagline_placeholder_${code}`, "Enter tagline...")}
                value={slide.taglines?.[code] ?? ""}
                onChange={(e) =>
                  onChange({ taglines: { ...slide.taglines, [code]: e.target.value } })
                }
              />
            </div>
          ))}
        </div>
      ) : null}
    </div>
  );
}

/** The attract screen's slideshow; every change writes the whole slideshow. */
export function KioskSlides({ kiosk }: { kiosk: KioskSettings }) {
  const { t } = useTranslation();
  const setKiosk = useSettingsStore((s) => s.setKioskSettings);
  const attract = kiosk.attractMode as KioskSettings["attractMode"] | undefined;
  const slides = attract?.slides ?? [];
  const write = (patch: Partial<KioskSettings["attractMode"]>) =>
    void setKiosk({ attractMode: attractWith(attract, patch) });
  const languages = taglineCodes(kiosk.allowedLanguages as string[] | undefined);
  return (
    <>
      <SettingRow
        title={t("settings.kiosk_show_logo", "Show Logo")}
        description={t(
          "settings.kiosk_show_logo_desc",
          "Show the restaurant's logo on the attract screen.",
        )}
        control={
          <Switch
            aria-label={t("settings.kiosk_show_logo", "Show Logo")}
            checked={attract?.showLogo ?? true}
            onCheckedChange={(on) => write({ showLogo: on })}
          />
        }
      />
      <KioskNumberRow
        title={t("settings.kiosk_slide_interval", "Slide Interval")}
        description={t("settings.kiosk_slide_interval_desc", "Seconds each slide stays on screen.")}
        value={String(slideInterval(attract))}
        fallback={10}
        range={[3, 60, 1]}
        unit={t("settings.sec", "sec")}
        onChange={(interval) => write({ interval })}
      />
      <div className="flex flex-col gap-3 py-3">
        <div className="flex items-center justify-between">
          <span className="text-sm font-medium">{t("settings.kiosk_slides", "Slides")}</span>
          <Button
            variant="outline"
            size="sm"
            onClick={() => write({ slides: [...slides, newSlide()] })}
          >
            <Plus className="size-4" aria-hidden="true" />
            {t("settings.kiosk_add_slide", "Add Slide")}
          </Button>
        </div>
        {slides.length === 0 ? (
          <p className="text-sm text-muted-foreground">
            {t("settings.kiosk_no_slides", "No slides configured. Attract screen will be empty.")}
          </p>
        ) : (
          slides.map((slide, i) => (
            <SlideCard
              key={slide.id}
              slide={slide}
              position={i + 1}
              languages={languages}
              onChange={(patch) => write({ slides: updateSlide(slides, slide.id, patch) })}
              onRemove={() => write({ slides: slides.filter((s) => s.id !== slide.id) })}
            />
          ))
        )}
      </div>
    </>
  );
}
