import { Eye } from "lucide-react";
import { useEffect, useState } from "react";
import { useTranslation } from "../i18n/translation";
import { Button } from "../ui";
import { backupApi, isDesktopHost } from "./backupApi";
import { restartAfter } from "./confirmFields";
import { exerciseApi, type ReviewState } from "./exerciseApi";

export const RESTART_AFTER_RETURN_MS = 3_000;

/** The strip across every screen while an archived exercise is open in place of the live data. */
export function ReviewModeBanner() {
  const { t } = useTranslation();
  const [state, setState] = useState<ReviewState | null>(null);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    if (!isDesktopHost) return;
    let live = true;
    exerciseApi.getReviewState().then((answer) => {
      if (live && answer?.reviewing) setState(answer);
    });
    return () => {
      live = false;
    };
  }, []);

  if (!state) return null;

  const returnToCurrent = async () => {
    setBusy(true);
    try {
      if (state.return_qbk_path) await backupApi.restore(state.return_qbk_path);
      await exerciseApi.clearReviewState();
      restartAfter(RESTART_AFTER_RETURN_MS);
    } catch (error) {
      console.warn("[Review] Return to the current data failed:", error);
      setBusy(false);
    }
  };

  return (
    <div
      className="fixed inset-x-0 top-0 z-overlay flex items-center justify-center gap-3 bg-warning px-4 py-1.5 text-sm font-medium text-warning-foreground"
      role="status"
      data-testid="review-banner"
    >
      <Eye className="size-4 shrink-0" aria-hidden="true" />
      <span>
        {t(
          "settings.exercise.reviewing_banner",
          'Reviewing archived exercise "{{name}}" (read-only)',
          { name: state.exercise_name },
        )}
      </span>
      <Button
        variant="outline"
        size="sm"
        className="h-7 text-foreground"
        loading={busy}
        onClick={returnToCurrent}
        data-testid="review-return"
      >
        {t("settings.exercise.return_current", "Return to current")}
      </Button>
    </div>
  );
}

/** The root layout mounts the banner under this name. */
export const ReviewBanner = ReviewModeBanner;
